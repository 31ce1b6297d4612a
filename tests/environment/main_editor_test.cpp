// The main editor as SetUpEditor leaves it, and its event handlers: the
// line-number margin, the editing menu states, fold levels from the braces,
// the fold and bookmark margins, the pop-up menu "编辑".
#include "ZavideEditorFixture.h"

#include "Catalogue.h"
#include "EditorEvents.h"
#include "EditorSetup.h"
#include "FoldReference.h"
#include "RtMenu.h"
#include "RtText.h"
#include "TextUtil.h"
#include "VbLexer.h"

#include <random>

namespace {

// Drives the main editor through its handlers and compares the result with fixed values or with
// ReferenceLevels. Each test begins with the window that StartEditor returns. Text goes in through
// SetUtf8, which calls the update handler by hand, or through key presses and mouse clicks that
// reach the editor as events. The outcome is read back from gMainEditor and from the menu items of
// w_. Positions count UTF-8 bytes and lines count from zero, so expected positions change with the
// characters and line ends of a test text.
class MainEditorTest : public ZavideEditorTest {
  protected:
    void SetUp() override {
        ZavideEditorTest::SetUp();
        w_ = StartEditor();
        ASSERT_NE(w_, nullptr);
    }

    // Sets the text as UTF-8 and lets the update event run.
    void SetUtf8(const std::string& utf8) {
        // The message goes straight to Scintilla because gMainEditor->SetText takes GBK, which has
        // no code for a character such as 😀 in the random texts. The text ends at its first zero
        // byte.
        Editor()->SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, utf8.c_str());
        Settle();
        OnEditorUpdateUi(0);
    }

    // The mask keeps the level number (0xFFF), the blank-line flag (0x1000) and the header flag
    // (0x2000). So 0x2400 is a fold header at the base level 0x400, and 0x401 is a line one level
    // inside.
    std::vector<int> Levels() {
        std::vector<int> levels;
        for (int i = 0; i < gMainEditor->GetLineCount(); ++i) {
            levels.push_back(gMainEditor->GetFoldLevel(i) & 0x3FFF);
        }
        return levels;
    }

    // Clicks margin `margin` on line `line`.
    void ClickMargin(int margin, int line, Qt::MouseButton button = Qt::LeftButton) {
        // The widths of the margins to the left add up to the left edge, and 4 pixels more land
        // inside: with margins 0 and 1 at 15 and 14 pixels, margin 2 is clicked at x = 33. They
        // are read on each call because the line-number margin changes its width.
        int x = 0;
        for (int m = 0; m < margin; ++m) {
            x += static_cast<int>(Editor()->SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, m));
        }
        x += 4;
        const int pos = gMainEditor->PositionFromLine(line);
        // Message 2165 is SCI_POINTYFROMPOSITION. The line must be in view, or the click misses
        // it.
        const int y = static_cast<int>(gMainEditor->SendDirect(2165, 0, pos)) + 4;
        QTest::mouseClick(Editor()->viewport(), button, Qt::NoModifier, QPoint(x, y));
        Settle();
    }

    // The start of the UTF-8 character at or before a position.
    int CharacterStartOf(int position) {
        // UTF-8 continuation bytes have the top bits 10, so the loop steps back over them: with 如
        // in bytes 0 to 2, positions 1 and 2 both give 0. A position past the end becomes the
        // length, which is already a boundary.
        const int length = gMainEditor->GetLength();
        position = std::min(position, length);
        while (position > 0 && position < length && (gMainEditor->GetCharAt(position) & 0xC0) == 0x80) {
            --position;
        }
        return position;
    }

    MainWindow* w_ = nullptr;
};

