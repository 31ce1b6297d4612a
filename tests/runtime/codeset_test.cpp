// The runtime's one converter: the same rules for bad input in every
// direction, strict forms that refuse instead of substituting, and the Qt
// string helpers of the widgets and dialogs.
#include "RtCodeSet.h"
#include "RtQtText.h"

#include <QString>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Takes bytes as numbers, so zero and values above 0x7F can be listed without a hex escape
// swallowing the letter after it.
std::string S(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) {
        s.push_back(static_cast<char>(b));
    }
    return s;
}

// U+FFFD as its three UTF-8 bytes.
const std::string kReplacementUtf8 = "\xEF\xBF\xBD";

struct GbkCase {
    const char* what;
    std::string gbk;
    std::string utf8;  // lenient
    // When true, the strict result must equal utf8 and also encode back to the same GBK bytes.
    bool strictOk;
};

TEST(CodeSetTest, GbkDecodesWithOneReplacementPerBadCharacter) {
    // How many bytes one replacement covers depends on the input. 0x20 can't follow a lead byte,
    // so only 0x81 is replaced and the space survives; 0xAA 0xA1 is a complete pair, so both bytes
    // give one replacement.
    const GbkCase cases[] = {
        {"plain", S({0x41, 0xD6, 0xD0, 0xCE, 0xC4}), "A\xE4\xB8\xAD\xE6\x96\x87", true},
        {"euro", S({0x80}), "\xE2\x82\xAC", true},
        {"bad byte", S({0x41, 0xFF, 0x42}), "A" + kReplacementUtf8 + "B", false},
        {"lead at the end", S({0x41, 0x81}), "A" + kReplacementUtf8, false},
        {"lead before a non-trail byte", S({0x81, 0x20}), kReplacementUtf8 + " ", false},
        {"user-defined pair is one character", S({0xAA, 0xA1, 0x41}), kReplacementUtf8 + "A", false},
        {"zero byte", S({0x41, 0x00, 0x42}), std::string("A\0B", 3), true},
        {"empty", "", "", true},
    };
    for (const GbkCase& c : cases) {
        EXPECT_EQ(RtGbkToUtf8Text(c.gbk), c.utf8) << c.what;
        const auto strict = RtGbkToUtf8Strict(c.gbk);
        EXPECT_EQ(strict.has_value(), c.strictOk) << c.what;
        // A refused text has no value to read, so the comparison and the way back apply to
        // accepted rows only. The euro sign must return as the single byte 0x80.
        if (strict) {
            EXPECT_EQ(*strict, c.utf8) << c.what;
            EXPECT_EQ(RtUtf8ToGbkStrict(*strict), c.gbk) << c.what;  // and back
        }
    }
}

// Has no flag for the strict form, because every row must be refused there.
struct Utf8Case {
    const char* what;
    std::string utf8;
    std::string gbk;  // lenient
};

TEST(CodeSetTest, Utf8WithoutAGbkFormBecomesQuestionMarksOrIsRefused) {
    // The truncated 0xE4 0xB8 is one broken character and gives one question mark, while 0xC0 and
    // 0x80 are each invalid and give two. U+FFFD is valid UTF-8 but has no GBK form, so it's
    // refused too.
    const Utf8Case cases[] = {
        {"Korean syllables", "\xED\x95\x9C\xEA\xB8\x80.zva", "??.zva"},
        {"emoji: one character", "\xF0\x9F\x98\x80!", "?!"},
        {"invalid byte",
         "a\xFF"
         "b",
         "a?b"},
        {"truncated sequence", S({0xE4, 0xB8, 0x61}), "?a"},
        {"overlong form", S({0x61, 0xC0, 0x80, 0x62}), "a??b"},
        {"replacement character itself", kReplacementUtf8, "?"},
    };
    for (const Utf8Case& c : cases) {
        EXPECT_EQ(RtUtf8ToGbkText(c.utf8), c.gbk) << c.what;
        EXPECT_FALSE(RtUtf8ToGbkStrict(c.utf8)) << c.what;
    }
}

