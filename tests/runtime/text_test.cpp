// Text, byte-set and text-buffer operations: byte positions, double-byte
// stepping and the conversion rules.
#include "GbkLiteral.h"
#include "RtText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <ostream>
#include <random>
#include <string>

namespace {

// Two GBK characters (0xB0 0xA1 each).
const Text kTwoChars = "\xB0\xA1\xB0\xA1";

// One call of RtFindText and the position it must give. Positions are byte numbers from 1, and -1
// means not found. The text is walked character by character: a byte of 0x80 or more takes the
// next byte with it, and a match may begin only where a character begins.
struct FindCase {
    // Becomes part of the test's name through the lambda of the suite, so it must be unique there
    // and made of letters and digits.
    const char* name;
    Text text;
    Text sought;
    int start;
    bool ignoreCase;
    int expected;
};

// gtest picks this overload by type, so a failure shows the case name instead of unprintable
// bytes.
void PrintTo(const FindCase& c, std::ostream* os) {
    *os << c.name;
}

class FindTextTest : public testing::TestWithParam<FindCase> {};

TEST_P(FindTextTest, FindsAtCharacterStarts) {
    const FindCase& c = GetParam();
    EXPECT_EQ(RtFindText(c.text, c.sought, c.start, c.ignoreCase), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindTextTest,
    testing::Values(FindCase{"FromStart2", "xab", "ab", 2, false, 2},
                    FindCase{"FromStart3", "xab", "ab", 3, false, -1},
                    FindCase{"EmptySought", "abc", "", 1, false, 1},
                    FindCase{"EmptySoughtInEmptyText", "", "", 1, false, -1},
                    FindCase{"EmptySoughtPastEnd", "abc", "", 4, false, -1},
                    FindCase{"StartBelowOneCountsAsOne", "abc", "a", -7, false, 1},
                    FindCase{"StartPastEnd", "abc", "c", 4, false, -1},
                    FindCase{"NotFromTrailByte", kTwoChars, "\xA1\xB0", 1, false, -1},
                    FindCase{"SingleTrailByte", "\xB0\xA1", "\xA1", 1, false, -1},
                    FindCase{"AfterRejectedTrail", kTwoChars + "x\xA1\xB0", "\xA1\xB0", 1, false, 6},
                    FindCase{"AsciiTrailByte",
                             "\x81"
                             "A",
                             "A", 1, false, -1},
                    FindCase{"AsciiAfterAsciiTrail",
                             "\x81"
                             "AA",
                             "A", 1, false, 3},
                    FindCase{"LeadByteAtEndEndsWalk", "a\xB0", "\xB0", 1, false, -1},
                    FindCase{"LeadByteOfCharacter", "\xB0\xA1", "\xB0", 1, false, 1},
                    FindCase{"WalkBeginsAtStart", "\xB0\xA1\xB0", "\xA1\xB0", 2, false, 2},
                    FindCase{"CaseSensitiveByDefault", "ABC", "bc", 1, false, -1},
                    FindCase{"IgnoreCase", "ABC", "bc", 1, true, 2},
                    FindCase{"IgnoreCaseLeavesTrailBytes",
                             "\x81"
                             "A",
                             "\x81"
                             "a",
                             1, true, -1},
                    FindCase{"IgnoreCaseAfterChinese", "\xB0\xA1Name", "NAME", 1, true, 3},
                    FindCase{"SoughtLongerThanText", "ab", "abc", 1, false, -1},
                    // 0x80 ("€") and 0xFF are characters of one byte: they take no byte with them.
                    FindCase{"EuroTakesNoTrail", "a\x80\r\n", "\r\n", 1, false, 3},
                    FindCase{"FFTakesNoTrail", "\xFF\xFF\xB0\xA1", "\xB0\xA1", 1, false, 3},
                    FindCase{"EuroBeforeCharacter", "\x80\xB0\xA1", "\xA1", 1, false, -1},
                    FindCase{"EuroAtEndIsWhole", "a\x80", "\x80", 1, false, 2},
                    FindCase{"IgnoreCaseAfterEuro",
                             "\x80"
                             "A",
                             "a", 1, true, 2}),
    [](const testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

// One call of RtFindTextReverse. A start of 0 searches the whole text; a start above 0 leaves just
// the bytes before it, so a match must end before start and not merely begin there.
struct ReverseCase {
    const char* name;
    Text text;
    Text sought;
    int start;
    int expected;
};

void PrintTo(const ReverseCase& c, std::ostream* os) {
    *os << c.name;
}

class FindTextReverseTest : public testing::TestWithParam<ReverseCase> {};

TEST_P(FindTextReverseTest, FindsLastOccurrence) {
    const ReverseCase& c = GetParam();
    EXPECT_EQ(RtFindTextReverse(c.text, c.sought, c.start), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FindTextReverseTest,
                         testing::Values(ReverseCase{"WholeText", "abca", "a", 0, 4},
                                         ReverseCase{"EndsBeforeStart", "abca", "a", 4, 1},
                                         ReverseCase{"StartOne", "abca", "a", 1, -1},
                                         ReverseCase{"StartPastEnd", "abca", "a", 99, 4},
                                         ReverseCase{"MatchMustEndBeforeStart", "xab", "ab", 3, -1},
                                         ReverseCase{"Missing", "abc", "x", 0, -1},
                                         ReverseCase{"EmptySought", "abc", "", 0, 1},
                                         ReverseCase{"EmptySoughtEmptyPart", "abc", "", 1, -1},
                                         ReverseCase{"EmptyText", "", "a", 0, -1},
                                         ReverseCase{"NotFromTrailByte", kTwoChars, "\xA1\xB0", 0, -1},
                                         ReverseCase{"Overlapping", "aaa", "aa", 0, 2},
                                         ReverseCase{"AfterEuro",
                                                     "\x80"
                                                     "a\x80"
                                                     "a",
                                                     "a", 0, 4}),
                         [](const testing::TestParamInfo<ReverseCase>& info) {
                             return std::string(info.param.name);
                         });

// With start 4 the searched part of "aXbx" is "aXb", which leaves the X at 2 as the last match.
TEST(FindTextReverseTest, IgnoreCase) {
    EXPECT_EQ(RtFindTextReverse("aXbx", "x", 0, true), 4);
    EXPECT_EQ(RtFindTextReverse("aXbx", "X", 4, true), 2);
    EXPECT_EQ(RtFindTextReverse("aXbx", "X", 0, false), 2);
}

// One replacement, used for the text function and for the text buffer. A count of -1 replaces
// every match and 0 none, and a start below 1 counts as 1. Note that caseSensitive has the
// opposite sense of ignoreCase in FindCase.
struct ReplaceCase {
    const char* name;
    Text text;
    Text oldText;
    Text newText;
    int start;
    int count;
    bool caseSensitive;
    Text expected;
};

void PrintTo(const ReplaceCase& c, std::ostream* os) {
    *os << c.name;
}

class ReplaceTextTest : public testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceTextTest, Replaces) {
    const ReplaceCase& c = GetParam();
    EXPECT_EQ(RtReplaceText(c.text, c.oldText, c.newText, c.start, c.count, c.caseSensitive), c.expected);
    // The same case goes through a buffer too, so that both ways of replacing keep the same rules.
    RtTextBuf buffer;
    RtTextBufInit(buffer);
    RtTextBufAppend(buffer, c.text);
    RtTextBufReplace(buffer, c.oldText, c.newText, c.start, c.count, c.caseSensitive);
    EXPECT_EQ(buffer.content, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceTextTest,
    testing::Values(ReplaceCase{"FromStartWithCount", "aaaa", "a", "b", 2, 2, true, "abba"},
                    ReplaceCase{"All", "a-b-c", "-", "", 1, -1, true, "abc"},
                    ReplaceCase{"EmptyText", "", "a", "b", 1, -1, true, ""},
                    ReplaceCase{"EmptyOld", "abc", "", "x", 1, -1, true, "abc"},
                    ReplaceCase{"StartPastEnd", "abc", "c", "x", 4, -1, true, "abc"},
                    ReplaceCase{"StartBelowOne", "abc", "a", "x", 0, -1, true, "xbc"},
                    ReplaceCase{"CountZero", "abc", "a", "x", 1, 0, true, "abc"},
                    ReplaceCase{"CaseSensitive", "aXbxc", "x", "-", 1, -1, true, "aXb-c"},
                    ReplaceCase{"IgnoringCase", "aXbxc", "x", "-", 1, -1, false, "a-b-c"},
                    ReplaceCase{"InsertedTextNotRescanned", "aa", "a", "aa", 1, -1, true, "aaaa"},
                    ReplaceCase{"NotFromTrailByte", kTwoChars, "\xA1\xB0", "x", 1, -1, true, kTwoChars},
                    ReplaceCase{"WholeCharacters", kTwoChars, "\xB0\xA1", "x", 1, -1, true, "xx"},
                    ReplaceCase{"LongerOldThanText", "ab", "abc", "x", 1, -1, true, "ab"},
                    ReplaceCase{"LeadByteAtEndKept", "a\xB0", "\xB0", "x", 1, -1, true, "a\xB0"},
                    ReplaceCase{"AfterEuroAndFF", "\x80;\xFF;", ";", "", 1, -1, true, "\x80\xFF"}),
    [](const testing::TestParamInfo<ReplaceCase>& info) { return std::string(info.param.name); });

// One split. A maxParts of -1 sets no limit; otherwise the pieces after that number are dropped,
// so "a,b,c" with 2 gives "a" and "b", not "b,c".
struct SplitCase {
    const char* name;
    Text text;
    Text delimiter;
    int maxParts;
    TextArray expected;
};

void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.name;
}

class SplitTextTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitTextTest, Splits) {
    const SplitCase& c = GetParam();
    EXPECT_EQ(RtSplitText(c.text, c.delimiter, c.maxParts), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTextTest,
    testing::Values(
        SplitCase{"EmptyPieceKeptLastDropped", "a,,b,", ",", -1, {"a", "", "b"}},
        SplitCase{"MaxParts", "a,b,c", ",", 2, {"a", "b"}}, SplitCase{"MaxPartsZero", "a,b", ",", 0, {}},
        SplitCase{"EmptyText", "", ",", -1, {}}, SplitCase{"EmptyDelimiter", "a,b", "", -1, {"a,b"}},
        SplitCase{"NoDelimiter", "abc", ",", -1, {"abc"}},
        SplitCase{"LeadingDelimiter", ",a", ",", -1, {"", "a"}},
        SplitCase{"LongDelimiter", "a\r\nb\r\n\r\nc", "\r\n", -1, {"a", "b", "", "c"}},
        SplitCase{"NotAtTrailByte", "\x81@a@b", "@", -1, {"\x81@a", "b"}},
        SplitCase{"LeadByteAtEnd", "a,\xB0", ",", -1, {"a", "\xB0"}},
        SplitCase{"LineEndAfterEuro", "$a = 1 // \x80\r\n$b = 2", "\r\n", -1, {"$a = 1 // \x80", "$b = 2"}},
        SplitCase{"LineEndAfterFF", "a\xFF\r\nb", "\r\n", -1, {"a\xFF", "b"}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

// The literal character walk of the searching rules, as an oracle for the
// fast scanner on random mixed texts. Lead bytes are 0x81 to 0xFE; 0x80 and
// 0xFF are characters of one byte, as code page 936 has them.
bool IsLead(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x81 && b <= 0xFE;
}

// The literal character walk of the searching rules, as an oracle for the
// fast scanner on random mixed texts.
bool Matches(const Text& t, size_t p, const Text& s) {
    // The callers check that p + s.size() stays within t; past that, compare would see a shortened
    // piece.
    return t.compare(p, s.size(), s) == 0;
}

int OracleFind(const Text& t, const Text& s, int start) {
    if (start < 1)
        start = 1;
    if (static_cast<size_t>(start) > t.size())
        return -1;
    if (s.empty())
        return 1;
    for (size_t p = static_cast<size_t>(start) - 1; p + s.size() <= t.size();) {
        bool lead = IsLead(t[p]);
        if (lead && p + 1 == t.size())
            break;
        if (Matches(t, p, s))
            return static_cast<int>(p + 1);
        p += lead ? 2 : 1;
    }
    return -1;
}

int OracleReverse(const Text& t, const Text& s, int start) {
    size_t limit = t.size();
    if (start > 0) {
        if (start == 1)
            return -1;
        limit = std::min(limit, static_cast<size_t>(start) - 1);
    }
    if (limit == 0)
        return -1;
    int last = -1;
    for (size_t p = 0; p + s.size() <= limit;) {
        bool lead = IsLead(t[p]);
        if (lead && p + 1 == t.size())
            break;
        if (Matches(t, p, s))
            last = static_cast<int>(p + 1);
        p += lead ? 2 : 1;
    }
    return last;
}

Text OracleReplace(const Text& t, const Text& s, const Text& r, int start) {
    if (t.empty() || s.empty() || static_cast<size_t>(start) > t.size())
        return t;
    Text out = t.substr(0, static_cast<size_t>(start) - 1);
    size_t p = static_cast<size_t>(start) - 1;
    while (p + s.size() <= t.size()) {
        bool lead = IsLead(t[p]);
        if (lead && p + 1 == t.size())
            break;
        if (Matches(t, p, s)) {
            out += r;
            p += s.size();
        } else {
            size_t w = lead ? 2 : 1;
            out += t.substr(p, w);
            p += w;
        }
    }
    return out + t.substr(p);
}

TextArray OracleSplit(const Text& t, const Text& d) {
    TextArray parts;
    if (t.empty())
        return parts;
    size_t p = 0, last = 0;
    while (p + d.size() <= t.size()) {
        bool lead = IsLead(t[p]);
        if (lead && p + 1 == t.size())
            break;
        if (Matches(t, p, d)) {
            parts.push_back(t.substr(last, p - last));
            p += d.size();
            last = p;
        } else {
            p += lead ? 2 : 1;
        }
    }
    if (last < t.size())
        parts.push_back(t.substr(last));
    return parts;
}

TEST(TextScanTest, AgreesWithCharacterWalkOnRandomMixedText) {
    // Mostly few distinct bytes, so that matches on trail bytes are frequent
    // (the one-byte characters 0x80 and 0xFF among them), and now and then
    // any byte value a text can hold.
    const char alphabet[] = {'a', 'b', '\x41', '\x80', '\xA1', '\xB0', '\xFE', '\xFF'};
    std::mt19937 random(12345);
    auto randomText = [&](size_t maxLength) {
        Text t(random() % (maxLength + 1), 'a');
        for (char& c : t) {
            c = random() % 4 == 0 ? static_cast<char>(1 + random() % 255)
                                  : alphabet[random() % sizeof alphabet];
        }
        return t;
    };
    for (int round = 0; round < 20000; ++round) {
        Text text = randomText(24);
        Text sought = randomText(3);
        if (sought.empty())
            sought = "\xA1";
        int start = static_cast<int>(random() % (text.size() + 2));
        ASSERT_EQ(RtFindText(text, sought, start), OracleFind(text, sought, start))
            << testing::PrintToString(text) << " " << testing::PrintToString(sought) << " " << start;
        ASSERT_EQ(RtReplaceText(text, sought, "#", start < 1 ? 1 : start),
                  OracleReplace(text, sought, "#", start < 1 ? 1 : start))
            << testing::PrintToString(text) << " " << testing::PrintToString(sought) << " " << start;
        ASSERT_EQ(RtSplitText(text, sought), OracleSplit(text, sought))
            << testing::PrintToString(text) << " " << testing::PrintToString(sought);
        ASSERT_EQ(RtFindTextReverse(text, sought, start), OracleReverse(text, sought, start))
            << testing::PrintToString(text) << " " << testing::PrintToString(sought) << " " << start;
    }
}

// Positions and lengths count bytes, so RtLeftText may cut a double-byte character in half and two
// such characters have length 4. RtMidText does not raise a start of 0 to 1, as the searches do,
// but gives an empty text.
TEST(CutTest, LeftRightMid) {
    EXPECT_EQ(RtMidText("abc", 3, 5), "c");
    EXPECT_EQ(RtMidText("abc", 4, 5), "");
    EXPECT_EQ(RtMidText("abc", 0, 2), "");
    EXPECT_EQ(RtMidText("abc", 2, 0), "");
    EXPECT_EQ(RtMidText("abc", 2, 1), "b");
    EXPECT_EQ(RtLeftText("\xB0\xA1x", 1), "\xB0");
    EXPECT_EQ(RtLeftText("abc", 0), "");
    EXPECT_EQ(RtLeftText("abc", 9), "abc");
    EXPECT_EQ(RtRightText("abc", 2), "bc");
    EXPECT_EQ(RtRightText("abc", -1), "");
    EXPECT_EQ(RtRightText("abc", 9), "abc");
    EXPECT_EQ(RtTextLength(kTwoChars), 4);
}

TEST(CutTest, CharactersAndSpaces) {
    // The code is that of a signed byte: 0xB0 is 176, and 176 - 256 is -80. RtCharFromCode below
    // takes the unsigned value.
    EXPECT_EQ(RtCharCodeAt("\xB0\xA1"), -80);
    EXPECT_EQ(RtCharCodeAt("ab", 2), 'b');
    EXPECT_EQ(RtCharCodeAt("ab", 3), 0);
    EXPECT_EQ(RtCharCodeAt("", 1), 0);
    EXPECT_EQ(RtCharFromCode(65), "A");
    EXPECT_EQ(RtCharFromCode(0xB0), "\xB0");
    // Code 0 gives an empty text, not a text that holds a zero byte.
    EXPECT_EQ(RtCharFromCode(0), "");
    EXPECT_EQ(RtSpaces(3), "   ");
    EXPECT_EQ(RtSpaces(-1), "");
}

TEST(CompareTextTest, ByteOrderAndCase) {
    EXPECT_EQ(RtCompareText("abc", "abc"), 0);
    EXPECT_LT(RtCompareText("abc", "abd"), 0);
    EXPECT_GT(RtCompareText("abc", "ab"), 0);
    EXPECT_LT(RtCompareText("", "a"), 0);
    EXPECT_GT(RtCompareText("\xB0", "a"), 0);  // unsigned byte order
    EXPECT_NE(RtCompareText("ABC", "abc"), 0);
    EXPECT_EQ(RtCompareText("ABC", "abc", false), 0);
    EXPECT_NE(RtCompareText("\x81"
                            "A",
                            "\x81"
                            "a",
                            false),
              0);
    EXPECT_EQ(RtCompareText("\x80"
                            "A",
                            "\x80"
                            "a",
                            false),
              0);  // "€" takes no trail byte
}

// One text with both results: trimmed at its ends, and with the blanks removed throughout.
struct BlankCase {
    const char* name;
    Text text;
    Text trimmed;
    Text withoutSpaces;
};

void PrintTo(const BlankCase& c, std::ostream* os) {
    *os << c.name;
}

class BlankTest : public testing::TestWithParam<BlankCase> {};

TEST_P(BlankTest, TrimAndRemoveSpaces) {
    const BlankCase& c = GetParam();
    EXPECT_EQ(RtTrim(c.text), c.trimmed);
    EXPECT_EQ(RtRemoveSpaces(c.text), c.withoutSpaces);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlankTest,
    testing::Values(BlankCase{"Spaces", "  a b  ", "a b", "ab"}, BlankCase{"Tabs", "\ta\tb\t", "a\tb", "ab"},
                    BlankCase{"DoubleByteSpace",
                              "\xA1\xA1"
                              "a\xA1\xA1"
                              "b\xA1\xA1",
                              "a\xA1\xA1"
                              "b",
                              "ab"},
                    BlankCase{"OnlyBlanks", " \t\xA1\xA1 ", "", ""}, BlankCase{"Empty", "", "", ""},
                    BlankCase{"LineEndsStay", " a \r\n", "a \r\n", "a\r\n"},
                    // 0xB0 0xA1 then 0xA1 0xB0: the bytes A1 A1 straddle two characters.
                    BlankCase{"NoSpaceAcrossCharacters", "\xB0\xA1\xA1\xB0", "\xB0\xA1\xA1\xB0",
                              "\xB0\xA1\xA1\xB0"},
                    BlankCase{"TrailThenLoneLead", "\xB0\xA1\xA1", "\xB0\xA1\xA1", "\xB0\xA1\xA1"},
                    BlankCase{"AsciiSpaceTrailByte", "\x81 ", "\x81 ", "\x81 "},
                    BlankCase{"SpaceAfterEuro", "\x80 \xFF ", "\x80 \xFF", "\x80\xFF"}),
    [](const testing::TestParamInfo<BlankCase>& info) { return std::string(info.param.name); });

TEST(ToLowerTest, AsciiLettersOfSingleByteCharactersOnly) {
    EXPECT_EQ(RtToLower("AbC-Z"), "abc-z");
    EXPECT_EQ(RtToLower("\x81"
                        "AB"),
              "\x81"
              "Ab");
    EXPECT_EQ(RtToLower(GBK("中A")), GBK("中a"));
    EXPECT_EQ(RtToLower("\x80"
                        "A\xFF"
                        "B"),
              "\x80"
              "a\xFF"
              "b");
}

TEST(ToTextTest, Numbers) {
    EXPECT_EQ(RtToText(0), "0");
    EXPECT_EQ(RtToText(-12), "-12");
    EXPECT_EQ(RtToText(INT_MIN), "-2147483648");
    EXPECT_EQ(RtToText(2.5), "2.5");
    EXPECT_EQ(RtToText(100.0), "100");
    EXPECT_EQ(RtToText(0.1), "0.1");
    EXPECT_EQ(RtToText(-0.5), "-0.5");
    // Doubles show at most 13 significant digits, here thirteen threes. A number with more digits
    // before the point switches to an exponent, as 123456789012345.0 does below, and so do values
    // under 0.0001.
    EXPECT_EQ(RtToText(1.0 / 3), "0.3333333333333");
    EXPECT_EQ(RtToText(1e20), "1e+20");
    EXPECT_EQ(RtToText(123456789012345.0), "1.234567890123e+14");
    EXPECT_EQ(RtToText(0.0001), "0.0001");
    EXPECT_EQ(RtToText(0.00001), "1e-05");
}

TEST(ToTextTest, OtherValues) {
    EXPECT_EQ(RtToText(true), GBK("真"));
    EXPECT_EQ(RtToText(false), GBK("假"));
    // The text ends at the first zero byte, so the 'c' is lost.
    EXPECT_EQ(RtToText(Bytes{'a', 'b', 0, 'c'}), "ab");
    EXPECT_EQ(RtToText(Bytes{}), "");
    EXPECT_EQ(RtToText(std::string_view("xy")), "xy");
    EXPECT_EQ(RtToText(static_cast<const char*>(nullptr)), "");
}

TEST(ToIntTest, NumberAtStart) {
    EXPECT_EQ(RtToInt("123abc"), 123);
    EXPECT_EQ(RtToInt("-45"), -45);
    EXPECT_EQ(RtToInt("abc"), 0);
    EXPECT_EQ(RtToInt(""), 0);
    EXPECT_EQ(RtToInt(" 7"), 7);
    // Numbers outside the range of int stop at its limits and do not wrap around.
    EXPECT_EQ(RtToInt("99999999999"), INT_MAX);
    EXPECT_EQ(RtToInt("-99999999999"), INT_MIN);
    EXPECT_EQ(RtToInt(true), 1);
    EXPECT_EQ(RtToInt(false), 0);
}

TEST(BytesTest, Conversions) {
    EXPECT_EQ(RtToBytes("ab"), (Bytes{'a', 'b'}));
    // An int gives four bytes, lowest first.
    EXPECT_EQ(RtToBytes(0x01020304), (Bytes{4, 3, 2, 1}));
    EXPECT_EQ(RtToBytes(-1), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    const Bytes data{'a', 'b', 0, 'c'};
    EXPECT_EQ(RtBytesGetValue(data, 10), "ab");
    // The third argument is an offset from 0: offset 3 is the 'c' behind the zero byte. Offset 4,
    // the end of the data, and a negative one give an empty text.
    EXPECT_EQ(RtBytesGetValue(data, 10, 3), "c");
    EXPECT_EQ(RtBytesGetValue(data, 10, 4), "");
    EXPECT_EQ(RtBytesGetValue(data, 10, -1), "");
    // 3 is less than the 4 bytes of data and gives an empty text, where 10 gave "ab".
    EXPECT_EQ(RtBytesGetValue(data, 3), "");
}

// Counts of zero or less give empty data, and a count past the end gives what there is.
TEST(BytesTest, Operations) {
    const Bytes data{1, 0, 2};
    EXPECT_EQ(RtBytesLength(data), 3);
    EXPECT_EQ(RtLeftBytes(data, 2), (Bytes{1, 0}));
    EXPECT_EQ(RtLeftBytes(data, 0), Bytes{});
    EXPECT_EQ(RtLeftBytes(data, 9), data);
    EXPECT_EQ(RtZeroBytes(2), (Bytes{0, 0}));
    EXPECT_EQ(RtZeroBytes(-2), Bytes{});
    EXPECT_EQ(RtRepeatBytes(2, data), (Bytes{1, 0, 2, 1, 0, 2}));
    EXPECT_EQ(RtRepeatBytes(0, data), Bytes{});
    const char memory[] = {'x', 0, 'y'};
    // The length is passed in, so the zero byte in the middle is copied and does not end the data.
    EXPECT_EQ(RtMemToBytes(memory, 3), (Bytes{'x', 0, 'y'}));
    EXPECT_EQ(RtMemToBytes(nullptr, 3), Bytes{});
    EXPECT_EQ(RtJoinBytes(data, Bytes{9}), (Bytes{1, 0, 2, 9}));
    // A text adds its characters without a closing zero byte.
    EXPECT_EQ(RtJoinBytes(data, "ab"), (Bytes{1, 0, 2, 'a', 'b'}));
}

// Follows a buffer from init to free. Its length counts bytes, 3 for "abc" and 2 for the Chinese
// character, and after RtTextBufFree it can still be read as empty.
TEST(TextBufTest, AppendLengthMidFree) {
    RtTextBuf buffer;
    RtTextBufInit(buffer);
    EXPECT_EQ(RtTextBufLength(buffer), 0);
    RtTextBufAppend(buffer, "abc");
    RtTextBufAppend(buffer, GBK("中"));
    EXPECT_EQ(RtTextBufLength(buffer), 5);
    EXPECT_EQ(RtTextBufMid(buffer, 3, 3), "c" + GBK("中"));
    EXPECT_EQ(RtTextBufMid(buffer, 6, 1), "");
    RtTextBufFree(buffer);
    EXPECT_EQ(RtTextBufLength(buffer), 0);
}

TEST(NumbersTest, BitsAndAbs) {
    // 11110000 and 00111100 share the bits 00110000.
    EXPECT_EQ(RtBitAnd(0xF0, 0x3C), 0x30);
    EXPECT_EQ(RtBitAnd(0xFF, 0x0F, 0x07, 0x03), 0x03);
    EXPECT_EQ(RtBitOr(1, 2), 3);
    EXPECT_EQ(RtBitOr(1, 2, 4, 8), 15);
    EXPECT_EQ(RtAbs(-2.5), 2.5);
    EXPECT_EQ(RtAbs(3.0), 3.0);
}

}  // namespace
