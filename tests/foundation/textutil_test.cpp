// TextBetween, ReplaceMany and ExpandPlaceholders.
#include "TextUtil.h"
#include "GbkLiteral.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Feeds fixed inputs to three text helpers and a line-end converter and compares exact bytes, many
// of them GBK. The search cases are rows of a table that one parameterised test reads, while the
// replacement and placeholder tests call their functions directly. Some tests look at the input
// again afterwards, because TextBetween and ReplaceMany must leave it alone whereas
// ExpandPlaceholders rewrites its argument. A further test repeats the calls on eight threads at
// once and counts wrong answers per thread.
struct BetweenCase {
    const char* name;
    Text text;
    Text startMark;
    Text endMark;
    // Where the search for the start mark begins. A negative value works like 0: -3 on "[a][b]"
    // still gives "a", while 2 skips the first mark and gives "b".
    int start;
    bool ignoreCase;
    Text expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failure
// messages; without it the struct would be shown as raw bytes.
void PrintTo(const BetweenCase& c, std::ostream* os) {
    *os << c.name;
}

class TextBetweenTest : public testing::TestWithParam<BetweenCase> {};

TEST_P(TextBetweenTest, Between) {
    const BetweenCase& c = GetParam();
    const Text before = c.text;
    EXPECT_EQ(TextBetween(c.text, c.startMark, c.endMark, c.start, c.ignoreCase), c.expected);
    EXPECT_EQ(c.text, before);
}

// The lambda at the end makes each row's name part of its test name, so names must be unique and
// made of letters, digits or underscores. An empty result can mean a missing mark or, as in "[]x",
// nothing between the marks; the return value alone does not tell them apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextBetweenTest,
    testing::Values(
        BetweenCase{"Brackets", "abc[x]def", "[", "]", 0, false, "x"},
        BetweenCase{"EndMarkMissing", "abc[x]def", "[", "]]", 0, false, ""},
        BetweenCase{"StartMarkMissing", "abc[x]def", "(", "]", 0, false, ""},
        BetweenCase{"EndMarkOnlyAfterStartMark", "a=1==b=2==", "b=", "==", 0, false, "2"},
        BetweenCase{"QuotePlaceholder", "say \"hi\" now", GBK("#引号"), GBK("#引号"), 0, false, "hi"},
        BetweenCase{"EmptyStartMark", "code/*note*/", "", "/*", 0, false, "code"},
        BetweenCase{"EmptyText", "", "", "/*", 0, false, ""},
        BetweenCase{"EmptyEndMark", "abc[x]def", "[", "", 0, false, ""},
        BetweenCase{"IgnoreCase", "<Name>Foo\r\n", "<name>", "\r\n", 0, true, "Foo"},
        BetweenCase{"CaseByDefault", "<Name>Foo\r\n", "<name>", "\r\n", 0, false, ""},
        BetweenCase{"StartPastOnlyStartMark", "abc[x]def", "[", "]", 5, false, ""},
        BetweenCase{"StartBeforeSecondMark", "[a][b]", "[", "]", 2, false, "b"},
        BetweenCase{"NegativeStart", "[a][b]", "[", "]", -3, false, "a"},
        BetweenCase{"SameMarks", "|a|b|", "|", "|", 0, false, "a"},
        BetweenCase{"AdjacentMarks", "[]x", "[", "]", 0, false, ""},
        // The end mark's bytes A1 B0 also straddle the two characters after the start mark.
        BetweenCase{"NotFromTrailByte", "<\xB0\xA1\xB0\xA1|\xA1\xB0", "<", "\xA1\xB0", 0, false,
                    "\xB0\xA1\xB0\xA1|"},
        BetweenCase{"ChineseMarks", GBK("名称：张三。"), GBK("："), GBK("。"), 0, false, GBK("张三")}),
    [](const testing::TestParamInfo<BetweenCase>& info) { return std::string(info.param.name); });

TEST(ReplaceManyTest, SinglePairDefaultCaseRuleIgnoresCase) {
    // The fourth argument is true when case counts, the reverse of TextBetween's last argument,
    // which is true when case is ignored.
    EXPECT_EQ(ReplaceMany("aXbXc", -1, 0, false, "x", "-"), "a-b-c");
    EXPECT_EQ(ReplaceMany("aXbXc", -1, 0, true, "x", "-"), "aXbXc");
}

