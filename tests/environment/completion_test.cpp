// Completion by pinyin initials: keys, the index, the search, and the list
// driven by real key presses in the main editor.
#include "ZavideEditorFixture.h"

#include "Catalogue.h"
#include "RegexPattern.h"
#include "RtCodeSet.h"
#include "RtMenu.h"
#include "RtUnits.h"
#include "RtWidgets.h"

#include <QListWidget>
#include <QSignalSpy>

#include <random>

namespace {

TEST(PinyinKey, ChineseCharactersGiveTheirInitialsAndAsciiIsLowered) {
    const struct {
        const char* utf8;
        const char* key;
    } cases[] = {
        {"如果", "rg"},
        {"Echo", "echo"},
        {"如果X1", "rgx1"},
        {"", ""},
        {"①a", "a"},  // no pronunciation: the character goes
        {"日期_到", "rq_d"},
        {"€A价",
         "\x80"
         "aj"},  // "€" is a character of one byte: it takes no letter with it
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PinyinKey(Utf8ToGbk(std::string_view(c.utf8))), c.key) << c.utf8;
    }
}

// Each line of the index is key, "★", word and CR LF. Repeated words keep a line each, so the list
// can later show the same word twice.
TEST(CompletionIndex, OneLinePerWordInOrderWithDuplicatesKept) {
    const TextArray words = {GBK("如果"), "Echo", GBK("如果")};
    EXPECT_EQ(CompletionIndexOf(words),
              GBK("rg★如果") + "\r\n" + GBK("echo★Echo") + "\r\n" + GBK("rg★如果") + "\r\n");
}

// The word lists are globals of the program. The fixture copies them before a test and puts them
// back afterwards, also when a check has failed, so that no other test sees the small lists set
// here.
class CompletionWordsTest : public ::testing::Test {
  protected:
    void SetUp() override { saved_ = {gCommandNames, gEnglishNames, gSdkFunctionNames}; }
    void TearDown() override {
        gCommandNames = saved_[0];
        gEnglishNames = saved_[1];
        gSdkFunctionNames = saved_[2];
    }
    std::array<TextArray, 3> saved_;
};

TEST_F(CompletionWordsTest, ModesJoinAndSplitTheCatalogueLists) {
    // "返回 值" holds a space and comes out as two words. The SDK names follow the Chinese list and
    // stay out of the English one.
    gCommandNames = {GBK("如果"), GBK("返回 值")};
    gEnglishNames = {"if", "Return"};
    gSdkFunctionNames = {"mysql_query"};
    EXPECT_EQ(CompletionWords(false), (TextArray{GBK("如果"), GBK("返回"), GBK("值"), "mysql_query"}));
    EXPECT_EQ(CompletionWords(true), (TextArray{"if", "Return"}));
    // No commands: the Chinese list starts with an empty word.
    gCommandNames.clear();
    gEnglishNames.clear();
    EXPECT_EQ(CompletionWords(false), (TextArray{"", "mysql_query"}));
    // "★" is two bytes in GBK and CR LF two more, so the first four bytes are the whole line of
    // the empty word: no key and no text.
    EXPECT_EQ(CompletionIndexOf(CompletionWords(false)).substr(0, 4), GBK("★") + "\r\n");
    // A shorter English list ends the walk.
    gCommandNames = {"a", "b", "c"};
    // Three Chinese names against one English name leave just the first Chinese name.
    gEnglishNames = {"x"};
    gSdkFunctionNames.clear();
    EXPECT_EQ(CompletionWords(false), (TextArray{"a"}));
}

// The index search gives what the pattern "\b" key ".*★(.*)\s" gives.
std::vector<Text> ByPattern(const Text& key, const Text& index) {
    RegexPattern p;
    std::vector<Text> out;
    // The key stands for itself: its pattern characters are escaped.
    Text literal;
    // This goes byte by byte, which is right for the ASCII keys used here. In a GBK key a trail
    // byte can equal one of the listed characters, such as the backslash, and would be escaped by
    // mistake.
    for (char c : key) {
        if (Text("\\^$.|?*+()[]{}/").find(c) != Text::npos) {
            literal += '\\';
        }
        literal += c;
    }
    // The key must start at a word boundary. The last group is greedy and takes the "\r" as well,
    // leaving "\n" for \s; that is why the words found end in "\r".
    if (!p.Compile("\\b" + literal + ".*" + GBK("★") + "(.*)\\s", true, false, true)) {
        return out;
    }
    const int n = p.Execute(index);
    // Matches are counted from 1, and group 1 is the text after the "★".
    for (int i = 1; i <= n; ++i) {
        out.push_back(p.SubMatch(i, 1));
    }
    return out;
}

