// Differential check: on generated catalogues and programs, the translator
// gives the same PHP text and the same SDK list as the plain reference.
#include "Translator.h"

#include "translator_catalogue.h"
#include "translator_reference.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using translator_test::Library;
using translator_test::TestCatalogue;

namespace {

// Characters names are made of (UTF-8): ideographs, ASCII and non-ASCII
// letters of both cases, and the few punctuation marks a name may hold.
const std::vector<std::string> kNameChars = {
    "如", "果", "输", "出", "文", "本", "长", "度", "内", "部", "替", "换", "丂", "A", "b", "C", "x", "Y",
    "z",  "_",  "Ａ", "ａ", "Ｂ", "ｂ", "Ω",  "ω",  "Д",  "д",  "Ⅰ",  "ⅰ",  "〇", "1", "-", ".", "ā",
};

// Pieces programs are made of, besides the names.
const std::vector<std::string> kPieces = {
    " ",
    " ",
    " ",
    "  ",
    "\t",
    "\r\n",
    "\r\n",
    "\n",
    "\r",
    "(",
    ")",
    ",",
    "，",
    "；",
    ";",
    "{",
    "}",
    "_",
    "$",
    "$a",
    "=",
    "1",
    "x",
    "中",
    "〇",
    "€",
    "\"",
    "'",
    "\"s\"",
    "'t'",
    "\"a//b\"",
    "\\",
    "\\\"",
    "\\'",
    "\"a\\\"//b\"",
    "'c\\'，d'",
    "\"“，”\"",
    "乗",  // GBK 0x81 0x5C: its trail byte is no backslash
    "\"乗\"",
    "\r\n{",
    "\r\n  {",
    "'/*'",
    "\"<a href='\"",
    "\"'>\"",
    "//",
    "// 注释",
    "/*",
    "*/",
    "http://a.cn",
    ":",
    "<?php",
    "?>",
    "<?=",
    "<?PHP ",
    "# x ?>",
    "<p>Don't (</p>",
    ">",
    "“",
    "”",
    "‘",
    "’",
    "“a//b”",
    "‘http://a.cn/’",
    "“/*”",
    "\\”",
    "啊",  // GBK 0xB0 0xA1: two of them hold the bytes of “ between them
    "（",
    "）",
    "内部ZAV引入SDK(\"db\")",
    "内部ZAV引入SDK(\"微(信)\")",
    "内部zav引入sdk('a'，'b.php')",
    "内部ZAV引入SDK",
    "内部ZAV引入SDK x",
    "[///内部替换替换/！！/1]",
    "\"[///内部替换替换/！！/2]\"",
    "$count",
    "$path",
    ":",
    "Ａ",
    "ａ",
    "ω",
    "Ω",
    // Statements over several lines: brackets, operators at a line's end or
    // start, comment lines between, nested full-width quotes.
    "[",
    "]",
    "（",
    "->",
    "?->",
    ".",
    "&&",
    "||",
    "?",
    "? >",
    "??",
    "++",
    "--",
    "+",
    "-",
    "*",
    "%",
    "=",
    ".=",
    "=>",
    "#",
    "#[",
    "# (",
    "\r\n->",
    "\r\n  .",
    "\r\n?",
    "\r\n:",
    "\r\n// c\r\n",
    "\r\n/* c */\r\n",
    "\r\n/*\r\n(\r\n*/",
    "“‘",
    "’”",
    "‘“”’",
    "“a‘b’c”",
    "‘a“b”c’",
    "\\’",
    "/* (’ */",
    "f(/* x */ 1",
    "/**/",
    "#[A]",
    "<<<EOT\r\n",
    "<<< 'A'\r\n",
    "\r\nEOT",
    "\r\n  A;",
    "\"\r\n",
    "'\r\n",
};

class Generator {
  public:
    explicit Generator(unsigned seed) : rng_(seed) {}

    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    template <typename T>
    const T& Pick(const std::vector<T>& v) {
        return v[Below(static_cast<int>(v.size()))];
    }

    std::string Name() {
        std::string name;
        // A name element begins with a letter, an ideograph or "_".
        do {
            name = Pick(kNameChars);
        } while (name == "1" || name == "-" || name == ".");
        const int more = Below(4);
        for (int k = 0; k < more; ++k) name += Pick(kNameChars);
        return name;
    }

    std::string English(const std::vector<std::string>& names) {
        switch (Below(8)) {
            case 0:
                return "";
            case 1:
                return names.empty() ? "x" : Pick(names);  // an English name that is itself a name
            case 2:
                return "内部ZAV引入SDK(\"e\")";
            case 3:
                return "f_" + std::to_string(Below(50)) + "()";
            default: {
                std::string e;
                const int n = 1 + Below(8);
                for (int k = 0; k < n; ++k) e += static_cast<char>('a' + Below(26));
                return e;
            }
        }
    }

