/*
 * Checks two regular expression classes over GBK text with fixed patterns, subjects and expected
 * results. RegexSearch takes pattern and subject in one Search call, and its readers and Replace
 * then work from the stored outcome. RegexPattern splits this into Compile, then Test or Execute,
 * with the match readers answering from the last Execute. In both, matches and groups are numbered
 * from 1, and a number outside the list gives an empty text, or -1 for a position or length. The
 * last test runs both classes on several threads and compares the results with a single-threaded
 * run.
 */
#include "GbkLiteral.h"
#include "RegexPattern.h"
#include "RegexSearch.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Walks the matches from 1 up to and including MatchCount, so a search that found nothing gives an
// empty vector that can be compared directly.
std::vector<Text> AllMatches(const RegexSearch& search) {
    std::vector<Text> out;
    for (int i = 1; i <= search.MatchCount(); ++i) out.push_back(search.Match(i));
    return out;
}

using Texts = std::vector<Text>;

// --- RegexSearch ---

TEST(RegexSearchTest, OptionalGroupThatTookNoPartIsEmpty) {
    RegexSearch search;
    ASSERT_TRUE(search.Search("a(b)?c", "ac abc"));
    ASSERT_EQ(search.MatchCount(), 2);
    EXPECT_EQ(search.Match(1), "ac");
    // The first match is "ac", where (b)? was skipped. The group still counts in SubMatchCount and
    // reads as empty.
    EXPECT_EQ(search.SubMatch(1, 1), "");
    EXPECT_EQ(search.Match(2), "abc");
    EXPECT_EQ(search.SubMatch(2, 1), "b");
    EXPECT_EQ(search.SubMatchCount(), 1);
    EXPECT_EQ(search.GetPattern(), "a(b)?c");
}

TEST(RegexSearchTest, WithoutGlobalOnlyTheFirstMatch) {
    RegexSearch search;
    // The flags after the subject are case sensitive, multiline and global, with defaults false,
    // true and true. Turning the last one off stops the search after "ac".
    ASSERT_TRUE(search.Search("a(b)?c", "ac abc", false, true, false));
    ASSERT_EQ(search.MatchCount(), 1);
    EXPECT_EQ(search.Match(1), "ac");
}

TEST(RegexSearchTest, InvalidPatternFailsAndReadersAnswerEmpty) {
    RegexSearch search;
    ASSERT_TRUE(search.Search("a", "a"));
    // The successful search before this leaves one match behind, so the zero count below shows
    // that a failed Search drops the earlier results. The subject equals the pattern, so treating
    // a bad pattern as plain text would be noticed too.
    EXPECT_FALSE(search.Search("a[b", "a[b"));
    EXPECT_EQ(search.MatchCount(), 0);
    EXPECT_EQ(search.Match(1), "");
    EXPECT_EQ(search.SubMatch(1, 1), "");
    EXPECT_EQ(search.SubMatchCount(), 0);
    EXPECT_FALSE(search.Search("(ab", "ab"));
    EXPECT_FALSE(search.Search("\\", "ab"));
    // Replace leaves the subject alone rather than losing it.
    EXPECT_EQ(search.Replace("x"), "ab");
}

TEST(RegexSearchTest, ReadersBeforeAnySearch) {
    const RegexSearch search;
    EXPECT_EQ(search.MatchCount(), 0);
    EXPECT_EQ(search.Match(1), "");
    EXPECT_EQ(search.SubMatch(1, 1), "");
    EXPECT_EQ(search.SubMatchCount(), 0);
    EXPECT_EQ(search.GetPattern(), "");
    EXPECT_EQ(search.Replace("x"), "");
}