TEST(FindCompletions, AgreesWithThePatternOverRandomIndexes) {
    // A fixed seed gives the same words on every run, so a failure can be repeated.
    std::mt19937 rng(15);
    // The pieces aim at the edges of the pattern: characters that make or break a word boundary,
    // blanks inside words, characters without a pronunciation, and "★" itself, which then occurs
    // twice in a line.
    const std::vector<Text> pieces = {"a",       "b",       "r",      "g",       "_",      ".",  "-",  "1",
                                      "R",       "G",       "x",      "$",       "'",      "~",  "  ", "\t",
                                      GBK("如"), GBK("果"), GBK("①"), GBK("ａ"), GBK("★"), "Rg", "rg"};
    const std::vector<Text> keys = {"r", "rg", "g", "a", "ab", "x1", "_", "rG", "b_", "1", ".", "r.", "a-"};
    for (int round = 0; round < 300; ++round) {
        TextArray words;
        const int n = 1 + static_cast<int>(rng() % 12);
        for (int i = 0; i < n; ++i) {
            Text w;
            // From 0 to 5 pieces, so empty words occur as well.
            const int len = static_cast<int>(rng() % 6);
            for (int k = 0; k < len; ++k) {
                w += pieces[rng() % pieces.size()];
            }
            words.push_back(w);
        }
        const Text index = CompletionIndexOf(words);
        // 300 rounds with 13 keys make 3900 comparisons of the search with the pattern.
        for (const Text& key : keys) {
            EXPECT_EQ(FindCompletions(key, index), ByPattern(key, index))
                << "key " << key << " index " << index;
        }
    }
}

TEST(FindCompletions, KeysAtWordStartsInIndexOrder) {
    const Text index = CompletionIndexOf({GBK("如果"), "x.rg", "xrg", GBK("热狗"), "RG_a"});
    const std::vector<Text> found = FindCompletions("rg", index);
    EXPECT_EQ(found, (std::vector<Text>{GBK("如果") + "\r", "x.rg\r", GBK("热狗") + "\r", "RG_a\r"}));
    EXPECT_TRUE(FindCompletions("zz", index).empty());
    // Pattern characters stand for themselves.
    EXPECT_TRUE(FindCompletions("a[", index).empty());
    EXPECT_EQ(FindCompletions(".", index), (std::vector<Text>{"x.rg\r"}));  // only a word with a dot
    EXPECT_TRUE(FindCompletions("r.", index).empty());
    EXPECT_EQ(FindCompletions("x.", index), (std::vector<Text>{"x.rg\r"}));
    EXPECT_EQ(Utf8WidthOfGbk(GBK("如果") + "a"), 7);
    EXPECT_EQ(Utf8WidthOfGbk("\x81"), 1);
    // 0x80 ("€") and 0xFF are characters of one byte, three in UTF-8; a "€" takes no byte after it.
    for (const Text& text :
         {Text("\x80"), Text("\xFF"), "\x80" + GBK("价格"), GBK("价") + "\x80\xFF" + "a\x80"}) {
        EXPECT_EQ(Utf8WidthOfGbk(text), static_cast<int>(RtGbkToUtf8Text(text).size()))
            << testing::PrintToString(text);
    }
}

// Starts the real editor and drives it with key presses. The index is replaced after the start, so
// the rows depend on six known words and not on the libraries. Their keys are rg, rqdwb, rgz,
// echo, rg and echoline.
class CompletionTest : public ZavideEditorTest {
  protected:
    void SetUp() override {
        ZavideEditorTest::SetUp();
        w_ = StartEditor();
        ASSERT_NE(w_, nullptr);
        list_ = w_->ui.列表框_智能提示;
        gCompletionIndex = CompletionIndexOf(
            {GBK("如果"), GBK("日期到文本"), GBK("如果真"), "echo", GBK("热狗"), "EchoLine"});
    }