    std::vector<Library> Catalogue() {
        std::vector<Library> libraries;
        const int count = 1 + Below(3);
        std::vector<std::string> all;
        for (int l = 0; l < count; ++l) {
            Library library;
            library.file = std::string(1, static_cast<char>('a' + l)) + ".zvl";
            library.root = l == 0 && Below(2) ? "核心支持库" : "库" + std::to_string(l);
            const int commands = 3 + Below(30);
            for (int c = 0; c < commands; ++c) {
                std::string name = !all.empty() && Below(6) == 0 ? Pick(all) : Name();
                library.commands.emplace_back(name, English(all));
                all.push_back(name);
            }
            libraries.push_back(std::move(library));
        }
        names_ = all;
        return libraries;
    }

    // A name as it may be written: ASCII letters in another case now and then.
    std::string Written(std::string name) {
        if (Below(3) == 0) {
            for (char& c : name) {
                if (c >= 'a' && c <= 'z')
                    c = static_cast<char>(c - 32);
                else if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c + 32);
            }
        }
        return name;
    }

    std::string Program() {
        std::string text;
        const int pieces = 5 + Below(120);
        for (int k = 0; k < pieces; ++k) {
            if (!names_.empty() && Below(3) == 0) {
                text += Written(Pick(names_));
            } else {
                text += Pick(kPieces);
            }
        }
        return text;
    }

  private:
    std::mt19937 rng_;
    std::vector<std::string> names_;
};

// Seeds to run: 40, or ZAV_DIFF_SEEDS for a longer check by hand.
unsigned SeedCount() {
    const char* text = std::getenv("ZAV_DIFF_SEEDS");
    const long n = text ? std::strtol(text, nullptr, 10) : 0;
    return n > 0 ? static_cast<unsigned>(n) : 40;
}

TEST(TranslatorDiff, SameTextAndSdkListAsReference) {
    const unsigned seeds = SeedCount();
    unsigned compared = 0;
    for (unsigned seed = 1; seed <= seeds; ++seed) {
        Generator gen(seed);
        TestCatalogue catalogue;
        catalogue.Load(gen.Catalogue());
        for (int p = 0; p < 25; ++p) {
            const std::string program = gen.Program();
            const OutputEncoding encoding = p % 2 ? OutputEncoding::Utf8 : OutputEncoding::Gbk;
            const PhpTranslation fast = TranslateToPhp(program, encoding);
            const PhpTranslation plain =
                reference::TranslateToPhp(program, encoding, reference::KeywordSearch::Compiled);
            ASSERT_EQ(RtGbkToUtf8Text(fast.php), RtGbkToUtf8Text(plain.php))
                << "seed " << seed << " program " << p << ":\n"
                << program;
            ASSERT_EQ(fast.sdkFolders, plain.sdkFolders) << "seed " << seed << " program " << p;
            ++compared;
        }
    }
    EXPECT_EQ(compared, seeds * 25);
}

// The reference with a new search at every pass of the loop, on fewer
// programs (it is much slower).
TEST(TranslatorDiff, SameAsReferenceSearchingEachPass) {
    for (unsigned seed = 1000; seed < 1006; ++seed) {
        Generator gen(seed);
        TestCatalogue catalogue;
        catalogue.Load(gen.Catalogue());
        for (int p = 0; p < 10; ++p) {
            const std::string program = gen.Program();
            const PhpTranslation fast = TranslateToPhp(program, OutputEncoding::Gbk);
            const PhpTranslation plain =
                reference::TranslateToPhp(program, OutputEncoding::Gbk, reference::KeywordSearch::PerPass);
            ASSERT_EQ(RtGbkToUtf8Text(fast.php), RtGbkToUtf8Text(plain.php))
                << "seed " << seed << " program " << p << ":\n"
                << program;
            ASSERT_EQ(fast.sdkFolders, plain.sdkFolders) << "seed " << seed << " program " << p;
        }
    }
}

// Each pass alone against the reference's, on texts that hold every kind of
// piece, without a catalogue.
TEST(TranslatorDiff, PassesAgreeWithoutCatalogue) {
    ResetCatalogue();
    for (unsigned seed = 100; seed < 400; ++seed) {
        Generator gen(seed);
        const std::string program = gen.Program();
        const Text t = Utf8ToGbk(program);
        ASSERT_EQ(translator::AddStatementEnds(t), reference::AddStatementEnds(t)) << program;
        TextArray a;
        TextArray b;
        ASSERT_EQ(translator::ExpandSdkReferences(t, OutputEncoding::Gbk, RtGetProgramFolder(), a),
                  reference::ExpandSdkReferences(t, OutputEncoding::Gbk, b))
            << program;
        ASSERT_EQ(a, b);
        ASSERT_EQ(translator::NormalisePunctuation(t), reference::NormalisePunctuation(t)) << program;
    }
}

}  // namespace