// Positions count from 1 here: position 3 of "ABAB" is the second A. The text goes "ABAB", "ABBB",
// "ABCB".
TEST(ReplaceManyTest, EachPairSeesEarlierReplacementsCountAndStartPerPair) {
    // From position 3 the first A becomes B, then the first B at or after 3 (the new one) becomes C.
    EXPECT_EQ(ReplaceMany("ABAB", 1, 3, true, "A", "B", "B", "C"), "ABCB");
    // The count of 1 applies to each pair anew: "AAAA" becomes "xAAA", then the second pair takes
    // the first A still left and gives "xyAA".
    EXPECT_EQ(ReplaceMany("AAAA", 1, 0, true, "A", "x", "A", "y"), "xyAA");
}

TEST(ReplaceManyTest, OmittedPairsChangeNothing) {
    // An empty replacement deletes what was found, but an empty search text makes its pair do
    // nothing, as the next call shows.
    EXPECT_EQ(ReplaceMany("a\r\nb\r\n", -1, 0, false, "\r\n", ""), "ab");
    EXPECT_EQ(ReplaceMany("abc", -1, 0, false, "", "x", "", "y"), "abc");
}

TEST(ReplaceManyTest, AllFivePairsInOrder) {
    EXPECT_EQ(ReplaceMany("1", -1, 0, false, "1", "2", "2", "3", "3", "4", "4", "5", "5", "done"), "done");
}

TEST(ReplaceManyTest, InputUnchanged) {
    const Text input = "aXb";
    EXPECT_EQ(ReplaceMany(input, -1, 0, false, "x", "y"), "ayb");
    EXPECT_EQ(input, "aXb");
}

TEST(ExpandPlaceholdersTest, ReplacesInPlaceAndReturnsCopy) {
    Text text = "a" + GBK("#引号") + "b" + GBK("#换行符") + "c";
    const Text result = ExpandPlaceholders(text);
    EXPECT_EQ(result, "a\"b\r\nc");
    EXPECT_EQ(text, result);
}

TEST(ExpandPlaceholdersTest, EveryOccurrenceAndNothingElse) {
    // "#换行" without its last character is no placeholder and must survive, although it is the
    // beginning of one.
    Text text = GBK("#引号#引号#换行#换行符");
    EXPECT_EQ(ExpandPlaceholders(text), "\"\"" + GBK("#换行") + "\r\n");
    Text empty;
    EXPECT_EQ(ExpandPlaceholders(empty), "");
}

TEST(TextUtilThreadsTest, ConcurrentCallsAgree) {
    std::vector<std::thread> threads;
    // One counter per thread: each thread touches only its own element, so no lock is needed.
    std::vector<int> failures(8, 0);
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([i, &failures] {
            for (int k = 0; k < 2000; ++k) {
                Text t = GBK("#引号") + "v" + GBK("#引号");
                if (TextBetween("x\"v\"", GBK("#引号"), GBK("#引号")) != "v")
                    ++failures[i];
                if (ExpandPlaceholders(t) != "\"v\"")
                    ++failures[i];
                if (ReplaceMany("aXa", -1, 0, false, "x", "y") != "aya")
                    ++failures[i];
            }
        });
    }
    // The counters may be read only after every thread has been joined.
    for (auto& t : threads) t.join();
    for (int f : failures) EXPECT_EQ(f, 0);
}

}  // namespace

// Every line end becomes CR LF; a double-byte character is never split.
TEST(ToCrLfLineEndsTest, LoneCrAndLfBecomeCrLf) {
    struct Case {
        std::string in, out;
    };
    // A CR directly followed by LF is one line end; any other CR or LF is one by itself. So
    // "\r\r\n\n\n\r" holds five: CR, CR LF, LF, LF, CR.
    const std::vector<Case> cases = {
        {"", ""},
        {"a", "a"},
        {"a\nb\n", "a\r\nb\r\n"},
        {"a\r\nb", "a\r\nb"},
        {"a\rb\r", "a\r\nb\r\n"},
        {"\r\r\n\n\n\r", "\r\n\r\n\r\n\r\n\r\n"},
        {"\n", "\r\n"},
        {"a\r\n\r\n", "a\r\n\r\n"},
        {GBK("中\n文\r"), GBK("中\r\n文\r\n")},
        {"\xE4\xB8\xAD\n", "\xE4\xB8\xAD\r\n"},  // UTF-8 as well
    };
    for (const Case& c : cases) EXPECT_EQ(ToCrLfLineEnds(c.in), c.out) << c.in;
}