    QStringList Rows() const {
        QStringList rows;
        for (int i = 0; i < RtListViewCount(list_); ++i) {
            rows << QString::fromStdString(GbkToUtf8Text(RtListViewCaption(list_, i)));
        }
        return rows;
    }

    // Reads the converted bytes up to their closing zero, so the text must not contain a zero byte
    // itself.
    static std::string GbkToUtf8Text(const Text& gbk) {
        const Bytes b = GbkToUtf8(gbk);
        return std::string(reinterpret_cast<const char*>(b.data()));
    }

    bool Shown() const { return RtUnitVisible(list_); }

    MainWindow* w_ = nullptr;
    QListWidget* list_ = nullptr;
};

TEST_F(CompletionTest, TypedInitialsOfferTheWordsInIndexOrderUnderTheCaret) {
    // "=" ends the word before it, so only "r" is looked up.
    Type("a=r");
    EXPECT_TRUE(Shown());  // "r" matches rg, rqdwb, rgz, rg
    Type("g");
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Rows(), (QStringList{"如果\r", "如果真\r", "热狗\r"}));
    EXPECT_EQ(RtListViewSelection(list_), 0);
    EXPECT_EQ(gCompletionWord, "rg");
    EXPECT_EQ(RtListViewColumnWidth(list_), 160);
    // Just below the caret's top-left corner as it was before the "g" went in.
    const int caret = gMainEditor->GetCurrentPos() - 1;
    const int cx = static_cast<int>(gMainEditor->SendDirect(2164, 0, caret));
    const int cy = static_cast<int>(gMainEditor->SendDirect(2165, 0, caret));
    EXPECT_NEAR(list_->x(), cx + gMainEditor->Left(), 1);
    // The list opens 17 pixels below the top of the caret's line. The editor's own offset is added
    // because cx and cy are relative to the editor, and the list's place is not.
    EXPECT_EQ(list_->y(), cy + gMainEditor->Top() + 17);
    // A delimiter or a word with a Chinese character hides it.
    Type("(");
    EXPECT_FALSE(Shown());
    // The bracket has closed the old word, so "e" is looked up alone.
    Type("e");
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Rows(), (QStringList{"echo\r", "EchoLine\r"}));
    // The character typed is not yet in the text while its bytes arrive; the
    // next one sees it in the word.
    Type("如x");
    EXPECT_FALSE(Shown());
    EXPECT_EQ(gCompletionWord, "");
}

TEST_F(CompletionTest, EnterPutsTheSelectedWordInAndTheSimulatedBackspaceTakesTheLineBreak) {
    Type("rg");
    ASSERT_TRUE(Shown());
    Press(Editor(), Qt::Key_Return);
    EXPECT_EQ(Utf8Text(), "如果");
    // Two characters of three bytes each: the caret stands right behind the word put in.
    EXPECT_EQ(gMainEditor->GetCurrentPos(), 6);
    EXPECT_FALSE(Shown());
}

TEST_F(CompletionTest, AConcatenationDotOffersNothing) {
    // Neither the dot nor the blanks open the list, so no later key can be taken as accepting a
    // row, and the text ends up exactly as typed.
    Type("$a . ");
    EXPECT_FALSE(Shown());
    Type("$b");
    EXPECT_EQ(Utf8Text(), "$a . $b");
}

TEST_F(CompletionTest, SpaceAcceptsWithoutASpace) {
    Type("x=ec");
    ASSERT_TRUE(Shown());
    Press(Editor(), Qt::Key_Space);
    // The blank only accepts the row; it does not enter the text.
    EXPECT_EQ(Utf8Text(), "x=echo");
    // The English name before the caret is taken as the word again.
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Rows(), (QStringList{"echo\r", "EchoLine\r"}));
}