TEST(RegexSearchTest, IndexesOutsideTheListAreEmpty) {
    RegexSearch search;
    ASSERT_TRUE(search.Search("(a)", "a"));
    EXPECT_EQ(search.Match(0), "");
    EXPECT_EQ(search.Match(2), "");
    // Group 0 is not a way to ask for the whole match; it is out of range like group 2 of this
    // one-group pattern.
    EXPECT_EQ(search.SubMatch(1, 0), "");
    EXPECT_EQ(search.SubMatch(1, 2), "");
    EXPECT_EQ(search.SubMatch(-1, 1), "");
}

TEST(RegexSearchTest, NoMatchIsAnEmptyListNotAFailure) {
    RegexSearch search;
    // The return value says whether the search ran to its end, not whether it found something.
    // Callers need MatchCount to tell the two apart.
    EXPECT_TRUE(search.Search("z", "abc"));
    EXPECT_EQ(search.MatchCount(), 0);
    EXPECT_EQ(search.Replace("x"), "abc");
}

TEST(RegexSearchTest, QuoteMarkPlaceholder) {
    const Text pattern = GBK("#引号(.*?)#引号");
    RegexSearch search;
    // The sixth argument turns each placeholder in the pattern into a quote mark before matching,
    // and GetPattern returns the pattern after that change.
    ASSERT_TRUE(search.Search(pattern, "say \"hi\" and \"yo\"", false, true, true, true));
    ASSERT_EQ(search.MatchCount(), 2);
    EXPECT_EQ(search.SubMatch(1, 1), "hi");
    EXPECT_EQ(search.SubMatch(2, 1), "yo");
    EXPECT_EQ(search.GetPattern(), "\"(.*?)\"");

    const Text subject = "say \"hi\" " + GBK("#引号") + "x" + GBK("#引号");
    // Without the sixth argument the placeholder is ordinary text. The quoted "hi" is passed over
    // and the x between two literal placeholders is found.
    ASSERT_TRUE(search.Search(pattern, subject));
    ASSERT_EQ(search.MatchCount(), 1);
    EXPECT_EQ(search.SubMatch(1, 1), "x");
}

TEST(RegexSearchTest, IgnoresCaseUnlessCaseSensitive) {
    RegexSearch search;
    ASSERT_TRUE(search.Search("ABC", "xabc"));
    EXPECT_EQ(search.MatchCount(), 1);
    ASSERT_TRUE(search.Search("ABC", "xabc", true));
    EXPECT_EQ(search.MatchCount(), 0);
    // Greek letters of GBK fold as well.
    ASSERT_TRUE(search.Search(GBK("Α"), GBK("α")));
    EXPECT_EQ(search.MatchCount(), 1);
}

TEST(RegexSearchTest, DotMatchesCarriageReturnButNotLineFeed) {
    RegexSearch search;
    ASSERT_TRUE(search.Search(".+", "a\rb\nc"));
    EXPECT_EQ(AllMatches(search), (Texts{"a\rb", "c"}));
}

// One row of the table below: a pattern, its subject, and the whole matches expected in order
// under the default flags.
struct PatternCase {
    const char* pattern;
    Text subject;
    Texts matches;
};