TEST_F(MainEditorTest, SetUpGivesTheLookTheMarginsAndTheMarkers) {
    CodeEditor& e = *gMainEditor;
    EXPECT_EQ(e.SetUtf8Mode(), true);
    EXPECT_EQ(e.GetLexer(), 0);  // container lexing: our VbLexer
    EXPECT_NE(Editor()->findChild<VbLexer*>(), nullptr);
    // Scintilla colours hold blue in the high byte and red in the low one: 0xff0000 is blue, 0x80
    // a dark red.
    EXPECT_EQ(e.StyleGetFore(3), 0xff0000);
    EXPECT_EQ(e.StyleGetFore(1), 0x8000);
    EXPECT_EQ(e.StyleGetFore(4), 0x808000);
    EXPECT_EQ(e.StyleGetFore(10), 0x80);
    EXPECT_EQ(e.StyleGetBack(34), 0xffff);
    EXPECT_EQ(e.StyleGetSize(32), 10);
    EXPECT_EQ(e.GetCaretLineBack(), 0xcbfed1);
    EXPECT_EQ(e.GetTabWidth(), 4);
    EXPECT_EQ(e.GetMouseDwellTime(), 500);
    EXPECT_EQ(e.GetMarginWidthN(0), 15);
    // Bit n of a margin mask admits marker n, so 2 shows marker 1 alone.
    EXPECT_EQ(e.GetMarginMaskN(0), 2);
    EXPECT_TRUE(e.GetMarginSensitiveN(0));
    EXPECT_EQ(e.GetMarginTypeN(1), 1);
    EXPECT_EQ(e.GetMarginWidthN(2), 15);
    // Bits 25 to 31 are Scintilla's fold markers, among them 27 and 31 checked below. The cast
    // avoids comparing a negative int with the unsigned mask.
    EXPECT_EQ(static_cast<unsigned>(e.GetMarginMaskN(2)), 0xfe000000u);
    EXPECT_TRUE(e.GetMarginSensitiveN(2));
    EXPECT_EQ(e.GetMarginCursorN(2), 2);
    EXPECT_EQ(e.MarkerSymbolDefined(1), 3);
    EXPECT_EQ(e.MarkerSymbolDefined(31), 14);
    EXPECT_EQ(e.MarkerSymbolDefined(27), 9);
    EXPECT_EQ(e.GetProperty("fold"), "1");
    EXPECT_EQ(gCompletionIndex, CompletionIndexOf(CompletionWords(false)));
}

TEST_F(MainEditorTest, ChineseCommandNamesAndMixedCaseEnglishNamesAreColoured) {
    ASSERT_FALSE(gCommandNames.empty());
    // A command name and an English name with its letters upper-cased.
    Text english = gEnglishNames[0];
    // std::toupper is undefined for negative values, hence the step through unsigned char.
    for (char& c : english) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const Text program = gCommandNames[0] + " x\r\n" + english + " 'note\r\n";
    gMainEditor->SetText(program);
    // Scintilla styles text lazily; this styles the whole document (0 to -1 is the end) before any
    // style is read.
    Editor()->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
    // The converted bytes end with a zero, which is not part of the name in the editor.
    const int nameBytes = static_cast<int>(GbkToUtf8(gCommandNames[0]).size()) - 1;
    for (int p = 0; p < nameBytes; ++p) {
        EXPECT_EQ(gMainEditor->GetStyleAt(p), 3) << p;
    }
    const int line1 = gMainEditor->PositionFromLine(1);
    EXPECT_EQ(gMainEditor->GetStyleAt(line1), 3);
    EXPECT_EQ(gMainEditor->GetStyleAt(gMainEditor->GetLineEndPosition(1) - 1), 1);  // comment
    // Keyword set 0 as the lexer has it: the lowered names.
    EXPECT_EQ(EditorKeywordText().find(english), Text::npos);
}

TEST_F(MainEditorTest, ThePhpViewLooksTheSameWithoutFoldingOrEvents) {
    SetUpEditor(*gPhpViewEditor, true);
    CodeEditor& v = *gPhpViewEditor;
    EXPECT_EQ(v.SetUtf8Mode(), true);
    EXPECT_EQ(v.GetMarginWidthN(2), 0);
    EXPECT_EQ(v.GetMarginWidthN(1), 15);
    EXPECT_EQ(v.StyleGetFore(3), 0xff0000);
    const Text index = gCompletionIndex;
    v.SetText("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\nk {\r\n}");
    Settle();
    EXPECT_EQ(v.GetMarginWidthN(1), 15);  // no update handler
    EXPECT_EQ(v.GetFoldLevel(10) & 0x2000, 0);
    EXPECT_EQ(gCompletionIndex, index);
}

TEST_F(MainEditorTest, WithoutAMainWindowTheEditorCannotBeMadeAndTheProgramEnds) {
    CloseEnvironment();
    // Cleared after the closing, so that the one dialog and the one end code counted below come
    // from SetUpEditor.
    RtTestClearDialogs();
    endCodes_.clear();
    CodeEditor lone;
    SetUpEditor(lone, true);
    const auto log = RtTestDialogLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, GBK("软件加载错误！"));
    EXPECT_EQ(log[0].flags, 64);
    EXPECT_EQ(endCodes_, std::vector<int>{0});
}

// One digit takes 14 pixels and two take 21, so each further digit adds 7.
TEST_F(MainEditorTest, TheLineNumberMarginGrowsWithTheDigitsOfTheLineCount) {
    SetUtf8("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9");
    EXPECT_EQ(gMainEditor->GetMarginWidthN(1), 14);
    gMainEditor->GotoPos(gMainEditor->GetLength());
    Press(Editor(), Qt::Key_Return);  // the tenth line, through the editor's own update
    EXPECT_EQ(gMainEditor->GetMarginWidthN(1), 21);
}