TEST_F(CompletionTest, EnterOnAnIndentedLineKeepsTheLineBreakAndTheIndentation) {
    gMainEditor->SetText("    a\r\n    ");
    // The caret goes to the end, behind the four blanks of the second line, so that the word is
    // accepted on an indented line.
    gMainEditor->GotoPos(gMainEditor->GetLength());
    Type("rg");
    ASSERT_TRUE(Shown());
    Press(Editor(), Qt::Key_Return);
    // Enter indents the new line; the simulated Backspace acts on that
    // indentation and the line break stays.
    EXPECT_TRUE(Utf8Text().startsWith("    a\r\n    如果\r\n")) << Utf8Text().toStdString();
    EXPECT_EQ(gMainEditor->GetLineCount(), 3);
}

TEST_F(CompletionTest, DownMovesToTheListWhereEnterAcceptsTheRowChosen) {
    Type("rg");
    Press(Editor(), Qt::Key_Down);
    // The first Down does two things: it moves the selection from row 0 to row 1 and hands the
    // focus to the list. Later keys therefore go to list_.
    EXPECT_EQ(RtListViewSelection(list_), 1);
    EXPECT_TRUE(list_->hasFocus());
    Press(list_, Qt::Key_Down);
    EXPECT_EQ(RtListViewSelection(list_), 2);
    Press(list_, Qt::Key_Down);  // the last row: nothing changes
    EXPECT_EQ(RtListViewSelection(list_), 2);
    Press(list_, Qt::Key_Left);  // nothing, the list keeps the focus
    EXPECT_TRUE(Shown());
    Press(list_, Qt::Key_Backspace);
    EXPECT_TRUE(Shown());
    Press(list_, Qt::Key_Up);
    EXPECT_EQ(RtListViewSelection(list_), 1);
    Press(list_, Qt::Key_Return);
    EXPECT_EQ(Utf8Text(), "如果真");
    EXPECT_FALSE(Shown());
    // Accepting from the list must give the focus back, or further typing would not reach the
    // text.
    EXPECT_TRUE(Editor()->hasFocus());
}

TEST_F(CompletionTest, UpOnTheFirstRowLeavesTheFocusInTheEditor) {
    Type("rg");
    Press(Editor(), Qt::Key_Up);
    // Row 0 has no row above it, so the selection stays, and unlike Down the key does not move the
    // focus.
    EXPECT_EQ(RtListViewSelection(list_), 0);
    EXPECT_TRUE(Editor()->hasFocus());
    EXPECT_TRUE(Shown());
}

TEST_F(CompletionTest, DoubleClickingARowPutsItsWordIn) {
    Type("t=rg");
    ASSERT_TRUE(Shown());
    QListWidgetItem* item = list_->item(2);
    // The rectangle is fetched before the clicks, because accepting a word hides the list.
    const QRect r = list_->visualItemRect(item);
    // The two spies show that one double click raises both signals once. The text check below then
    // shows that the word went in a single time.
    QSignalSpy activated(list_, &QListWidget::itemActivated);
    QSignalSpy doubled(list_, &QListWidget::itemDoubleClicked);
    // A double click: press and release, then the second press as a double click.
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    QTest::mouseDClick(list_->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    Settle();
    EXPECT_EQ(activated.count(), 1);
    EXPECT_EQ(doubled.count(), 1);
    EXPECT_EQ(Utf8Text(), "t=热狗");
    EXPECT_FALSE(Shown());
}

TEST_F(CompletionTest, ALetterTypedInTheListGoesToTheEditorAtTheWordsEnd) {
    Type("rg");
    Press(Editor(), Qt::Key_Down);  // the editor's caret goes with it (one line: stays)
    ASSERT_TRUE(list_->hasFocus());
    // The letter lands behind "rg", and the search runs again with "rgz", which only 如果真 has as
    // its key.
    Press(list_, Qt::Key_Z);
    EXPECT_EQ(Utf8Text(), "rgz");
    EXPECT_TRUE(Editor()->hasFocus());
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Rows(), (QStringList{"如果真\r"}));
}