TEST(RegexSearchTest, EngineContract) {
    // Rows worth tracing: "x*" on "ab" matches emptily at 0, 1 and 2, so the end of the subject
    // counts and an empty match still moves on. "a*" on "baa" gives an empty match, "aa", then an
    // empty one at the end. In "(a)|\1b" the group took no part, so \1 matches nothing and "b" is
    // found. \w excludes Chinese characters, hence the word boundary between 中 and cd. "[^]" takes
    // one character of any kind.
    const PatternCase cases[] = {
        {"[^\\r\\n\\s]+",
         "a b\r\nc\td\x0B"
         "e\x0C"
         "f",
         {"a", "b", "c", "d", "e", "f"}},
        {"\\w+", GBK("ab中文c_9"), {"ab", "c_9"}},
        {"\\bcd", GBK("中cd xcd"), {"cd"}},
        {"[\\u4e00-\\u9fa5]", GBK("a中b文★"), {GBK("中"), GBK("文")}},
        {"[-a]+", "x-a-y", {"-a-"}},
        {"[^http:](//.*)", "x = 1; // note\r\nhttp://a", {" // note\r"}},
        {"\\((.+),(.+)\\)", "f(a,b)", {"(a,b)"}},
        {"a.*?c", "abcabc", {"abc", "abc"}},
        {"a+?", "aaa", {"a", "a", "a"}},
        {"cat|dog", "dog cat", {"dog", "cat"}},
        {GBK("★(.*)").c_str(), GBK("zhong★中\r\n"), {GBK("★中\r")}},
        {"x*", "ab", {"", "", ""}},
        {"a*", "baa", {"", "aa", ""}},
        {"\\u0041", "A", {"A"}},
        {"(a)|\\1b", "b", {"b"}},
        {"[^]", "ab", {"a", "b"}},
    };
    for (const auto& c : cases) {
        RegexSearch search;
        ASSERT_TRUE(search.Search(c.pattern, c.subject)) << c.pattern;
        EXPECT_EQ(AllMatches(search), c.matches) << c.pattern;
    }
}

TEST(RegexSearchTest, MetaCharsetGroup) {
    RegexSearch search;
    // The optional [^\w]? stands for a quote mark before the value. Here it matches nothing and
    // the group starts at g; in the second subject it consumes the quote, so the group holds UTF-8
    // alone. The upper-case META is found because case is ignored by default.
    ASSERT_TRUE(
        search.Search("<meta.+?charset=[^\\w]?([-\\w]+)",
                      "<head><META http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"));
    EXPECT_EQ(search.SubMatch(1, 1), "gb2312");
    ASSERT_TRUE(search.Search("<meta.+?charset=[^\\w]?([-\\w]+)", "<meta charset=\"UTF-8\">"));
    EXPECT_EQ(search.SubMatch(1, 1), "UTF-8");
}

TEST(RegexSearchTest, MultilineAnchors) {
    RegexSearch search;
    ASSERT_TRUE(search.Search("^b$", "a\nb\nc"));
    EXPECT_EQ(search.MatchCount(), 1);
    // With multiline off, ^ and $ hold just at the two ends of the subject, so the middle line "b"
    // no longer qualifies.
    ASSERT_TRUE(search.Search("^b$", "a\nb\nc", false, false));
    EXPECT_EQ(search.MatchCount(), 0);
    // Without Multiline "$" is the very end, not before a last LF.
    ASSERT_TRUE(search.Search("a$", "a\n", false, false));
    EXPECT_EQ(search.MatchCount(), 0);
    ASSERT_TRUE(search.Search("a$", "a\n"));
    EXPECT_EQ(search.MatchCount(), 1);
}

TEST(RegexSearchTest, ReplaceWithGroups) {
    RegexSearch search;
    ASSERT_TRUE(search.Search("(\\w+)@(\\w+)", "a@b, c@d"));
    EXPECT_EQ(search.Replace("$2@$1"), "b@a, d@c");
    // The default replacement is empty, which deletes the matches and leaves the ", " between
    // them.
    EXPECT_EQ(search.Replace(), ", ");
    // $& inserts the whole match and $$ a single dollar sign. $3 stays as written because the
    // pattern has two groups.
    EXPECT_EQ(search.Replace("[$&|$$|$3]"), "[a@b|$|$3], [c@d|$|$3]");
    ASSERT_TRUE(search.Search("(\\w+)@(\\w+)", "a@b, c@d", false, true, false));
    // Replace follows the matches that were stored, so after a non-global search "c@d" remains
    // unchanged.
    EXPECT_EQ(search.Replace("$2"), "b, c@d");
    ASSERT_TRUE(search.Search("a(x)?", "ab"));
    EXPECT_EQ(search.Replace("<$1>"), "<>b");
    ASSERT_TRUE(search.Search("x*", "ab"));
    // The three empty matches at 0, 1 and 2 each receive a dash, and the characters between them
    // are kept.
    EXPECT_EQ(search.Replace("-"), "-a-b-");
    ASSERT_TRUE(search.Search(GBK("中(.)"), GBK("一中文二")));
    EXPECT_EQ(search.Replace(GBK("[$1]")), GBK("一[文]二"));
}

