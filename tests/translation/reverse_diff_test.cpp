// Differential check: on generated catalogues and PHP texts, the reverse
// translator gives the same text as the plain reference.
#include "ReverseTranslator.h"

#include "reverse_reference.h"
#include "translator_catalogue.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using translator_test::G;
using translator_test::Library;
using translator_test::TestCatalogue;

namespace {

// Characters English names are made of, as GBK: letters of both cases,
// digits, marks PHP names hold, an ideograph, full-width letters, and raw
// double-byte characters whose trail byte is "_" or a letter.
TextArray Gbk(std::initializer_list<std::string_view> utf8, std::initializer_list<std::string_view> raw) {
    // Two lists are needed because the raw pieces are not valid UTF-8: they are appended byte for
    // byte, while the others pass through G.
    TextArray out;
    for (std::string_view piece : utf8) out.push_back(G(piece));
    for (std::string_view piece : raw) out.emplace_back(piece);
    return out;
}

const TextArray& NameChars() {
    // "\xB0" and "a" are separate literals because a hex escape takes every hex digit that
    // follows, so "\xB0a" would be read as one escape.
    static const TextArray chars =
        Gbk({"a", "b", "A", "B", "x", "1", "_", "$", "-", ">", "/", "中", "Ａ", "ａ", "丂"}, {"\x81_",
                                                                                              "\xB0"
                                                                                              "a"});
    return chars;
}

// Pieces texts are made of, besides the names; the raw ones are bytes that
// are no GBK character of their own, or lead bytes.
const TextArray& Pieces() {
    static const TextArray pieces =
        Gbk({" ", " ", "\r\n", "\n", "\t", "(", ")", ";", "_", "__", "$", "\"", "'", "'a'", "\"b\"", "x", "1",
             "中", "，", "“", "’", "date_default_timezone_set", "xdate_default_timezone_setx",
             "[///内部替换替换/！！/1]", "设置时区",
             // Literals with escapes, whose contents stay.
             "\\", "\\'", "\\\"", "'it\\'s'", "\"a\\\"b\"", "\"\\\\\"", "\"x "},
            {"\x80", "\xFF", "\x81", "\x81_", "\xA3", "\x01"});
    return pieces;
}

// One to four characters from a small set, so names often contain or begin one another. That puts
// the rule that the longest fitting name wins to the test.
Text RandomName(std::mt19937& random) {
    Text name;
    const int length = 1 + static_cast<int>(random() % 4);
    for (int k = 0; k < length; ++k) name += NameChars()[random() % NameChars().size()];
    return name;
}

// Parallel lists: the same index in both is one command. English names may repeat or be empty, and
// Chinese names may be empty too.
struct Catalogue {
    TextArray english;
    TextArray chinese;
};

Catalogue RandomCatalogue(std::mt19937& random) {
    // The empty entry makes the translator leave the English name in place. The one with "_"
    // checks that an underscore in an inserted name is not taken for one that protects its
    // neighbour.
    static const std::vector<std::string> kChinese = {"长度", "数组", "输出", "如果",
                                                      "长",   "",     "计数", "甲_乙"};
    Catalogue c;
    const int count = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < count; ++i) {
        Text english = RandomName(random);
        // The emptiness test comes first because the index below is taken modulo the size of the
        // list.
        if (!c.english.empty() && random() % 5 == 0) {
            // The same name again, or in another letter case.
            english = c.english[random() % c.english.size()];
            if (random() % 2)
                english = RtToLower(english);
        }
        // About one command in ten has no English name, which must not disturb the search for the
        // others.
        if (random() % 10 == 0)
            english.clear();
        c.english.push_back(english);
        c.chinese.push_back(G(kChinese[random() % kChinese.size()]));
    }
    return c;
}

