// Golden files of the editor's colouring: each tests/editor/golden/<name>.zh
// (Chinese-keyword code, UTF-8, as the editor holds it) is coloured by a
// VbLexer with the keywords of the default library and the shipped SDKs, and
// the style of every byte is written to <name>.styles: for each line of the
// program the line itself, then its runs of one style as name:"text" (text
// escaped: \" \\ \r \n \t and \xNN for other control bytes and for bytes
// that are no UTF-8).
//
// Run with ZAV_REGEN_GOLDEN=1 (scripts/regen-golden does) to write the
// expected files from the current lexer instead of comparing.
#include "EditorTestSupport.h"
#include "GoldenFiles.h"

#include "Encoding.h"
#include "ShippedKeywords.h"
#include "VbLexer.h"
#include "VbLexerTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

namespace {

const std::filesystem::path kGolden = std::filesystem::path(ZAV_TEST_DATA).parent_path() / "golden";

std::string StyleName(int style) {
    static const char* const kNames[] = {"default",      "comment",  "number",     "keyword", "string",
                                         "preprocessor", "operator", "identifier", "date",    "stringeol",
                                         "keyword2",     "keyword3", "keyword4"};
    if (style >= 0 && style < static_cast<int>(std::size(kNames))) {
        return kNames[style];
    }
    return style == kVbFileNumber ? "filenumber" : "style" + std::to_string(style);
}

// Length of the UTF-8 sequence at text[i], or 0 when none starts there.
std::size_t Utf8Length(std::string_view text, std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t n = c < 0x80             ? 1
                          : (c & 0xE0) == 0xC0 ? 2
                          : (c & 0xF0) == 0xE0 ? 3
                          : (c & 0xF8) == 0xF0 ? 4
                                               : 0;
    if (n == 0 || i + n > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < n; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return n;
}

std::string Escaped(std::string_view text) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t n = Utf8Length(text, i);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f || n == 0) {
            out += std::string("\\x") + hex[c >> 4] + hex[c & 15];
        } else {
            out.append(text.substr(i, n));
            i += n;
            continue;
        }
        ++i;
    }
    return out;
}

// The program line by line: the line, then its style runs.
std::string Describe(std::string_view text, const std::vector<std::uint8_t>& styles) {
    std::string out;
    std::size_t lineStart = 0;
    while (lineStart < text.size()) {
        std::size_t lineEnd = lineStart;
        while (lineEnd < text.size() && text[lineEnd] != '\n' &&
               !(text[lineEnd] == '\r' && (lineEnd + 1 >= text.size() || text[lineEnd + 1] != '\n'))) {
            ++lineEnd;
        }
        lineEnd = std::min(lineEnd + 1, text.size());  // with its line end
        std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        std::string_view shown = line;
        while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r')) shown.remove_suffix(1);
        out += std::string(shown) + "\n ";
        for (std::size_t i = lineStart; i < lineEnd;) {
            std::size_t j = i;
            while (j < lineEnd && styles[j] == styles[i]) ++j;
            out += " " + StyleName(styles[i]) + ":\"" + Escaped(text.substr(i, j - i)) + "\"";
            i = j;
        }
        out += "\n";
        lineStart = lineEnd;
    }
    return out;
}

class VbLexerGolden : public EditorFixture {};

TEST_F(VbLexerGolden, EveryProgramGetsItsStyles) {
    const ShippedKeywords shipped = LoadShippedKeywords();
    ASSERT_GT(shipped.commands, 200u)
        << "the default library is packed by the build: build the default target first";
    ASSERT_GT(shipped.sdkFunctions, 3u);

    editor.SetUtf8Mode(true);
    editor.SetLexer(8);
    VbLexer* lexer = VbLexer::Attach(editor);
    ASSERT_NE(lexer, nullptr);
    lexer->SetKeyWords(0, shipped.keywords);

    const bool regenerate = golden::Regenerating();
    const std::vector<std::filesystem::path> inputs = golden::Inputs(kGolden, ".zh");
    ASSERT_GE(inputs.size(), 6u);

    for (const auto& input : inputs) {
        const std::string program = golden::ReadAll(input);
        editor.ClearAll();
        Sci()->SendScintilla(QsciScintillaBase::SCI_ADDTEXT, static_cast<unsigned long>(program.size()),
                             program.data());
        editor.Colourise(0, -1);
        std::vector<std::uint8_t> styles(program.size());
        for (std::size_t i = 0; i < styles.size(); ++i) {
            styles[i] = static_cast<std::uint8_t>(editor.GetStyleAt(static_cast<int>(i)) & 0xFF);
        }
        const std::string described = Describe(program, styles);
        auto expected = input;
        expected.replace_extension(".styles");
        if (regenerate) {
            golden::WriteAll(expected, described);
            continue;
        }
        EXPECT_EQ(described, golden::ReadAll(expected)) << input.filename();
    }
}

