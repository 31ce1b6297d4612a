// The find window and find next/previous, bookmarks, commenting, folding all
// blocks and the clipboard items, on the real main editor.
#include "ZavideEditorFixture.h"

#include "EditorEvents.h"
#include "FindCommands.h"
#include "RtControls.h"
#include "RtMenu.h"
#include "RtUnits.h"
#include "RtWidgets.h"

#include <QComboBox>
#include <QTimer>

#include <functional>

namespace {

// Keeps the main window and drives the find window for the tests. Searches go through the real
// dialog by default; FindNext and FindPrevious then repeat them without it.
class FindCommandsTest : public ZavideEditorTest {
  protected:
    void SetUp() override {
        ZavideEditorTest::SetUp();
        w_ = StartEditor();
        ASSERT_NE(w_, nullptr);
        // The find window takes its first text from the clipboard, so text left from elsewhere
        // must not reach it.
        RtSetClipboardText("");
    }

    // Hands the UTF-8 bytes straight to Scintilla, so the positions in the tests can be counted in
    // the bytes of the literal. The text ends at the first zero byte.
    void SetUtf8(const std::string& utf8) {
        Editor()->SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, utf8.c_str());
        Settle();
    }

    // Opens the find window (a dialog: it returns once the window is
    // closed), runs `use` in it and closes it.
    void WithFindWindow(const std::function<void(FindWindow&)>& use) {
        bool ran = false;
        // The timer is set before the window opens because OpenFindWindow blocks until the window
        // is closed; the lambda runs inside the dialog's own event loop. For the same reason the
        // captured locals are still alive when it runs.
        QTimer::singleShot(0, [&] {
            FindWindow* f = FindWindowForm();
            if (f != nullptr) {
                use(*f);
                ran = true;
            }
            // Closing stands outside the check, so the blocked call is released even if the form
            // was not found. The flag then reports that the actions did not run.
            RtCloseWindow(FindWindowClass());
        });
        OpenFindWindow();
        // Without this check a window that never appeared would pass unnoticed, together with the
        // expectations inside the callback.
        EXPECT_TRUE(ran);
        // The main window is in front again, as the desktop makes it.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Settle();
        w_->activateWindow();
        (void)QTest::qWaitForWindowActive(w_);
        // Later key presses are sent to the editor and need it to have the focus.
        Editor()->setFocus();
    }

    // Searches from the find window with the options given.
    void Find(const QString& text, bool down = true, bool wholeWord = false, bool matchCase = false,
              bool regex = false) {
        WithFindWindow([&](FindWindow& f) {
            f.ui.组合框_查找内容->setEditText(text);
            RtSetButtonChecked(f.ui.选择框_全字匹配, wholeWord);
            RtSetButtonChecked(f.ui.选择框_区分大小写, matchCase);
            // The box is clicked, not set, so that its click handler runs as it does for a user. A
            // click flips the state, which relies on the box starting without a tick in a newly
            // opened window. It comes after the whole-word tick because it disables that box.
            if (regex) {
                QTest::mouseClick(f.ui.选择框_正在表达式, Qt::LeftButton);
            }
            RtSetButtonChecked(down ? f.ui.单选框_向下 : f.ui.单选框_向上, true);
            QTest::mouseClick(f.ui.按钮_查找, Qt::LeftButton);
        });
    }

    // The selection as UTF-8 byte positions.
    std::pair<int, int> Selection() {
        int s = 0;
        int e = 0;
        gMainEditor->GetSelection(&s, &e);
        return {s, e};
    }

    MainWindow* w_ = nullptr;
};

// 如果 is 6 bytes in UTF-8.
const std::string kText = "如果 echo ECHO Echo 如果真\r\nEcho 如果";

