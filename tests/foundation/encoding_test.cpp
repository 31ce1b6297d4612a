/*
 * Checks the conversions between GBK, UTF-8 and UTF-16 byte for byte, because the routines differ
 * in how many zero bytes they append and in where they stop reading. The inputs are built from
 * lists of byte values, so a test does not depend on how its source text is encoded unless it uses
 * a literal on purpose. After the exact results come malformed input, characters without a GBK
 * form and the joining of combining marks. The last tests collect the double-byte characters the
 * platform can decode and send that text through the routines and back, on one thread and then on
 * eight.
 */
#include "Encoding.h"
#include "GbkLiteral.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

Bytes B(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

Bytes B(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

// Takes int because 0xD6 in a braced list of char would be a narrowing error where char is signed,
// and because AllGbkCharacters passes variables.
Text T(std::initializer_list<int> values) {
    Text out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

// --- byte-exact results, terminators included ---

TEST(EncodingTest, Utf8ToGbkConvertsAndStopsAtZero) {
    EXPECT_EQ(Utf8ToGbk(B({0xE4, 0xB8, 0xAD, 0xE6, 0x96, 0x87})), T({0xD6, 0xD0, 0xCE, 0xC4}));
    EXPECT_EQ(Utf8ToGbk(Bytes{}), Text());
    EXPECT_EQ(Utf8ToGbk(B({0x61, 0x00, 0x62})), "a");
    EXPECT_EQ(Utf8ToGbk(std::string_view("\xE4\xB8\xAD")), T({0xD6, 0xD0}));
}

TEST(EncodingTest, Utf8ToAnsiEndsAtFirstZeroByte) {
    EXPECT_EQ(Utf8ToAnsi(B({0x61, 0x00, 0x62})), "a");
    EXPECT_EQ(Utf8ToAnsi(B({0x00, 0x62})), "");
    EXPECT_EQ(Utf8ToAnsi(Bytes{}), "");
    EXPECT_EQ(Utf8ToAnsi(B({0xE6, 0x96, 0x87})), T({0xCE, 0xC4}));
}

TEST(EncodingTest, GbkToUtf8AddsOneZeroByte) {
    EXPECT_EQ(GbkToUtf8(T({0xD6, 0xD0})), B({0xE4, 0xB8, 0xAD, 0x00}));
    // Empty input gives no bytes at all, not a lone terminator.
    EXPECT_EQ(GbkToUtf8(""), Bytes{});
    EXPECT_EQ(GbkToUtf8("a"), B({0x61, 0x00}));
}

TEST(EncodingTest, GbkToWideAddsOneZeroUnit) {
    // Wide text is UTF-16 with the low byte first: "A" is 41 00, and the terminator is a whole
    // unit of two bytes.
    EXPECT_EQ(GbkToWide("AB"), B({0x41, 0x00, 0x42, 0x00, 0x00, 0x00}));
    EXPECT_EQ(GbkToWide(""), Bytes{});
    EXPECT_EQ(GbkToWide(T({0xD6, 0xD0})), B({0x2D, 0x4E, 0x00, 0x00}));
}

TEST(EncodingTest, AnsiToUtf8AddsTwoZeroBytesAlways) {
    EXPECT_EQ(AnsiToUtf8("a"), B({0x61, 0x00, 0x00}));
    // Unlike GbkToUtf8, the two zero bytes come even for empty input.
    EXPECT_EQ(AnsiToUtf8(""), B({0x00, 0x00}));
    EXPECT_EQ(AnsiToUtf8(T({0xCE, 0xC4})), B({0xE6, 0x96, 0x87, 0x00, 0x00}));
}

TEST(EncodingTest, WideToGbkStopsAtZeroUnitAndDropsOddByte) {
    EXPECT_EQ(WideToGbk(B({0x41, 0x00, 0x42, 0x00})), "AB");
    // The zero byte inside 41 00 does not end the text; only a unit of 00 00 does.
    EXPECT_EQ(WideToGbk(B({0x41, 0x00, 0x00, 0x00, 0x42, 0x00})), "A");
    // Three bytes are one unit and a half; the half is ignored.
    EXPECT_EQ(WideToGbk(B({0x41, 0x00, 0x42})), "A");
    EXPECT_EQ(WideToGbk(Bytes{}), "");
    EXPECT_EQ(WideToGbk(B({0x2D, 0x4E})), T({0xD6, 0xD0}));
    EXPECT_EQ(WideToGbk(std::u16string_view(u"A\u4e2d")), T({0x41, 0xD6, 0xD0}));
}

// --- failure rules ---

TEST(EncodingTest, InvalidUtf8BecomesReplacementAndConversionGoesOn) {
    // U+FFFD has no GBK form, so it arrives as "?".
    EXPECT_EQ(Utf8ToGbk(B({0x61, 0xFF, 0x62})), "a?b");
    // The bad byte costs one "?", and the character right after it still converts.
    EXPECT_EQ(Utf8ToAnsi(B({0xFF, 0xE4, 0xB8, 0xAD})), T({'?', 0xD6, 0xD0}));
    // A truncated sequence in the middle and at the end.
    EXPECT_EQ(Utf8ToGbk(B({0xE4, 0xB8, 0x61, 0xE4})), "?a?");
    // Overlong forms and encoded surrogates are ill-formed too.
    EXPECT_EQ(Utf8ToGbk(B({0x61, 0xC0, 0x80, 0x62})), "a??b");
    // The number of question marks is left open for these two; the loop only asks for at least one
    // between "a" and "b".
    for (const Bytes& bad : {B({0x61, 0xED, 0xA0, 0x80, 0x62}), B({0x61, 0xE0, 0x80, 0x80, 0x62})}) {
        const Text text = Utf8ToGbk(bad);
        EXPECT_GE(text.size(), 3u);
        // Searching from index 1, the first character that is not "?" must be the last one, the
        // "b".
        EXPECT_EQ(text.find_first_not_of('?', 1), text.size() - 1) << text;
        EXPECT_EQ(text.front(), 'a');
        EXPECT_EQ(text.back(), 'b');
    }
}

TEST(EncodingTest, CharactersWithoutGbkFormBecomeQuestionMarks) {
    // Korean syllable and an emoji (one "?" per character, pair or not).
    EXPECT_EQ(Utf8ToGbk(std::string_view("x\xED\x95\x9Cy")), "x?y");
    EXPECT_EQ(Utf8ToGbk(std::string_view("\xF0\x9F\x98\x80!")), "?!");
    // D83D DE00 is a surrogate pair for one character, so it gives one "?" and not two.
    EXPECT_EQ(WideToGbk(B({0x3D, 0xD8, 0x00, 0xDE, 0x41, 0x00})), "?A");
    // A lone surrogate.
    EXPECT_EQ(WideToGbk(B({0x00, 0xDC, 0x41, 0x00})), "?A");
}

// The expected bytes include the terminating zero of GbkToUtf8.
struct InvalidGbkCase {
    Text input;
    Bytes utf8;
};

TEST(EncodingTest, InvalidGbkDecodesToReplacementCharacter) {
    // EF BF BD is U+FFFD in UTF-8. A byte that cannot be a trail is kept and only the lead is
    // replaced, while a well-formed but undefined pair is replaced as a whole.
    const InvalidGbkCase cases[] = {
        {T({0x41, 0xFF, 0x42}), B({0x41, 0xEF, 0xBF, 0xBD, 0x42, 0x00})},
        {T({0x41, 0x81}), B({0x41, 0xEF, 0xBF, 0xBD, 0x00})},        // lead byte at the end
        {T({0x81, 0x20}), B({0xEF, 0xBF, 0xBD, 0x20, 0x00})},        // a non-trail byte after a lead survives
        {T({0xAA, 0xA1, 0x41}), B({0xEF, 0xBF, 0xBD, 0x41, 0x00})},  // undefined pair: one character
        {T({0x81, 0x7F}), B({0xEF, 0xBF, 0xBD, 0x7F, 0x00})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GbkToUtf8(c.input), c.utf8);
    }
    EXPECT_EQ(GbkToWide(T({0xFF})), B({0xFD, 0xFF, 0x00, 0x00}));
}

TEST(EncodingTest, EuroSignIsByte80) {
    // Code page 936 has the euro sign as the single byte 80, so it must not be taken for a lead
    // byte.
    EXPECT_EQ(GbkToUtf8(T({0x80})), B({0xE2, 0x82, 0xAC, 0x00}));
    EXPECT_EQ(Utf8ToGbk(B({0xE2, 0x82, 0xAC})), T({0x80}));
}

// --- composition ---

TEST(EncodingTest, WideToGbkComposesBaseAndMark) {
    // e + U+0301 -> é (A8A6); a + U+030C -> ǎ (A8A3).
    EXPECT_EQ(WideToGbk(std::u16string_view(u"e\u0301")), T({0xA8, 0xA6}));
    // The "b" behind the mark shows that joining uses up only the base and its mark.
    EXPECT_EQ(WideToGbk(std::u16string_view(u"a\u030Cb")), T({0xA8, 0xA3, 'b'}));
    // No precomposed form: the base stays, the mark has no GBK form.
    EXPECT_EQ(WideToGbk(std::u16string_view(u"x\u0301")), "x?");
    // The other routines do not compose.
    EXPECT_EQ(Utf8ToGbk(std::string_view("e\xCC\x81")), "e?");
}

TEST(EncodingTest, CompatibilityIdeographSurvivesRoundTrip) {
    // Full normalisation would turn U+F92C into U+90CE (GBK E04F).
    const Text text = T({0xFD, 0x9C});
    EXPECT_EQ(GbkToWide(text), B({0x2C, 0xF9, 0x00, 0x00}));
    // The terminator from GbkToWide needs no cutting, since WideToGbk stops at it.
    EXPECT_EQ(WideToGbk(GbkToWide(text)), text);
}

// --- round trips ---

// Every character of code page 936 that the platform decodes.
Text AllGbkCharacters() {
    Text all;
    // Starts at 1 because a zero byte would end the text in the conversions.
    for (int c = 1; c <= 0x80; ++c) all.push_back(static_cast<char>(c));
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            const Text pair = T({lead, trail});
            const Bytes wide = GbkToWide(pair);
            // One character is one unit plus the terminator, 4 bytes. A pair read as two
            // characters would give 6, and FD FF is the replacement character, so both kinds are
            // left out.
            if (wide.size() == 4 && !(wide[0] == 0xFD && wide[1] == 0xFF))
                all += pair;
        }
    }
    return all;
}

TEST(EncodingTest, GbkRoundTripsThroughUtf8AndWide) {
    const Text all = AllGbkCharacters();
    // Without this, an empty or short text would let the round trips below pass while proving
    // little.
    ASSERT_GT(all.size(), 40000u);  // more than 20,000 double-byte characters
    EXPECT_EQ(Utf8ToGbk(GbkToUtf8(all)), all);
    EXPECT_EQ(WideToGbk(GbkToWide(all)), all);
    Bytes utf8 = AnsiToUtf8(all);
    // Drops the two zero bytes of AnsiToUtf8, so the way back starts from the bare text.
    utf8.resize(utf8.size() - 2);
    EXPECT_EQ(Utf8ToAnsi(utf8), all);
    EXPECT_EQ(U16ToGbk(GbkToU16(all)), all);
}

TEST(EncodingTest, ChineseLiteralRoundTrip) {
    const Text text = GBK("中文★（测试）");
    const Bytes utf8 = GbkToUtf8(text);
    const std::u8string_view expected = u8"中文★（测试）";
    // The last byte is the terminator, which the u8 literal compared here does not count.
    EXPECT_EQ(Bytes(utf8.begin(), utf8.end() - 1), Bytes(expected.begin(), expected.end()));
}

TEST(EncodingTest, ConversionsOnSeveralThreadsAgree) {
    const Text all = AllGbkCharacters();
    const Bytes utf8 = GbkToUtf8(all);
    std::vector<std::thread> threads;
    // Sized before the threads start and written by each at its own index, so no lock is needed.
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t) {
        // t is copied because the loop goes on changing it; the rest is captured by reference and
        // outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int k = 0; k < 20; ++k) {
                if (GbkToUtf8(all) != utf8)
                    ++failures[t];
                if (Utf8ToGbk(utf8) != all)
                    ++failures[t];
                if (WideToGbk(GbkToWide(all)) != all)
                    ++failures[t];
            }
        });
    }
    // Joining comes before the counts are read, and a thread destroyed unjoined would end the
    // program.
    for (auto& thread : threads) thread.join();
    for (int f : failures) EXPECT_EQ(f, 0);
}

}  // namespace
