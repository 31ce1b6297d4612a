// VbLexer against the component's own Visual Basic lexer: random texts made
// of the pieces the lexer reacts to, styled whole and then edited and
// restyled pass by pass in the order the component asks. Where no keyword
// starts with a byte of 0x80 or more the two must agree byte for byte.
#include "EditorTestSupport.h"
#include "VbLexerTestSupport.h"

#include "GbkLiteral.h"

#include <random>

using vb_test::Component;
using vb_test::ShowRuns;
using vb_test::Styles;

namespace {

// Pieces of text, from the characters that switch states to whole words.
const std::vector<std::string> kAsciiPieces = {
    "a",
    "b",
    "c",
    "e",
    "E",
    "f",
    "h",
    "H",
    "o",
    "O",
    "x",
    "Z",
    "_",
    "abc",
    "Abc",
    "rem",
    "REM",
    "Rem",
    "remx",
    "0",
    "1",
    "7",
    "9",
    "12",
    "1234",
    ".",
    "..",
    "-",
    "+",
    "&",
    "&h",
    "&H",
    "&o",
    "&b",
    "%",
    "@",
    "!",
    "$",
    "#",
    "##",
    "[",
    "]",
    "\"",
    "\"\"",
    "'",
    " ",
    " ",
    "  ",
    "\t",
    "\r",
    "\n",
    "\r\n",
    "\n",
    "(",
    ")",
    "{",
    "}",
    "=",
    "<",
    ">",
    ",",
    ";",
    ":",
    "/",
    "*",
    "\\",
    "^",
    "~",
    "|",
    "?",
    "`",
    std::string(1, '\0'),
    "\x7f",
    "\x01",
    "\x0b",
    "\x0c",
    std::string(100, 'a'),
    std::string(99, 'b') + "%",
};
const std::vector<std::string> kWidePieces = {
    "如果", "中", "a中", "（", "é", "\xe5", "\x80", "\xff", "\xe5\xa6", "\xf0\x9f\x98\x80",
};
// Keywords as the component gets them: lowered, and here never starting
// with a byte of 0x80 or more.
const std::vector<std::string> kKeywordPool = {
    "a",
    "b",
    "abc",
    "rem",
    "x.y",
    "_a",
    "a.b",
    "[a]",
    "[a",
    "e1",
    "h",
    "abc%",
    "^a",
    "^",
    "^re",
    "c",
    "ab",
    "ABC",
    "a中",
    "1",
    "12",
    "&h",
    "#",
    "f",
    "abc]",
    "remx",
    std::string(99, 'a'),
    std::string(98, 'b'),
};

class VbLexerDiff : public ::testing::Test {
  protected:
    std::string RandomText(std::mt19937& random, bool wide, int pieces) {
        std::string text;
        std::uniform_int_distribution<int> count(0, pieces);
        const int n = count(random);
        for (int i = 0; i < n; ++i) {
            const bool useWide = wide && random() % 6 == 0;
            const auto& pool = useWide ? kWidePieces : kAsciiPieces;
            if (!useWide && random() % 8 == 0) {
                text += static_cast<char>(random() % 128);  // any ASCII byte
            } else {
                text += pool[random() % pool.size()];
            }
        }
        return text;
    }
    QWidget parent;  // never shown: nothing paints
    CodeEditor editor;
    VbLexer* lexer = nullptr;

    std::vector<std::string> RandomKeywords(std::mt19937& random) {
        std::vector<std::string> sets(4);
        for (std::string& set : sets) {
            const int n = static_cast<int>(random() % 5);
            for (int i = 0; i < n; ++i) {
                set += (random() % 3 == 0 ? "\t" : " ") + kKeywordPool[random() % kKeywordPool.size()];
            }
        }
        return sets;
    }

    // One random document, styled whole, then edited and restyled; ours is
    // a real editor with its VbLexer.
    void Check(std::mt19937& random, bool wide, bool utf8) {
        if (!editor.IsCreated()) {
            ASSERT_TRUE(editor.Create(&parent));
            lexer = VbLexer::Attach(editor);
            ASSERT_NE(lexer, nullptr);
        }
        editor.SetUtf8Mode(utf8);
        Component vb(8, utf8);
        Component ours(editor.GetEditorHandle());
        const std::vector<std::string> sets = RandomKeywords(random);
        for (int set = 0; set < 4; ++set) {
            vb.SetKeyWords(set, sets[set]);
            lexer->SetKeyWords(set, utf8 ? RtGbkFromUtf8Literal(sets[set]) : sets[set]);
        }

        const std::string text = RandomText(random, wide, 60);
        vb.SetText(text);
        ours.SetText(text);
        vb.Send(QsciScintillaBase::SCI_COLOURISE, 0, -1);
        ours.Send(QsciScintillaBase::SCI_COLOURISE, 0, -1);
        ASSERT_EQ(ours.AllStyles(), vb.AllStyles()) << ShowRuns(text, vb.AllStyles());

        for (int step = 0; step < 6; ++step) {
            const long length = vb.Length();
            const long at = length == 0 ? 0 : static_cast<long>(random() % (length + 1));
            if (random() % 3 == 0 && at < length) {
                const long count = 1 + static_cast<long>(random() % std::min<long>(8, length - at));
                vb.Delete(at, count);
                ours.Delete(at, count);
            } else {
                const std::string piece = RandomText(random, wide, 4);
                vb.Insert(at, piece);
                ours.Insert(at, piece);
            }
            // Restyle from the first unstyled line to a random point at or
            // after it, as a paint or a caret move asks.
            const long now = vb.Length();
            const long start = vb.LineStartOf(std::min(vb.EndStyled(), now));
            ASSERT_EQ(start, ours.LineStartOf(std::min(ours.EndStyled(), now)));
            // The component asks at character boundaries.
            long end = start + static_cast<long>(random() % (now - start + 1));
            while (end < now && vb.Send(QsciScintillaBase::SCI_POSITIONAFTER,
                                        vb.Send(QsciScintillaBase::SCI_POSITIONBEFORE, end)) != end) {
                ++end;
            }
            vb.Send(QsciScintillaBase::SCI_COLOURISE, start, end);
            ours.Send(QsciScintillaBase::SCI_COLOURISE, start, end);
            const std::string edited = vb.Text();
            ASSERT_EQ(ours.AllStyles(), vb.AllStyles())
                << "step " << step << " range " << start << ".." << end << "\n"
                << ShowRuns(edited, vb.AllStyles()) << "\n"
                << ShowRuns(edited, ours.AllStyles());
        }
    }

    void Run(unsigned seed, int documents, bool wide, bool utf8) {
        std::mt19937 random(seed);
        for (int i = 0; i < documents && !HasFatalFailure(); ++i) {
            SCOPED_TRACE(i);
            Check(random, wide, utf8);
        }
    }
};

TEST_F(VbLexerDiff, AsciiTextsGetTheComponentLexersStyles) {
    Run(15, 3000, false, true);
}

TEST_F(VbLexerDiff, AsciiTextsInASingleByteCodePage) {
    Run(936, 500, false, false);
}

// Chinese words, other UTF-8 and broken sequences: equal too while every
// keyword starts with an ASCII byte.
TEST_F(VbLexerDiff, TextsWithOtherCharactersAgreeOnAsciiKeywords) {
    Run(65001, 1500, true, true);
}

}  // namespace
