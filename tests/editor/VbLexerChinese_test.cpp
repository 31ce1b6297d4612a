// What the component's Visual Basic lexer (SCLEX_VB) does with keywords that
// begin with a Chinese character. The editor set-up depends on the answer:
// such keywords are not coloured by the lexer in either code page, while a
// keyword that begins with an ASCII letter is coloured even when it goes on
// with Chinese characters.
#include "EditorTestSupport.h"

#include "Encoding.h"
#include "GbkLiteral.h"

namespace {

constexpr int kVbLexer = 8;
constexpr int kVbKeyword = 3;
constexpr int kVbIdentifier = 7;

struct LexCase {
    bool utf8;
    const char* keyword;  // UTF-8 source text
    int expectedStyle;
};

TEST_F(EditorFixture, VbLexerColoursNoKeywordThatBeginsWithAChineseCharacter) {
    const LexCase cases[] = {
        {true, "如果", kVbIdentifier}, {false, "如果", kVbIdentifier}, {true, "中a", kVbIdentifier},
        {true, "a中", kVbKeyword},     {false, "a中", kVbKeyword},     {true, "abc", kVbKeyword},
    };
    for (const LexCase& c : cases) {
        SCOPED_TRACE(std::string(c.keyword) + (c.utf8 ? " utf-8" : " code page 936"));
        editor.ClearAll();
        editor.SetUtf8Mode(c.utf8);
        if (!c.utf8) {
            editor.SendDirect(2037, 936);
        }
        editor.SetLexer(kVbLexer);
        const Text word = RtGbkFromUtf8Literal(c.keyword);
        editor.SetKeyWords(0, RtToLower(word));
        editor.SetText(word + " x");
        editor.Colourise(0, -1);
        EXPECT_EQ(editor.GetStyleAt(0), c.expectedStyle);
    }
}

}  // namespace