TEST_F(FindCommandsTest, TheWindowIsTheDesignedDialogWithTheClipboardAndDirectionDown) {
    // 99 ASCII bytes and a double-byte character: the character would be cut
    // in half at 100 bytes, so it stays out.
    RtSetClipboardText(std::string(99, 'a') + GBK("如") + "tail");
    WithFindWindow([&](FindWindow& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("查找…"));
        EXPECT_EQ(RtComboContent(f.ui.组合框_查找内容), std::string(99, 'a'));
        EXPECT_TRUE(RtButtonChecked(f.ui.单选框_向下));
        EXPECT_FALSE(RtButtonChecked(f.ui.单选框_向上));
        EXPECT_FALSE(RtButtonChecked(f.ui.选择框_全字匹配));
        EXPECT_EQ(f.ui.按钮_关闭->geometry(), QRect(320, 72, 88, 32));
        EXPECT_EQ(f.ui.单选框_向下->geometry(), QRect(72, 11, 48, 24));
        EXPECT_TRUE(RtWindowStaysOnTop(&f));
        EXPECT_TRUE(f.isModal() || f.windowModality() != Qt::NonModal);
        // The regular-expression box disables the whole-word box, which keeps its tick.
        RtSetButtonChecked(f.ui.选择框_全字匹配, true);
        QTest::mouseClick(f.ui.选择框_正在表达式, Qt::LeftButton);
        EXPECT_FALSE(f.ui.选择框_全字匹配->isEnabled());
        EXPECT_TRUE(RtButtonChecked(f.ui.选择框_全字匹配));
        QTest::mouseClick(f.ui.选择框_正在表达式, Qt::LeftButton);
        EXPECT_TRUE(f.ui.选择框_全字匹配->isEnabled());
    });
    // With single-byte characters the limit falls between two of them, so exactly 100 of the 150
    // are taken. Together with the case above, this separates the limit itself from the care for a
    // split character.
    RtSetClipboardText(std::string(150, 'b'));
    WithFindWindow(
        [&](FindWindow& f) { EXPECT_EQ(RtComboContent(f.ui.组合框_查找内容), std::string(100, 'b')); });
}

TEST_F(FindCommandsTest, AHitSelectsAndEnablesNextAndPreviousThenF3AndF2Repeat) {
    // In bytes, the first 如果 is 0 to 6, the three spellings of echo start at 7, 12 and 17, and 如果真
    // takes 22 to 31. After the two bytes of the line break, Echo starts at 33 and the last 如果 is
    // 38 to 44.
    SetUtf8(kText);
    gMainEditor->SetSel(0, 0);
    Find("如果");
    EXPECT_EQ(Selection(), std::make_pair(0, 6));  // at the very start: found
    EXPECT_FALSE(RtMenuDisabled(w_->ui.actionFindNext));
    EXPECT_FALSE(RtMenuDisabled(w_->ui.actionFindPrevious));
    // The two global flags and the menu items have to agree, since both tell whether searching on
    // is possible.
    EXPECT_TRUE(gFindNextEnabled && gFindPreviousEnabled);
    // F3 through the menu bar's shortcut, with the focus in the editor.
    Editor()->setFocus();
    QTest::keyClick(Editor(), Qt::Key_F3);
    Settle();
    EXPECT_EQ(Selection(), std::make_pair(22, 28));  // 如果 of 如果真
    FindNext();
    EXPECT_EQ(Selection(), std::make_pair(38, 44));
    RtTestClearDialogs();
    FindNext();  // no more: the message, F3 off
    auto log = RtTestDialogLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, GBK("没有找到与“如果”匹配的文本"));
    EXPECT_EQ(log[0].title, GBK("查找"));
    EXPECT_EQ(log[0].flags, 0);
    // A failed search leaves the last hit selected, which is also where the backward search below
    // starts.
    EXPECT_EQ(Selection(), std::make_pair(38, 44));
    EXPECT_TRUE(RtMenuDisabled(w_->ui.actionFindNext));
    // The update handler runs after editor changes and sets menu states. It must not switch the
    // item on again after the failed search.
    OnEditorUpdateUi(0);
    EXPECT_TRUE(RtMenuDisabled(w_->ui.actionFindNext));
    QTest::keyClick(Editor(), Qt::Key_F2);
    Settle();
    EXPECT_EQ(Selection(), std::make_pair(22, 28));
    // Moving back to an earlier hit makes a further one below possible again, so the item for the
    // next hit comes back.
    EXPECT_FALSE(RtMenuDisabled(w_->ui.actionFindNext));
    FindPrevious();
    EXPECT_EQ(Selection(), std::make_pair(0, 6));
    RtTestClearDialogs();
    // The first hit is at position 0, so nothing lies above it. The failure gives one message and
    // switches off the backward direction.
    FindPrevious();
    EXPECT_EQ(RtTestDialogLog().size(), 1u);
    EXPECT_TRUE(RtMenuDisabled(w_->ui.actionFindPrevious));
    EXPECT_FALSE(gFindPreviousEnabled);
}