TEST(RegexSearchTest, CopySharesResultsAndStaysIndependent) {
    RegexSearch search;
    ASSERT_TRUE(search.Search("b", "abc"));
    RegexSearch copy(search);
    // Searching again with the original must not reach the copy, which keeps its own subject as
    // well as its matches: Replace on it still yields "aBc".
    ASSERT_TRUE(search.Search("z+", "zz"));
    EXPECT_EQ(copy.Match(1), "b");
    EXPECT_EQ(copy.Replace("B"), "aBc");
    EXPECT_EQ(search.Match(1), "zz");
}

TEST(RegexSearchTest, InvalidGbkSubjectDoesNotStopTheSearch) {
    RegexSearch search;
    // 0xFF is not a GBK lead byte, and 0x81 is one with no second byte after it. Neither may
    // swallow a neighbouring b. The text is joined from two literals because a hex escape would
    // otherwise take the following b as another digit.
    ASSERT_TRUE(search.Search("b", Text("b\xFF") + "b\x81"));
    EXPECT_EQ(search.MatchCount(), 2);
}

// --- long subjects and bad patterns ---

TEST(RegexSearchTest, LongSubjectBeyondTheJitStackStillMatches) {
    // A group repeated 600,000 times needs more than the JIT stack; the
    // search must finish in the interpreter instead of reporting no match.
    Text subject;
    for (int i = 0; i < 300000; ++i) subject += "ab";
    subject += "c";
    RegexSearch search;
    ASSERT_TRUE(search.Search("(a|b)*c", subject));
    ASSERT_EQ(search.MatchCount(), 1);
    EXPECT_EQ(search.Match(1).size(), subject.size());
    // A repeated group keeps its last round, which is the b just before the c.
    EXPECT_EQ(search.SubMatch(1, 1), "b");
}

// A pattern whose backtracking explodes stops at the engine's limit and is
// reported as too costly, not as "no match"; a later search is not affected.
TEST(RegexSearchTest, CatastrophicBacktrackingIsReportedAsTooCostly) {
    RegexSearch search;
    // Forty a's can be divided among the nested repeats in 2^39 ways, and all fail at the b.
    // Search also returns false for an invalid pattern, so TooCostly tells the cases apart.
    EXPECT_FALSE(search.Search("(a+)+c", Text(40, 'a') + "bc"));
    EXPECT_TRUE(search.TooCostly());
    EXPECT_EQ(search.MatchCount(), 0);
    // The matches before the limit stay.
    EXPECT_FALSE(search.Search("x|(a+)+c", "x" + Text(40, 'a') + "bc"));
    EXPECT_TRUE(search.TooCostly());
    EXPECT_EQ(search.MatchCount(), 1);
    EXPECT_TRUE(search.Search("(a+)+b", Text(40, 'a') + "bc"));
    EXPECT_FALSE(search.TooCostly());
    EXPECT_EQ(search.MatchCount(), 1);

    RegexPattern pattern;
    ASSERT_TRUE(pattern.Compile("(a+)+c"));
    EXPECT_FALSE(pattern.Test(Text(40, 'a') + "bc"));
    EXPECT_TRUE(pattern.TooCostly());
    EXPECT_EQ(pattern.Execute(Text(40, 'a') + "bc"), 0);
    EXPECT_TRUE(pattern.TooCostly());
    EXPECT_EQ(pattern.Execute("aac"), 1);
    EXPECT_FALSE(pattern.TooCostly());
    // An ordinary miss on a short subject also returns false, but leaves TooCostly unset.
    EXPECT_FALSE(pattern.Test("aab"));
    EXPECT_FALSE(pattern.TooCostly());
}