TEST_F(CompletionTest, BackspaceOffersTheShorterWordAndEscapeHides) {
    Type("rgz");
    EXPECT_EQ(Rows(), (QStringList{"如果真\r"}));
    // Deleting searches again: "rgz" had one hit, "rg" has three.
    Press(Editor(), Qt::Key_Backspace);
    EXPECT_EQ(Utf8Text(), "rg");
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Rows(), (QStringList{"如果\r", "如果真\r", "热狗\r"}));
    Press(Editor(), Qt::Key_Escape);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Utf8Text(), "rg");
    // Left and Right in the editor hide the list too.
    Type("g");
    // After Escape the list is brought back by typing: "rgg" matches nothing, and taking the last
    // letter away gives "rg" again.
    Press(Editor(), Qt::Key_Backspace);
    ASSERT_TRUE(Shown());
    Press(Editor(), Qt::Key_Left);
    EXPECT_FALSE(Shown());
}

TEST_F(CompletionTest, FifteenRowsNarrowTheColumn) {
    TextArray words;
    // The keys are ab0 to ab14. All of them match "ab", which gives the 15 rows that make the
    // column 143 wide instead of 160.
    for (int i = 0; i < 15; ++i) {
        words.push_back("ab" + std::to_string(i));
    }
    gCompletionIndex = CompletionIndexOf(words);
    Type("ab");
    EXPECT_EQ(RtListViewCount(list_), 15);
    EXPECT_EQ(RtListViewColumnWidth(list_), 143);
    Type("1");  // ab1, ab10 .. ab14
    // Six rows bring the full width back, so the width is set anew with each search.
    EXPECT_EQ(RtListViewCount(list_), 6);
    EXPECT_EQ(RtListViewColumnWidth(list_), 160);
}

TEST_F(CompletionTest, AWordWhoseKeyIsShorterThanItsTextIsNeverCutInsideACharacter) {
    // ａ has no pronunciation: the key of "gａ" is "g", one position wide,
    // while the caret stands after the three bytes of ａ.
    gCompletionIndex = CompletionIndexOf({GBK("工具")});
    Type("gａ");
    ASSERT_TRUE(Shown());
    EXPECT_EQ(gCompletionWord, "g");
    Press(Editor(), Qt::Key_Return);
    const QString text = Utf8Text();
    EXPECT_FALSE(text.contains(QChar::ReplacementCharacter)) << text.toStdString();
    // One position back from the caret would lie inside the three bytes of ａ. The whole character
    // is replaced instead, and the "g" before it stays.
    EXPECT_EQ(text, "g工具");
}

TEST_F(CompletionTest, EnterCarriesTheIndentationOntoTheNewLine) {
    // An empty index keeps the list closed, so Enter reaches the editor as a line break and
    // accepts nothing.
    gCompletionIndex.clear();
    Type("    a");
    Press(Editor(), Qt::Key_Return);
    EXPECT_EQ(gMainEditor->GetLineIndentation(1), 4);
    EXPECT_EQ(gMainEditor->GetCurrentPos(), gMainEditor->GetLength());
    Type("b");
    Press(Editor(), Qt::Key_Return);
    // The second new line takes its four blanks from the line Enter itself had indented, so the
    // depth carries on from line to line.
    EXPECT_EQ(gMainEditor->GetLineIndentation(2), 4);
    gMainEditor->SetText("c");
    gMainEditor->GotoPos(1);
    Press(Editor(), Qt::Key_Return);
    // A line without indentation gives a new line without one; the four blanks of the earlier text
    // are not remembered.
    EXPECT_EQ(gMainEditor->GetLineIndentation(1), 0);
}

TEST_F(CompletionTest, TheModeMenusRebuildTheIndex) {
    UseEnglishCompletion();
    EXPECT_TRUE(RtMenuChecked(w_->ui.actionCompletionEnglish));
    EXPECT_FALSE(RtMenuChecked(w_->ui.actionCompletionChinese));
    EXPECT_EQ(gCompletionIndex, CompletionIndexOf(CompletionWords(true)));
    // The next line reads the first SDK name, so the list must not be empty.
    EXPECT_FALSE(gSdkFunctionNames.empty());
    // With the line end added, the name is found only where it closes an index line, not where it
    // is the start of a longer name.
    EXPECT_EQ(gCompletionIndex.find(gSdkFunctionNames[0] + "\r\n"), Text::npos);
    UseChineseCompletion();
    EXPECT_TRUE(RtMenuChecked(w_->ui.actionCompletionChinese));
    EXPECT_EQ(gCompletionIndex, CompletionIndexOf(CompletionWords(false)));
}

}  // namespace