// The expected styles are written from the lexer under test, so the programs
// are also coloured by an independent reference: the component's own Visual
// Basic lexer, which matches no keyword that begins with a byte of 0x80 or
// more. Every whole word that is such a keyword is replaced, in the program
// and in the keyword list, by an ASCII stand-in of the same byte length; the
// component's styles of the replaced program must then be ours of the
// original, byte for byte.

bool WordByte(unsigned char c) {
    return c >= 0x80 || std::isalnum(c) || c == '_' || c == '.';
}

bool WordStart(unsigned char c) {
    return c >= 0x80 || std::isalpha(c) || c == '_';
}

std::string AsciiLowered(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Letters that neither continue a number ("1e3", "&h1F") nor spell "rem".
constexpr std::string_view kStandInLetters = "gijklmnpqstuvwxyz";

// The n-th stand-in of that length.
std::string StandIn(std::size_t n, std::size_t length) {
    std::string word(length, kStandInLetters[0]);
    for (std::size_t i = length; i-- > 0 && n > 0; n /= kStandInLetters.size()) {
        word[i] = kStandInLetters[n % kStandInLetters.size()];
    }
    return word;
}

struct StoodIn {
    std::string program;
    std::string keywords;
};

// Replaces the keywords beginning with a non-ASCII byte (UTF-8, lowered) by
// stand-ins no other word of the program or the list uses.
StoodIn WithStandIns(const std::string& program, const std::vector<std::string>& keywords) {
    const std::string lowered = AsciiLowered(program);
    std::set<std::string> taken(keywords.begin(), keywords.end());
    std::map<std::string, std::string> standIns;
    std::size_t next = 0;
    StoodIn out;
    for (const std::string& keyword : keywords) {
        std::string word = keyword;
        if (static_cast<unsigned char>(keyword[0]) >= 0x80) {
            auto [it, added] = standIns.try_emplace(keyword);
            if (added) {
                do {
                    it->second = StandIn(next++, keyword.size());
                } while (taken.count(it->second) || lowered.find(it->second) != std::string::npos);
                taken.insert(it->second);
            }
            word = it->second;
        }
        out.keywords += (out.keywords.empty() ? "" : " ") + word;
    }
    for (std::size_t i = 0; i < program.size();) {
        const auto c = static_cast<unsigned char>(program[i]);
        if (!WordStart(c) || (i > 0 && WordByte(static_cast<unsigned char>(program[i - 1])))) {
            out.program += program[i++];
            continue;
        }
        std::size_t end = i;
        while (end < program.size() && WordByte(static_cast<unsigned char>(program[end]))) ++end;
        const std::string word = program.substr(i, end - i);
        const auto found = standIns.find(AsciiLowered(word));
        out.program += found == standIns.end() ? word : found->second;
        i = end;
    }
    return out;
}

TEST_F(VbLexerGolden, ProgramsGetTheComponentLexersStylesWithKeywordsStoodIn) {
    const ShippedKeywords shipped = LoadShippedKeywords();
    ASSERT_GT(shipped.commands, 200u)
        << "the default library is packed by the build: build the default target first";
    std::vector<std::string> keywords;
    const Bytes converted = GbkToUtf8(shipped.keywords);
    const std::string utf8Keywords(reinterpret_cast<const char*>(converted.data()));
    for (std::size_t i = 0; i < utf8Keywords.size();) {
        const std::size_t end = std::min(utf8Keywords.find(' ', i), utf8Keywords.size());
        if (end > i) {
            keywords.push_back(utf8Keywords.substr(i, end - i));
        }
        i = end + 1;
    }

    editor.SetUtf8Mode(true);
    editor.SetLexer(8);
    VbLexer* lexer = VbLexer::Attach(editor);
    ASSERT_NE(lexer, nullptr);
    lexer->SetKeyWords(0, shipped.keywords);

    const std::vector<std::filesystem::path> inputs = golden::Inputs(kGolden, ".zh");
    ASSERT_GE(inputs.size(), 6u);
    std::size_t keywordBytes = 0;
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        const std::string program = golden::ReadAll(input);
        editor.ClearAll();
        Sci()->SendScintilla(QsciScintillaBase::SCI_ADDTEXT, static_cast<unsigned long>(program.size()),
                             program.data());
        editor.Colourise(0, -1);
        vb_test::Styles ours(program.size());
        for (std::size_t i = 0; i < ours.size(); ++i) {
            ours[i] = static_cast<std::uint8_t>(editor.GetStyleAt(static_cast<int>(i)) & 0xFF);
            keywordBytes += ours[i] == kVbKeyword && static_cast<unsigned char>(program[i]) >= 0x80;
        }
        const StoodIn replaced = WithStandIns(program, keywords);
        ASSERT_EQ(replaced.program.size(), program.size());
        const vb_test::Styles reference = vb_test::ReferenceStyles({replaced.keywords}, replaced.program);
        EXPECT_EQ(ours, reference) << vb_test::ShowRuns(replaced.program, reference) << "\n"
                                   << vb_test::ShowRuns(replaced.program, ours);
    }
    // The programs do colour Chinese keywords, so the stand-ins were tried.
    EXPECT_GT(keywordBytes, 100u);
}

}  // namespace