TEST(RegexSearchTest, HugeSubject) {
    Text subject;
    for (int i = 0; i < 100000; ++i) subject += GBK("中文 abc\r\n");
    RegexSearch search;
    ASSERT_TRUE(search.Search("[^\\r\\n\\s]+", subject));
    EXPECT_EQ(search.MatchCount(), 200000);
    // Each line yields two runs, the Chinese one first, so odd match numbers are 中文 and even ones
    // abc.
    EXPECT_EQ(search.Match(199999), GBK("中文"));
}

// --- RegexPattern ---

TEST(RegexPatternTest, ReadersBeforeCompileOrExecute) {
    RegexPattern pattern;
    EXPECT_EQ(pattern.Execute("a"), 0);
    EXPECT_FALSE(pattern.Test("a"));
    EXPECT_EQ(pattern.GetPattern(), "");
    ASSERT_TRUE(pattern.Compile("a"));
    // A compiled pattern has no matches until Execute has run.
    EXPECT_EQ(pattern.Match(1), "");
    EXPECT_EQ(pattern.SubMatch(1, 1), "");
    EXPECT_EQ(pattern.MatchIndex(1), -1);
    EXPECT_EQ(pattern.MatchLength(1), -1);
}

TEST(RegexPatternTest, DefaultsAreCaseSensitiveFirstMatchOnly) {
    RegexPattern pattern;
    ASSERT_TRUE(pattern.Compile("A"));
    EXPECT_EQ(pattern.GetPattern(), "A");
    EXPECT_FALSE(pattern.Test("aa"));
    EXPECT_EQ(pattern.Execute("aAA"), 1);
    // Match numbers start at 1 but positions start at 0: the first A of "aAA" is at 1.
    EXPECT_EQ(pattern.MatchIndex(1), 1);
    // The second argument ignores case and the fourth asks for all matches, the reverse of the
    // first flag of Search.
    ASSERT_TRUE(pattern.Compile("A", true, false, true));
    EXPECT_TRUE(pattern.Test("aa"));
    EXPECT_EQ(pattern.Execute("aAA"), 3);
}

TEST(RegexPatternTest, InvalidPattern) {
    RegexPattern pattern;
    EXPECT_FALSE(pattern.Compile("[a"));
    // The rejected pattern text is still kept for reading, though Test and Execute find nothing
    // with it.
    EXPECT_EQ(pattern.GetPattern(), "[a");
    EXPECT_FALSE(pattern.Test("[a"));
    EXPECT_EQ(pattern.Execute("[a"), 0);
    EXPECT_EQ(pattern.Match(1), "");
    EXPECT_EQ(pattern.MatchIndex(1), -1);
}

TEST(RegexPatternTest, IndexAndLengthCountCharacters) {
    RegexPattern pattern;
    ASSERT_TRUE(pattern.Compile("[\\u4e00-\\u9fa5]+", false, false, true));
    ASSERT_EQ(pattern.Execute(GBK("ab中文c测")), 2);
    EXPECT_EQ(pattern.MatchIndex(1), 2);
    EXPECT_EQ(pattern.MatchLength(1), 2);
    EXPECT_EQ(pattern.Match(1), GBK("中文"));
    // Counted in characters, 测 follows a, b, 中, 文 and c, giving 5. A byte count would give 7,
    // since a Chinese character takes two bytes in GBK.
    EXPECT_EQ(pattern.MatchIndex(2), 5);
    EXPECT_EQ(pattern.MatchLength(2), 1);
    EXPECT_EQ(pattern.MatchIndex(3), -1);
    EXPECT_EQ(pattern.MatchLength(0), -1);
}

TEST(RegexPatternTest, CompileKeepsOldMatchesUntilExecute) {
    RegexPattern pattern;
    ASSERT_TRUE(pattern.Compile("b"));
    ASSERT_EQ(pattern.Execute("abc"), 1);
    ASSERT_TRUE(pattern.Compile("c"));
    EXPECT_EQ(pattern.Match(1), "b");
    EXPECT_EQ(pattern.Execute("abc"), 1);
    EXPECT_EQ(pattern.Match(1), "c");
}