TEST_F(FindCommandsTest, WholeWordMatchCaseAndRegularExpressions) {
    SetUtf8(kText);
    // The hits are byte ranges in kText, in the order in which a downward search must meet them.
    // The whole-word case leaves out 22 to 28, because 真 follows there without a break.
    const struct {
        const char* name;
        QString text;
        bool wholeWord, matchCase, regex;
        std::vector<std::pair<int, int>> hits;
    } cases[] = {
        {"any case", "echo", false, false, false, {{7, 11}, {12, 16}, {17, 21}, {33, 37}}},
        {"match case", "Echo", false, true, false, {{17, 21}, {33, 37}}},
        {"whole word skips 如果真", "如果", true, false, false, {{0, 6}, {38, 44}}},
        {"regex", "E[a-z]+o", false, true, true, {{17, 21}, {33, 37}}},
        {"regex any case", "e.ho", false, false, true, {{7, 11}, {12, 16}, {17, 21}, {33, 37}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset a case would start at the last hit of the one before it.
        gMainEditor->SetSel(0, 0);
        Find(c.text, true, c.wholeWord, c.matchCase, c.regex);
        // The first hit comes from the window and the others from FindNext, so the options chosen
        // in the window must still hold for the repeats.
        std::vector<std::pair<int, int>> hits = {Selection()};
        for (std::size_t i = 1; i < c.hits.size(); ++i) {
            FindNext();
            hits.push_back(Selection());
        }
        EXPECT_EQ(hits, c.hits);
        // The options add up to one number: a regular expression that matches case gives 0x200000
        // + 4 = 0x200004, and no option gives 0.
        EXPECT_EQ(gFindFlags, (c.wholeWord ? 2 : 0) + (c.matchCase ? 4 : 0) + (c.regex ? 0x200000 : 0));
        RtTestClearDialogs();
        FindNext();
        EXPECT_EQ(RtTestDialogLog().size(), 1u);  // then nothing more
    }
    // Upwards from the end.
    gMainEditor->SetSel(gMainEditor->GetLength(), gMainEditor->GetLength());
    Find("echo", false);
    EXPECT_EQ(Selection(), std::make_pair(33, 37));
}

TEST_F(FindCommandsTest, TheHistoryKeepsEachTextOnceInTheOrderOfFirstUse) {
    SetUtf8(kText);
    Find("echo");
    Find("如果");
    Find("echo");
    // Four searches leave two entries: the repeated echo keeps its first place and the empty text
    // is not stored.
    Find("");
    ASSERT_EQ(gFindHistory.size(), 2u);
    EXPECT_EQ(gFindHistory[0], "echo");
    EXPECT_EQ(gFindHistory[1], GBK("如果"));
    WithFindWindow([&](FindWindow& f) {
        ASSERT_EQ(RtComboCount(f.ui.组合框_查找内容), 2);
        EXPECT_EQ(RtComboItemText(f.ui.组合框_查找内容, 1), GBK("如果"));
        // The item values count from 1, so the entry at index 1 carries 2.
        EXPECT_EQ(RtComboItemValue(f.ui.组合框_查找内容, 1), 2);
    });
    // Nothing found: the message names the typed text, the window stays.
    RtTestClearDialogs();
    WithFindWindow([&](FindWindow& f) {
        f.ui.组合框_查找内容->setEditText(QStringLiteral("没有"));
        QTest::mouseClick(f.ui.按钮_查找, Qt::LeftButton);
        // The form is still the same one after the message, so the user can correct the text and
        // search again.
        EXPECT_EQ(FindWindowForm(), &f);
        EXPECT_TRUE(RtWindowStaysOnTop(&f));
    });
    ASSERT_EQ(RtTestDialogLog().size(), 1u);
    EXPECT_EQ(RtTestDialogLog()[0].text, GBK("没有找到与“没有”匹配的文本"));
}

// A regular expression whose backtracking explodes: its own message, not
// "not found", from the find window and from F3; the items stay as they were.
TEST_F(FindCommandsTest, ARegularExpressionTooCostlySaysSo) {
    SetUtf8(std::string(2000, 'a') + "\r\nabc\r\n");
    gMainEditor->SetSel(0, 0);
    RtTestClearDialogs();
    Find("a*a*a*a*c", true, false, false, true);
    ASSERT_EQ(RtTestDialogLog().size(), 1u);
    EXPECT_EQ(RtTestDialogLog()[0].text, GBK("正则表达式“a*a*a*a*c”太复杂，无法查找完，请改写得简单一些"));
    EXPECT_EQ(RtTestDialogLog()[0].title, GBK("查找"));
    EXPECT_EQ(Selection(), std::make_pair(0, 0));
    // F3 after a hit elsewhere: the same message, and F3 stays on.
    gMainEditor->SetSel(0, 0);
    Find("b", true, false, false, false);
    ASSERT_FALSE(RtMenuDisabled(w_->ui.actionFindNext));
    gFindFlags = 0x200000;
    gFindAgainText = gFindTextUtf8 = "a*a*a*a*c";
    gFindTextDisplay = "a*a*a*a*c";
    gMainEditor->SetSel(0, 0);
    RtTestClearDialogs();
    Editor()->setFocus();
    QTest::keyClick(Editor(), Qt::Key_F3);
    Settle();
    ASSERT_EQ(RtTestDialogLog().size(), 1u);
    EXPECT_EQ(RtTestDialogLog()[0].text, GBK("正则表达式“a*a*a*a*c”太复杂，无法查找完，请改写得简单一些"));
    EXPECT_FALSE(RtMenuDisabled(w_->ui.actionFindNext));
    EXPECT_EQ(Selection(), std::make_pair(0, 0));
}

TEST_F(FindCommandsTest, FindNextBeforeAnySearchOnlyEnablesPrevious) {
    SetUtf8(kText);
    // The text is global and could still hold an earlier search.
    gFindAgainText.clear();
    FindNext();
    EXPECT_FALSE(RtMenuDisabled(w_->ui.actionFindPrevious));
    EXPECT_TRUE(RtTestDialogLog().empty());
    EXPECT_EQ(Selection(), std::make_pair(0, 0));
}

TEST_F(FindCommandsTest, BookmarksWrapAroundAndSurviveEditsAboveThem) {
    std::string text;
    for (int i = 0; i < 10; ++i) {
        text += "line" + std::to_string(i) + "\r\n";
    }
    SetUtf8(text);
    for (int line : {3, 8}) {
        gMainEditor->GotoLine(line);
        ToggleBookmark();
    }
    // MarkerGet returns a bit mask, one bit per marker number: 2 means that marker 1 alone is set
    // on the line.
    EXPECT_EQ(gMainEditor->MarkerGet(3), 2);
    const struct {
        int caret;
        bool next;
        int expected;
    } moves[] = {{5, true, 8}, {5, false, 3}, {8, true, 3}, {3, false, 8}, {0, false, 8}, {9, true, 3}};
    for (const auto& m : moves) {
        gMainEditor->GotoLine(m.caret);
        m.next ? GotoNextBookmark() : GotoPreviousBookmark();
        EXPECT_EQ(gMainEditor->GetCurrentLine(), m.expected) << m.caret << (m.next ? " next" : " previous");
    }
    // Two lines typed above the first bookmark.
    gMainEditor->GotoPos(0);
    Type("new");
    Press(Editor(), Qt::Key_Return);
    Type("more");
    Press(Editor(), Qt::Key_Return);
    gMainEditor->GotoLine(0);
    GotoNextBookmark();
    EXPECT_EQ(gMainEditor->GetCurrentLine(), 5);
    GotoNextBookmark();
    EXPECT_EQ(gMainEditor->GetCurrentLine(), 10);
    // Toggling on a bookmarked line removes it; clearing removes them all.
    ToggleBookmark();
    EXPECT_EQ(gMainEditor->MarkerGet(10), 0);
    ClearBookmarks();
    gMainEditor->GotoLine(7);
    GotoNextBookmark();
    GotoPreviousBookmark();
    EXPECT_EQ(gMainEditor->GetCurrentLine(), 7);  // none: nothing moves
}

TEST_F(FindCommandsTest, CommentAndUncommentTheSelectedLines) {
    SetUtf8("a\r\n//b\r\nc\r\nd");
    // The selection ends one character into the third line, which is therefore included, while the
    // fourth stays as it is.
    gMainEditor->SetSel(0, gMainEditor->PositionFromLine(2) + 1);
    CommentLines();
    // The mark has three characters, two slashes and an apostrophe. It goes in front of an
    // existing comment too, so removing it later can restore that comment.
    EXPECT_EQ(Utf8Text(), "//'a\r\n//'//b\r\n//'c\r\nd");
    // This selection ends at the very start of the third line, and that line still loses its mark.
    // One pass takes one mark, so the second line returns to its own comment.
    gMainEditor->SetSel(0, gMainEditor->PositionFromLine(2));
    UncommentLines();
    EXPECT_EQ(Utf8Text(), "a\r\n//b\r\nc\r\nd");
    // With nothing selected, the command works on the caret's line.
    gMainEditor->SetSel(gMainEditor->PositionFromLine(1), gMainEditor->PositionFromLine(1));
    UncommentLines();  // "//" alone loses the two slashes
    EXPECT_EQ(Utf8Text(), "a\r\nb\r\nc\r\nd");
}

TEST_F(FindCommandsTest, FoldAllFoldsWhatIsOpenThenUnfoldsEverything) {
    SetUtf8("a {\r\n1\r\n}\r\nb {\r\n2\r\n}\r\nc {\r\n3\r\n}\r\n");
    // The update handler computes the fold levels, and without them there would be no headers to
    // toggle.
    OnEditorUpdateUi(0);
    gMainEditor->ToggleFold(0);
    gMainEditor->ToggleFold(3);
    // Two blocks are closed and one is open. The open one decides: the command closes it and
    // leaves the others closed instead of flipping each block.
    FoldOrUnfoldAll();
    for (int header : {0, 3, 6}) {
        EXPECT_FALSE(gMainEditor->GetFoldExpanded(header)) << header;
    }
    // Indicator 1 marks the header of a folded block and has to be gone again after unfolding.
    EXPECT_TRUE(gMainEditor->IndicatorValueAt(1, gMainEditor->PositionFromLine(6)));
    FoldOrUnfoldAll();
    for (int header : {0, 3, 6}) {
        EXPECT_TRUE(gMainEditor->GetFoldExpanded(header)) << header;
        EXPECT_FALSE(gMainEditor->IndicatorValueAt(1, gMainEditor->PositionFromLine(header))) << header;
    }
    EXPECT_FALSE(gMainEditor->IsLineHidden(7));
    // Through the menu item, as the pop-up menu chooses it.
    w_->ui.actionFoldAll->trigger();
    EXPECT_TRUE(gMainEditor->IsLineHidden(7));
}

TEST_F(FindCommandsTest, ClipboardUndoAndSelectionItems) {
    SetUtf8("abc");
    // Undo history starts here, so loading the text is not itself a step that could be undone.
    gMainEditor->EmptyUndoBuffer();
    // Each item as the pop-up menu offers it after the editor's update.
    auto choose = [&](QAction* item) {
        // The handler refreshes which items are enabled, so the check below sees the state that
        // belongs to the current selection and clipboard.
        OnEditorUpdateUi(0);
        ASSERT_TRUE(item->isEnabled()) << item->objectName().toStdString();
        item->trigger();
    };
    // Cutting the first character leaves "bc" and puts "a" on the clipboard; pasting it at
    // position 2 gives "bca", which undo and redo then take away and bring back.
    gMainEditor->SetSel(0, 1);
    choose(w_->ui.actionCut);
    EXPECT_EQ(Utf8Text(), "bc");
    gMainEditor->GotoPos(2);
    choose(w_->ui.actionPaste);
    EXPECT_EQ(Utf8Text(), "bca");
    choose(w_->ui.actionUndo);
    EXPECT_EQ(Utf8Text(), "bc");
    choose(w_->ui.actionRedo);
    EXPECT_EQ(Utf8Text(), "bca");
    choose(w_->ui.actionSelectAll);
    choose(w_->ui.actionCopy);
    EXPECT_EQ(RtClipboardText(), "bca");
    gMainEditor->SetSel(0, 1);
    choose(w_->ui.actionDelete);
    EXPECT_EQ(Utf8Text(), "ca");
    // Without a selection the item is off; the editor's Clear itself takes
    // the character after the caret.
    gMainEditor->GotoPos(0);
    OnEditorUpdateUi(0);
    EXPECT_FALSE(w_->ui.actionDelete->isEnabled());
    EditDelete();
    EXPECT_EQ(Utf8Text(), "a");
}

}  // namespace