TEST_F(MainEditorTest, EditingItemsFollowTheSelectionAndTheUndoHistory) {
    SetUtf8("abc");
    // Setting the text can itself be undone; without this the undo item would be enabled before
    // anything is typed.
    gMainEditor->EmptyUndoBuffer();
    gMainEditor->SetSel(1, 1);
    OnEditorUpdateUi(0);
    EXPECT_TRUE(RtMenuDisabled(w_->ui.actionCut));
    EXPECT_TRUE(RtMenuDisabled(w_->ui.actionCopy));
    EXPECT_TRUE(RtMenuDisabled(w_->ui.actionDelete));
    EXPECT_TRUE(RtMenuDisabled(w_->ui.actionUndo));
    EXPECT_FALSE(RtMenuDisabled(w_->ui.actionFoldAll));
    EXPECT_TRUE(RtMenuDisabled(w_->ui.actionFindNext));
    Type("x");
    gMainEditor->SetSel(0, 1);
    OnEditorUpdateUi(0);
    EXPECT_FALSE(RtMenuDisabled(w_->ui.actionCut));
    EXPECT_FALSE(RtMenuDisabled(w_->ui.actionDelete));
    EXPECT_FALSE(RtMenuDisabled(w_->ui.actionUndo));
    EXPECT_TRUE(RtMenuDisabled(w_->ui.actionRedo));
    // The flag alone does not touch the menu item; the next update carries it over.
    gFindNextEnabled = true;
    OnEditorUpdateUi(0);
    EXPECT_FALSE(RtMenuDisabled(w_->ui.actionFindNext));
}

TEST_F(MainEditorTest, FoldLevelsFollowTheBraces) {
    // A closing brace still belongs to its block and lowers the next line. In the second case "b
    // {" opens inside a block: it gets no header flag and no deeper level, so "d" is back at
    // 0x400. After the second "}" the line "e" would be 0x3FF, but "f {" opens below the base,
    // which lifts "e" to 0x400 and makes "f {" 0x2400.
    const struct {
        const char* text;
        std::vector<int> levels;
    } cases[] = {
        {"a {\r\nb\r\n}\r\nc", {0x2400, 0x401, 0x401, 0x400}},
        {"a {\r\nb {\r\nc\r\n}\r\nd\r\n}\r\ne\r\nf {",
         {0x2400, 0x401, 0x401, 0x401, 0x400, 0x400, 0x400, 0x2400}},
        {"a {  \r\nb", {0x400, 0x400}},   // blanks before the line end: no fold
        {"a\r\nb {  ", {0x400, 0x2400}},  // the last line is trimmed at both ends
        {"} else {\r\nx\r\n}", {0x2400, 0x401, 0x401}},
        {"  }\r\n\t}\r\ny", {0x400, 0x3FF, 0x3FE}},
        {"　{\r\n}", {0x2400, 0x401}},  // a full-width space is a blank
        {"如果 (真) {\r\n  返回\r\n}\r\n", {0x2400, 0x401, 0x401, 0x400}},
    };
    for (const auto& c : cases) {
        SetUtf8(c.text);
        EXPECT_EQ(Levels(), c.levels) << c.text;
    }
    // The repair of the previous line when a block opens below the base.
    SetUtf8("}\r\n}\r\na {\r\nb");
    EXPECT_EQ(Levels(), (std::vector<int>{0x400, 0x400, 0x2400, 0x401}));
}

TEST_F(MainEditorTest, ACharacterWhoseSecondByteIsABraceOpensNoFold) {
    // GBK B0 7B: its trail byte is the code of "{".
    const Bytes c = GbkToUtf8("\xB0\x7B");
    const std::string character(reinterpret_cast<const char*>(c.data()));
    // Makes sure that the character really has the brace as its second GBK byte; otherwise the
    // levels below would prove nothing.
    ASSERT_EQ(Utf8ToGbk(character), "\xB0\x7B");
    SetUtf8("x" + character + "\r\ny\r\n}");
    EXPECT_EQ(Levels(), (std::vector<int>{0x400, 0x400, 0x400}));
}

TEST_F(MainEditorTest, FoldLevelsAgreeWithTheLineByLineComputation) {
    // The standard fixes the output of mt19937 for a seed, so a failing text comes up again on
    // every run.
    std::mt19937 rng(15);
    const char* pieces[] = {"{", "}", " ", "\t", "　", "a", "如", "😀", "} else {", "x {"};
    for (int round = 0; round < 60; ++round) {
        std::string text;
        const int lines = 1 + static_cast<int>(rng() % 12);
        for (int l = 0; l < lines; ++l) {
            const int n = static_cast<int>(rng() % 5);
            for (int k = 0; k < n; ++k) {
                text += pieces[rng() % std::size(pieces)];
            }
            // The last line gets no line end, which brings in the separate rule for blanks on the
            // last line.
            if (l + 1 < lines) {
                text += "\r\n";
            }
        }
        SetUtf8(text);
        EXPECT_EQ(Levels(), ReferenceLevels(*gMainEditor)) << text;
    }
}