TEST(RegexPatternTest, CompletionIndexKeepsTrailingCarriageReturn) {
    const Text index = GBK("zhongwen★中文\r\nzhongguo★中国\r\nwenben★文本\r\nazhong★阿\r\n");
    RegexPattern pattern;
    ASSERT_TRUE(pattern.Compile(GBK("\\bzhong.*★(.*)\\s"), true, false, true));
    // The dot accepts the carriage return but not the line feed, so the greedy group keeps the
    // former and \s takes the latter. The azhong line is left out because no word boundary
    // precedes its zhong.
    ASSERT_EQ(pattern.Execute(index), 2);
    EXPECT_EQ(pattern.SubMatch(1, 1), GBK("中文") + "\r");
    EXPECT_EQ(pattern.SubMatch(2, 1), GBK("中国") + "\r");
    EXPECT_EQ(pattern.Match(1), GBK("zhongwen★中文\r\n"));
    EXPECT_EQ(pattern.MatchIndex(1), 0);
    // Eight letters, the star, two Chinese characters and the two line-end characters make 13,
    // which is also where the second match starts.
    EXPECT_EQ(pattern.MatchLength(1), 13);
    EXPECT_EQ(pattern.MatchIndex(2), 13);

    ASSERT_TRUE(pattern.Compile(GBK("\\bWEN.*★(.*)\\s"), true, false, true));
    ASSERT_EQ(pattern.Execute(index), 1);
    EXPECT_EQ(pattern.SubMatch(1, 1), GBK("文本") + "\r");
}

// --- threads ---

TEST(RegexThreadTest, SearchesOnSeveralThreadsAgreeWithOneThread) {
    Text subject;
    for (int i = 0; i < 2000; ++i)
        subject += GBK("zhongwen★中文\r\n") + "a@b, c(d,e) " + std::to_string(i) + "\r\n";
    const char* patterns[] = {"[^\\r\\n\\s]+", "\\((.+),(.+)\\)", "(\\w+)@(\\w+)", "[\\u4e00-\\u9fa5]"};
    // Builds its own search and pattern objects on every pass, so threads share just the subject
    // and pattern list, which are read and not changed.
    auto run = [&](std::vector<Text>& out) {
        for (const char* p : patterns) {
            RegexSearch search;
            search.Search(p, subject);
            out.push_back(std::to_string(search.MatchCount()));
            out.push_back(search.Match(search.MatchCount()));
            out.push_back(search.SubMatch(1, 2));
            out.push_back(search.Replace("$1"));
            RegexPattern pattern;
            pattern.Compile(GBK("\\bzhong.*★(.*)\\s"), true, false, true);
            out.push_back(std::to_string(pattern.Execute(subject)));
            // Execute returns the match count, so this records the position of the last match.
            out.push_back(std::to_string(pattern.MatchIndex(pattern.Execute(subject))));
        }
    };
    std::vector<Text> expected;
    run(expected);
    // Sized before any thread starts, so the references the threads hold stay valid, and each
    // thread writes to its own element.
    std::vector<std::vector<Text>> results(8);
    std::vector<std::thread> threads;
    for (auto& r : results) {
        threads.emplace_back([&run, &r] {
            for (int k = 0; k < 5; ++k) {
                std::vector<Text> one;
                run(one);
                // The first round is stored and later rounds are compared with it. A mismatch
                // replaces the result with one marker text, which cannot equal the expected list.
                if (k == 0)
                    r = one;
                else if (one != r)
                    r.assign(1, "differs");
            }
        });
    }
    // Joining first makes the results complete before the main thread reads them.
    for (auto& t : threads) t.join();
    for (const auto& r : results) EXPECT_EQ(r, expected);
}

}  // namespace