// Pieces are joined without separators, so names touch each other and stray bytes. A lone 0x81
// followed by "a" becomes one double-byte character, which takes the first letter away from a
// name.
Text RandomText(std::mt19937& random, const Catalogue& c) {
    Text text;
    const int count = static_cast<int>(random() % 40);
    for (int k = 0; k < count; ++k) {
        if (random() % 3 == 0 && !c.english.empty()) {
            Text name = c.english[random() % c.english.size()];
            // A lower-cased name may match in the search yet be missing from the list in that
            // spelling. It then has to stay as written.
            if (random() % 4 == 0)
                name = RtToLower(name);
            text += name;
        } else {
            text += Pieces()[random() % Pieces().size()];
        }
    }
    return text;
}

TEST(ReverseDiff, FastPassMatchesTheReferenceOnGeneratedInput) {
    std::mt19937 random(20240614);
    for (int round = 0; round < 3000; ++round) {
        const Catalogue c = RandomCatalogue(random);
        // Built once per catalogue and used for four texts, so anything one call left behind in it
        // would show up in the next.
        const ReverseNames names(c.english, c.chinese);
        for (int k = 0; k < 4; ++k) {
            const Text text = RandomText(random, c);
            // 3000 rounds of four texts make 12000 comparisons, so the reference runs in its
            // Compiled mode, which prepares the pattern once per call. The next test ties that
            // mode to the plain one.
            const Text expected =
                reference::ReverseNames(text, c.english, c.chinese, reference::KeywordSearch::Compiled);
            ASSERT_EQ(reverse::ReplaceNames(text, names), expected)
                << "round " << round << " text [" << text << "]";
        }
    }
}

TEST(ReverseDiff, CompiledReferenceMatchesThePerPassOne) {
    std::mt19937 random(77);
    for (int round = 0; round < 200; ++round) {
        const Catalogue c = RandomCatalogue(random);
        const Text text = RandomText(random, c);
        // PerPass hands the pattern text to every search instead of a compiled pattern. Agreement
        // here is what lets the larger test above rely on Compiled.
        ASSERT_EQ(reference::ReverseNames(text, c.english, c.chinese, reference::KeywordSearch::PerPass),
                  reference::ReverseNames(text, c.english, c.chinese, reference::KeywordSearch::Compiled));
    }
}

TEST(ReverseDiff, CatalogueTranslationMatchesTheReference) {
    TestCatalogue catalogue;
    std::mt19937 random(5);
    for (int round = 0; round < 20; ++round) {
        Library library{"a.zvl", "测试库", {}};
        Catalogue c;
        const int count = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < count; ++i) {
            // "count" and "Count" differ only in case, and up to six draws from nine names often
            // repeat one, so the choice among several commands is exercised.
            static const std::vector<std::string> kEnglish = {"strlen", "count", "Count", "echo", "my_f",
                                                              "$x",     "a",     "if",    "1"};
            static const std::vector<std::string> kChinese = {"长度", "计数", "输出", "如果", "甲"};
            // The index makes each Chinese name unique, as in "长度0" and "长度3". If two commands
            // share an English name, the output shows which one was taken.
            library.commands.emplace_back(kChinese[random() % kChinese.size()] + std::to_string(i),
                                          kEnglish[random() % kEnglish.size()]);
        }
        // Fills gEnglishNames and gCommandNames, which ReverseTranslate reads and the reference is
        // given below. At least one command is loaded, so the modulo by the list size is valid.
        catalogue.Load({library});
        for (int k = 0; k < 10; ++k) {
            Text text;
            for (int j = 0; j < 30; ++j) {
                if (random() % 2) {
                    text += gEnglishNames[random() % gEnglishNames.size()];
                } else {
                    text += Pieces()[random() % Pieces().size()];
                }
            }
            // Unlike the first test, this covers the whole path: the time-zone replacement, then
            // the name pass with the names of the loaded catalogue.
            ASSERT_EQ(ReverseTranslate(text), reference::ReverseTranslate(text, gEnglishNames, gCommandNames))
                << text;
        }
    }
}

}  // namespace
