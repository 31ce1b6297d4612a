// VbLexer: the Visual Basic lexer's styles with keywords of any script, the
// keyword list, and the lexer hooked to a real editor.
#include "EditorTestSupport.h"
#include "VbLexerTestSupport.h"

#include "GbkLiteral.h"
#include "RtText.h"

using vb_test::Component;
using vb_test::FromRuns;
using vb_test::ReferenceStyles;
using vb_test::ShowRuns;
using vb_test::Styles;
using vb_test::StyleWhole;

namespace {

// Styling is checked in two stages: by calling the styling function on plain strings, then through
// a lexer attached to a real editor that paints. Expected results are written as runs of a style
// and its text, which FromRuns spreads to one style per byte, so a Chinese character in UTF-8
// counts three times. These short names keep the runs readable. The table's runs are also checked
// against the component's own lexer wherever StartsAscii lets the keywords through.
enum : int {
    D = kVbDefault,
    C = kVbComment,
    N = kVbNumber,
    K = kVbKeyword,
    S = kVbString,
    P = kVbPreprocessor,
    O = kVbOperator,
    I = kVbIdentifier,
    T = kVbDate,
    E = kVbStringEol,
    K2 = kVbKeyword2,
    K3 = kVbKeyword3,
    K4 = kVbKeyword4,
};

// The text to style is not stored: the test joins the texts of the runs to get it, so the input
// and the expected styles cannot differ in length.
struct StyleCase {
    const char* name;
    std::vector<std::string> keywords;  // sets 0, 1, ... as the component gets them (UTF-8, lowered)
    std::vector<std::pair<int, std::string>> runs;
};

// One word whose first byte is 0x80 or more makes the result false, even among ASCII words:
// "取文本md5 echo" fails on its first word. An empty list gives true, so the cases without keywords
// are compared with the component as well.
bool StartsAscii(const std::vector<std::string>& sets) {
    for (const std::string& set : sets) {
        for (std::size_t i = 0; i < set.size(); ++i) {
            // Testing i == 0 first keeps set[i - 1] from reading before the string.
            const bool wordStart = i == 0 || set[i - 1] == ' ';
            // Plain char may be signed; a byte such as 0xE5 would then be negative and fail the
            // comparison without the cast.
            if (wordStart && static_cast<unsigned char>(set[i]) >= 0x80) {
                return false;
            }
        }
    }
    return true;
}

// Six bytes more than the 99 that are compared: these 105 letters still match a keyword of 99,
// while 98 letters do not. It has to stand above kCases, which copies it while being initialised.
const std::string kLong(105, 'a');

// The borders between runs carry the rules. In "3x" the number stops before the letter, but in
// "c"c the letter after the closing quote still belongs to the string. #1 before a comma is a
// number, #1/2/2000# is closed by its second # and is a date, and #1234 running to the line end
// gets the style of an open string.
const StyleCase kCases[] = {
    {"chinese keyword",
     {"如果 输出"},
     {{K, "如果"}, {D, " "}, {O, "("}, {I, "a"}, {O, ")"}, {D, " "}, {K, "输出"}}},
    {"chinese word that is no keyword", {"如果"}, {{I, "如果a"}, {D, " "}, {I, "否则"}}},
    {"full-width punctuation is part of the word", {"如果"}, {{I, "如果（a）"}}},
    {"ascii letters of a name are lowered",
     {"取文本md5 echo"},
     {{K, "取文本MD5"}, {O, "("}, {N, "1"}, {O, ")"}, {D, " "}, {K, "EcHo"}}},
    {"a keyword in upper case never matches", {"ECHO"}, {{I, "ECHO"}, {D, " "}, {I, "echo"}}},
    {"keyword sets give their styles",
     {"a", "b", "c", "d"},
     {{K, "A"}, {D, " "}, {K2, "b"}, {D, " "}, {K3, "c"}, {D, " "}, {K4, "D"}}},
    {"dotted names are one word", {"a.b"}, {{K, "a.b"}, {D, " "}, {I, "a.c"}}},
    {"type suffix is not compared", {"a"}, {{K, "a$"}, {D, " "}, {K, "a%"}, {O, "="}, {I, "b&"}}},
    {"bracketed names", {"[x]"}, {{K, "[x]"}, {D, " "}, {I, "[y]"}, {D, " "}, {I, "["}, {D, " "}}},
    {"a word is compared by its first 99 bytes",
     {std::string(99, 'a')},
     {{K, kLong}, {D, " "}, {I, std::string(98, 'a')}}},
    {"a caret keyword matches as a prefix",
     {"^pre"},
     {{K, "prefix"}, {D, " "}, {K, "PRE"}, {D, " "}, {I, "pr"}}},
    {"quote comment", {}, {{I, "a"}, {D, " "}, {C, "'b c\n"}, {I, "d"}}},
    {"rem comments out its line", {}, {{C, "REM x\n"}, {I, "y"}}},
    {"rem at a line end comments out the next line too", {}, {{C, "rem\ny z\n"}, {I, "w"}}},
    {"strings with doubled quotes", {}, {{S, "\"a\"\"b\""}, {D, " "}, {S, "\"c\"c"}, {D, " "}, {I, "x"}}},
    {"a string open at a line end", {}, {{E, "\"ab\r\n"}, {I, "c"}}},
    {"a string open at the end", {}, {{I, "x"}, {O, "="}, {E, "\"ab"}}},
    {"numbers",
     {},
     {{N, "12.5e+3"},
      {D, " "},
      {N, "&H1F"},
      {D, " "},
      {N, "&o17"},
      {D, " "},
      {N, ".5"},
      {D, " "},
      {N, "3"},
      {I, "x"}}},
    {"preprocessor line", {}, {{D, "  "}, {P, "#If x\n"}, {I, "a"}}},
    {"file number and date",
     {},
     {{I, "Put"}, {D, " "}, {N, "#1"}, {O, ","}, {D, " "}, {T, "#1/2/2000#"}, {D, " "}, {E, "#1234\n"}}},
    {"php comments and operators",
     {"echo"},
     {{K, "echo"}, {D, " "}, {O, "//"}, {D, " "}, {I, "x"}, {O, "{}"}, {I, "a"}, {O, "\\"}, {D, "`"}}},
};

TEST(VbStyleRange, GivesEachCaseItsStyles) {
    for (const StyleCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new object for each row, so that no keyword set of an earlier row can match in this
        // one.
        VbKeywords keywords;
        for (std::size_t set = 0; set < c.keywords.size(); ++set) {
            keywords.Set(static_cast<int>(set), c.keywords[set]);
        }
        std::string text;
        for (const auto& run : c.runs) text += run.second;
        const Styles expected = FromRuns(c.runs);
        const Styles ours = StyleWhole(keywords, text);
        EXPECT_EQ(ours, expected) << ShowRuns(text, ours);
        if (StartsAscii(c.keywords)) {
            // Where the component's lexer can match the keywords at all, it agrees.
            const Styles reference = ReferenceStyles(c.keywords, text);
            EXPECT_EQ(reference, expected) << ShowRuns(text, reference);
        }
    }
}

TEST(VbStyleRange, TheComponentLexerMissesEveryKeywordThatStartsWithAChineseCharacter) {
    // Both words are listed, but the component finds only a中: the first character decides, and
    // Chinese characters further on do no harm. This difference is why StartsAscii filters the
    // table.
    const std::string text = "如果 a中";
    EXPECT_EQ(ReferenceStyles({"如果 a中"}, text), FromRuns({{I, "如果"}, {D, " "}, {K, "a中"}}));
    VbKeywords keywords;
    keywords.Set(0, "如果 a中");
    EXPECT_EQ(StyleWhole(keywords, text), FromRuns({{K, "如果"}, {D, " "}, {K, "a中"}}));
}

TEST(VbStyleRange, APassThatEndsInsideAWordLeavesItAnIdentifier) {
    VbKeywords keywords;
    keywords.Set(0, "abc def");
    const std::string text = "abc def\n";
    // The filler 0xEE is no expected style, so a byte the pass leaves unwritten shows up in the
    // comparison.
    Styles styles(5, 0xEE);
    // The pass covers 5 bytes, "abc d". Its last word is cut to "d", which is not in the list
    // although "def" is, so it becomes an identifier.
    VbStyleRange(keywords, text, true, 5, 0, styles.data());
    EXPECT_EQ(styles, FromRuns({{K, "abc"}, {D, " "}, {I, "d"}}));
    // Text ending two bytes past the pass is enough.
    VbStyleRange(keywords, std::string_view(text).substr(0, 7), false, 5, 0, styles.data());
    EXPECT_EQ(styles, FromRuns({{K, "abc"}, {D, " "}, {I, "d"}}));
}

TEST(VbStyleRange, ALineStartsFreshAfterACommentOrAnOpenString) {
    VbKeywords keywords;
    // None of these starting styles reaches into the new text: a comment, a preprocessor line or
    // an open string before it must not colour the first word.
    for (int init : {D, C, P, E}) {
        Styles styles(3);
        VbStyleRange(keywords, "a b", true, 3, init, styles.data());
        EXPECT_EQ(styles, FromRuns({{I, "a"}, {D, " "}, {I, "b"}})) << init;
    }
    // A start inside a string is the contrast: the a and the quote finish that string, and b is a
    // word again.
    Styles styles(3);
    VbStyleRange(keywords, "a\"b", true, 3, S, styles.data());
    EXPECT_EQ(styles, FromRuns({{S, "a\""}, {I, "b"}}));
}

TEST(VbKeywords, WordsAreSplitAtBlanksTabsAndLineEndsUpToAZeroByte) {
    VbKeywords keywords;
    // The length 13 is given because a plain literal would end at the zero byte; the e behind it
    // would then be missing from the input and prove nothing.
    keywords.Set(0, std::string("  a\tb\r\nc  d\0e", 13));
    for (const char* word : {"a", "b", "c", "d"}) {
        EXPECT_EQ(keywords.StyleOf(word), K) << word;
    }
    EXPECT_EQ(keywords.StyleOf("e"), 0);
    EXPECT_EQ(keywords.StyleOf(""), 0);
    EXPECT_EQ(keywords.StyleOf("a b"), 0);
    // Setting a list replaces the earlier one, so an empty list clears the set.
    keywords.Set(0, "");
    EXPECT_EQ(keywords.StyleOf("a"), 0);
    // Set numbers outside the range are ignored: neither call may make "a" a keyword.
    keywords.Set(4, "a");
    keywords.Set(-1, "a");
    EXPECT_EQ(keywords.StyleOf("a"), 0);
    // The object moved to must still accept lists, and set 1 must answer with the second keyword
    // style.
    VbKeywords moved = std::move(keywords);
    moved.Set(1, "x");
    EXPECT_EQ(moved.StyleOf("x"), K2);
}

// ---------------------------------------------------------------- in the editor

class VbLexerEditor : public EditorFixture {
  protected:
    // The base fixture comes first because it provides the editor. A failed assertion here keeps
    // the test body from running with a null lexer.
    void SetUp() override {
        EditorFixture::SetUp();
        editor.SetUtf8Mode(true);
        editor.SetLexer(8);
        lexer = VbLexer::Attach(editor);
        ASSERT_NE(lexer, nullptr);
    }
    // Positions are bytes of the UTF-8 document, with to left out.
    Styles StylesOf(int from, int to) {
        Styles styles;
        for (int i = from; i < to; ++i)
            styles.push_back(static_cast<std::uint8_t>(editor.GetStyleAt(i) & 0xFF));
        return styles;
    }
    // Styling happens when the editor draws, so tests paint before they read styles. repaint()
    // draws at once, and processEvents() then runs what was queued.
    void Paint() {
        Sci()->viewport()->repaint();
        QCoreApplication::processEvents();
    }
    // Not owned by the fixture: it is destroyed with the editor window and must not be used after
    // that.
    VbLexer* lexer = nullptr;
};

TEST_F(VbLexerEditor, ColoursTheCommandNamesGivenAsLoweredGbk) {
    // 丂 is GBK 81 40; 丄 is 81 41, whose trail byte is the letter A: lowering
    // must leave it alone for the name to match.
    const Text names = RtToLower(GBK("如果 丄x ") + "Echo " + GBK("取文本MD5"));
    editor.SetKeyWords(0, names);
    lexer->SetKeyWords(0, names);
    // X, echo and md5 differ in case from the list as it was first written. 丂x shares its lead
    // byte with 丄x but is not listed, so it must stay an identifier.
    editor.SetText(GBK("如果 丄X echo 取文本md5 丂x"));
    Paint();
    const std::string utf8 = All();
    EXPECT_EQ(StylesOf(0, editor.GetLength()), FromRuns({{K, "如果"},
                                                         {D, " "},
                                                         {K, "丄X"},
                                                         {D, " "},
                                                         {K, "echo"},
                                                         {D, " "},
                                                         {K, "取文本md5"},
                                                         {D, " "},
                                                         {I, "丂x"}}))
        << ShowRuns(utf8, StylesOf(0, editor.GetLength()));
}

TEST_F(VbLexerEditor, AttachingAgainKeepsTheLexerAndItsKeywords) {
    lexer->SetKeyWords(0, "abc");
    EXPECT_EQ(VbLexer::Attach(editor), lexer);
    EXPECT_EQ(lexer->Keywords().StyleOf("abc"), K);
    // SetUp had chosen lexer 8, so 0 shows that Attach switched the component over.
    EXPECT_EQ(editor.SendDirect(4002), 0);  // SCI_GETLEXER: container lexing
    CodeEditor notCreated;
    EXPECT_EQ(VbLexer::Attach(notCreated), nullptr);
}

TEST_F(VbLexerEditor, TypedTextIsColouredAsItIsTyped) {
    lexer->SetKeyWords(0, RtToLower(GBK("如果")));
    Sci()->setFocus();
    Type(QString::fromUtf8("如果"));
    Key(Qt::Key_Space, Qt::NoModifier, " ");
    Key(Qt::Key_QuoteDbl, Qt::ShiftModifier, "\"");
    Key(Qt::Key_A, Qt::NoModifier, "a");
    Paint();
    EXPECT_EQ(StylesOf(0, editor.GetLength()), FromRuns({{K, "如果"}, {D, " "}, {E, "\"a"}}));
    Key(Qt::Key_Home);
    Key(Qt::Key_X, Qt::NoModifier, "x");  // x如果 is a word of its own
    Paint();
    // Seven bytes: one for x and three for each of the two characters. The old keyword style must
    // be gone from all of them.
    EXPECT_EQ(StylesOf(0, 7), FromRuns({{I, "x如果"}}));
    // A new line (the editor ends it with CR LF) after the open string starts fresh.
    Key(Qt::Key_End);
    Key(Qt::Key_Return, Qt::NoModifier, "\r");
    Type(QString::fromUtf8("如果"));
    Paint();
    EXPECT_EQ(All(), "x如果 \"a\r\n如果");
    EXPECT_EQ(StylesOf(0, editor.GetLength()),
              FromRuns({{I, "x如果"}, {D, " "}, {E, "\"a\r\n"}, {K, "如果"}}));
}

TEST_F(VbLexerEditor, StylesOnlyTheRangeTheComponentAsksFor) {
    lexer->SetKeyWords(0, "a");
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "a b\r\n";
    editor.SetText(text);
    const int line = 1000;
    const int from = editor.PositionFromLine(line);
    editor.Colourise(0, from + 1);                 // ends inside line 1000
    EXPECT_EQ(editor.SendDirect(2028), from + 1);  // SCI_GETENDSTYLED
    EXPECT_EQ(StylesOf(from - 5, from + 1), FromRuns({{K, "a"}, {D, " "}, {I, "b"}, {D, "\r\n"}, {K, "a"}}));
    EXPECT_EQ(editor.GetStyleAt(from + 2), 0);  // the b after it: never styled
    // A later request starts again at the start of the line it ended in.
    editor.Colourise(from + 1, from + 5);
    EXPECT_EQ(StylesOf(from, from + 5), FromRuns({{K, "a"}, {D, " "}, {I, "b"}, {D, "\r\n"}}));
}

TEST_F(VbLexerEditor, NewKeywordsRestyleTheDocumentReadOnlyOrNot) {
    editor.SetText("abc");
    // Painting before the keywords exist matters: the text is already styled as an identifier, so
    // the later change can come only from the new list.
    Paint();
    EXPECT_EQ(editor.GetStyleAt(0), I);
    editor.SetReadOnly(true);  // as the PHP view: colouring is no edit
    lexer->SetKeyWords(0, "abc");
    Paint();
    EXPECT_EQ(editor.GetStyleAt(0), K);
}

TEST_F(VbLexerEditor, TheLexerGoesWithTheEditorWindow) {
    // A QPointer turns null when its object is destroyed, which makes the lexer's end visible
    // without touching the freed object.
    QPointer<VbLexer> guard(lexer);
    delete editor.GetEditorHandle();
    EXPECT_TRUE(guard.isNull());
}

}  // namespace