TEST(CodeSetTest, Utf16KeepsPairsAndReplacesLoneSurrogates) {
    // The two surrogates must join into one four-byte sequence, not two of three bytes.
    EXPECT_EQ(RtUtf16ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(RtUtf16ToUtf8(std::u16string(1, char16_t(0xDC00)) + u"A"), kReplacementUtf8 + "A");
    EXPECT_EQ(RtUtf16ToGbk(std::u16string(1, char16_t(0xD800)) + u"A"), "?A");
    EXPECT_FALSE(RtUtf16ToGbkStrict(std::u16string(1, char16_t(0xD800))));
    EXPECT_EQ(RtUtf8ToUtf16("\xF0\x9F\x98\x80"), u"\U0001F600");
    EXPECT_TRUE(RtGbkCanEncode(u'\u4e2d'));
    EXPECT_FALSE(RtGbkCanEncode(u'\ud55c'));
}

TEST(CodeSetTest, LongTextsConvertWhole) {
    std::string gbk;
    // The three-byte unit makes pairs fall across block borders: 4096 is 3 * 1365 + 1, so a cut
    // there would split one. Each unit grows to 3 + 1 bytes in UTF-8, hence 400000.
    for (int i = 0; i < 100000; ++i) {
        gbk += S({0xD6, 0xD0, 0x41});
    }
    const std::string utf8 = RtGbkToUtf8Text(gbk);
    EXPECT_EQ(utf8.size(), 400000u);
    EXPECT_EQ(RtUtf8ToGbkText(utf8), gbk);
}

TEST(CodeSetTest, ThreadsConvertAtOnce) {
    const std::string gbk = S({0xD6, 0xD0, 0xCE, 0xC4, 0x41});
    std::vector<std::thread> threads;
    // Eight threads may count at once, so the counter is atomic; it's read only after all have
    // joined.
    std::atomic<int> wrong{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                if (RtUtf8ToGbkText(RtGbkToUtf8Text(gbk)) != gbk) {
                    ++wrong;
                }
            }
        });
    }
    for (std::thread& t : threads) {
        // The threads hold references to locals, and destroying a thread that is still joinable
        // ends the program.
        t.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

TEST(CodeSetTest, QtStringsUseTheSameRules) {
    EXPECT_EQ(RtQString(S({0xD6, 0xD0, 0xFF})), QString::fromUtf8("中\xEF\xBF\xBD"));
    EXPECT_EQ(RtFromQString(QString::fromUtf8("中한")), S({0xD6, 0xD0, '?'}));
    EXPECT_EQ(RtFromQStringStrict(QString::fromUtf8("中文")), S({0xD6, 0xD0, 0xCE, 0xC4}));
    // One character without a GBK form refuses the whole string, although the rest is plain ASCII.
    EXPECT_FALSE(RtFromQStringStrict(QString::fromUtf8("/tmp/한글.zva")));
    // A null QString is accepted and gives an empty text, which differs from a refusal.
    EXPECT_EQ(RtFromQStringStrict(QString()), "");
}

TEST(CodeSetTest, NamedCharsetToUtf16) {
    EXPECT_EQ(RtCharsetToUtf16("utf-8", "\xE4\xB8\xAD"), u"\u4E2D");
    EXPECT_EQ(RtCharsetToUtf16("big5", "\xA4\xA4"), u"\u4E2D");
    EXPECT_EQ(RtCharsetToUtf16("ISO-8859-1", "\xE9"), u"\u00E9");
    // A bad byte gives one replacement and decoding goes on; zero bytes stay.
    EXPECT_EQ(RtCharsetToUtf16("GBK", S({0x81, 0x20, 0, 'a'})), std::u16string(u"\uFFFD \0a", 4));
    EXPECT_EQ(RtCharsetToUtf16("utf-8", ""), u"");
    // An unknown charset name gives no value, unlike the empty input above, which gives an empty
    // string.
    EXPECT_FALSE(RtCharsetToUtf16("no-such-charset", "a"));
}

}  // namespace