TEST_F(MainEditorTest, FoldLevelsStayRightThroughEditsOfSomeLines) {
    // The update reads again only the lines an edit touched: random inserts
    // and deletions, line ends among them, each followed by an update.
    std::mt19937 rng(1506);
    const char* pieces[] = {"{", "}", " ", "\r\n", "\r\n", "a", "如", "\t", "} else {", "　"};
    SetUtf8("a {\r\n  b {\r\n  }\r\n}\r\nc\r\n");
    for (int round = 0; round < 400; ++round) {
        const int length = gMainEditor->GetLength();
        // The + 1 allows an insertion at the very end and keeps the divisor from being zero in an
        // empty document.
        const int at = CharacterStartOf(static_cast<int>(rng() % static_cast<unsigned>(length + 1)));
        if (rng() % 3 == 0 && length > 0) {
            // Rounding down to a character start can bring the end back to `at`: one byte from the
            // start of 如 gives an empty range, which is skipped. A CR LF pair may still be split,
            // so lone line ends occur too.
            const int end = std::min(length, CharacterStartOf(at + 1 + static_cast<int>(rng() % 8)));
            if (end > at) {
                Editor()->SendScintilla(QsciScintillaBase::SCI_DELETERANGE, static_cast<unsigned long>(at),
                                        static_cast<long>(end - at));
            }
        } else {
            Editor()->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, static_cast<unsigned long>(at),
                                    pieces[rng() % std::size(pieces)]);
        }
        OnEditorUpdateUi(0);
        // Stops at the first mismatch, because the following rounds go on editing the same
        // document.
        ASSERT_EQ(Levels(), ReferenceLevels(*gMainEditor)) << "round " << round << "\n"
                                                           << Utf8Text().toStdString();
    }
}

TEST_F(MainEditorTest, ClickingTheFoldMarginFoldsAndBoxesTheHeaderLine) {
    SetUtf8("a {\r\nb\r\n}\r\nc");
    ClickMargin(2, 0);
    EXPECT_FALSE(gMainEditor->GetFoldExpanded(0));
    EXPECT_TRUE(gMainEditor->IsLineHidden(1));
    // "a {" with its CR LF fills bytes 0 to 4, so the box ends at 4 and byte 5 is the "b" of the
    // next line.
    EXPECT_TRUE(gMainEditor->IndicatorValueAt(1, 0));
    EXPECT_TRUE(gMainEditor->IndicatorValueAt(1, 4));  // the line end too
    EXPECT_FALSE(gMainEditor->IndicatorValueAt(1, 5));
    ClickMargin(2, 0);
    EXPECT_TRUE(gMainEditor->GetFoldExpanded(0));
    EXPECT_FALSE(gMainEditor->IsLineHidden(1));
    EXPECT_FALSE(gMainEditor->IndicatorValueAt(1, 0));
}

TEST_F(MainEditorTest, ClickingTheBookmarkMarginSetsAndRemovesABookmark) {
    SetUtf8("a\r\nb\r\nc");
    ClickMargin(0, 1);
    // Marker 1 appears as bit 1, hence the value 2, the same as the mask of margin 0.
    EXPECT_EQ(gMainEditor->MarkerGet(1), 2);
    ClickMargin(0, 1);
    EXPECT_EQ(gMainEditor->MarkerGet(1), 0);
    ClickMargin(1, 1);  // the line numbers: nothing
    EXPECT_EQ(gMainEditor->MarkerGet(1), 0);
}

TEST_F(MainEditorTest, ReleasingTheRightButtonOpensTheEditMenu) {
    SetUtf8("abc");
    // The answer is laid down before the click, since the menu opens while the click is handled.
    RtTestAnswerPopupMenu(GBK("全选(&A)"));
    // x = 80 lies beyond the three margins, 15 + 14 + 15 = 44 pixels, and so in the text.
    QTest::mouseClick(Editor()->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(80, 8));
    Settle();
    const auto log = RtTestDialogLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().kind, RtDialogKind::PopupMenu);
    EXPECT_NE(log.back().text.find(GBK("撤销")), Text::npos);
    EXPECT_EQ(log.back().text.find(GBK("屏蔽(&G)")), Text::npos);  // hidden
    int start = -1;
    int end = -1;
    gMainEditor->GetSelection(&start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 3);
}

}  // namespace
