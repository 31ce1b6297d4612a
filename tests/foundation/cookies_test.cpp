// MergeCookies, the cookie-name routines, DedupDelimitedText and FindTextInArray.
#include "Cookies.h"
#include "RtNetwork.h"

#include "FakeInterfaces.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// One call of MergeCookies: the two inputs and what must hold afterwards. The routine returns the
// merged list and also stores it in its first argument, so merged checks both. The second argument
// can change too: "x=1; y=2" comes back as "x=1;y=2".
struct MergeCase {
    const char* name;
    Text cookieText;
    Text received;
    Text merged;
    Text receivedAfter;
};

// googletest finds this by argument-dependent lookup and shows the case name in a failure instead
// of the bytes of the struct.
void PrintTo(const MergeCase& c, std::ostream* os) {
    *os << c.name;
}

class MergeCookiesTest : public testing::TestWithParam<MergeCase> {};

TEST_P(MergeCookiesTest, Merges) {
    const MergeCase& c = GetParam();
    // Copies, because the parameter is const and MergeCookies writes to its arguments.
    Text cookieText = c.cookieText;
    Text received = c.received;
    EXPECT_EQ(MergeCookies(cookieText, received), c.merged);
    EXPECT_EQ(cookieText, c.merged);
    EXPECT_EQ(received, c.receivedAfter);
}

// Received entries come first, then the old ones whose names were not received: "a=1; b=2" with
// "b=3" gives "b=3; a=1". A received "b=deleted" still removes the old b, but is itself left out
// of the result. The names returned by the lambda must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, MergeCookiesTest,
    testing::Values(MergeCase{"ReceivedReplacesOld", "a=1; b=2", "b=3", "b=3; a=1", "b=3"},
                    MergeCase{"DeletedHidesOldAndIsDropped", "a=1; b=2", "b=deleted", "a=1", "b=deleted"},
                    MergeCase{"EmptyOld", "", "x=1; y=2", "x=1; y=2", "x=1;y=2"},
                    MergeCase{"EmptyReceived", "a=1", "", "a=1", ""}, MergeCase{"BothEmpty", "", "", "", ""},
                    MergeCase{"RepeatedItemRemoved", "", "a=1;a=1", "a=1", "a=1;a=1"},
                    MergeCase{"SameNameDifferentValuesKept", "", "a=1;a=2", "a=1; a=2", "a=1;a=2"},
                    MergeCase{"BlanksInsideValuesRemoved", "a=x y", "", "a=xy", ""},
                    MergeCase{"BareNameReplacedByBareName", "flag; a=1", "flag", "flag; a=1", "flag"},
                    MergeCase{"BareNameReplacedByValue", "flag; a=1", "flag=1", "flag=1; a=1", "flag=1"},
                    MergeCase{"OldOrderKeptBehindReceived", "c=1; a=1; b=1", "a=2", "a=2; c=1; b=1", "a=2"},
                    MergeCase{"DeletedNeedsExactSuffix", "", "a=Deleted", "a=Deleted", "a=Deleted"},
                    MergeCase{"TrailingSeparator", "a=1;", "b=2;", "b=2; a=1", "b=2;"}),
    [](const testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

// " a =1=2" is cut at the first equals sign to " a " and then trimmed. Text without an equals sign
// is all name.
TEST(CookieName, TakesTextBeforeFirstEquals) {
    EXPECT_EQ(CookieName(" a =1=2"), "a");
    EXPECT_EQ(CookieName("flag"), "flag");
    EXPECT_EQ(CookieName(" flag "), "flag");
    EXPECT_EQ(CookieName("=x"), "");
    EXPECT_EQ(CookieName(""), "");
}

// Blanks around the name in an entry are ignored, its case is not. The argument is a bare name, so
// "a=1" finds nothing.
TEST(HasCookieName, ComparesNamesExactly) {
    const TextArray entries{"a=1", " B =2", "flag"};
    EXPECT_TRUE(HasCookieName(entries, "a"));
    EXPECT_TRUE(HasCookieName(entries, "B"));
    EXPECT_TRUE(HasCookieName(entries, "flag"));
    EXPECT_FALSE(HasCookieName(entries, "b"));
    EXPECT_FALSE(HasCookieName(entries, "a=1"));
    EXPECT_FALSE(HasCookieName({}, ""));
}

// Whole items are compared, not cookie names, so "a=1; a=2" keeps both.
TEST(DedupDelimitedText, KeepsFirstOccurrences) {
    EXPECT_EQ(DedupDelimitedText("", "; "), "");
    EXPECT_EQ(DedupDelimitedText("a; b; a; c; b", "; "), "a; b; c");
    EXPECT_EQ(DedupDelimitedText("a,b,a", ","), "a,b");
    EXPECT_EQ(DedupDelimitedText("a=1; a=2", "; "), "a=1; a=2");
    EXPECT_EQ(DedupDelimitedText("x", "; "), "x");
}

// Positions count from 1 and a miss is -1, not 0. Empty text can be found like any other.
TEST(FindTextInArray, FirstExactMatchOneBased) {
    EXPECT_EQ(FindTextInArray({}, "x"), -1);
    EXPECT_EQ(FindTextInArray({"x", "y", "x"}, "x"), 1);
    EXPECT_EQ(FindTextInArray({"x", "y", "x"}, "y"), 2);
    EXPECT_EQ(FindTextInArray({"x"}, "X"), -1);
    EXPECT_EQ(FindTextInArray({"a", ""}, ""), 2);
}

// Compares two live answers, so it holds on machines with and without a network.
TEST(IsOnline, WithoutApplicationAsksTheInterfaces) {
    EXPECT_EQ(IsOnline(), RtAnyNetworkInterfaceUp());
}

// Loopback does not count, and another interface needs IFF_RUNNING as well as IFF_UP.
TEST(IsOnline, FollowsTheInterfacesTheSystemLists) {
    const struct {
        std::vector<FakeInterface> interfaces;
        bool online;
    } cases[] = {
        {{{"lo", IFF_UP | IFF_RUNNING | IFF_LOOPBACK}, {"eth0", IFF_UP | IFF_RUNNING}}, true},
        {{{"lo", IFF_UP | IFF_RUNNING | IFF_LOOPBACK}, {"eth0", IFF_UP}}, false},
        {{}, false},
    };
    for (const auto& c : cases) {
        SetFakeInterfaces(c.interfaces);
        EXPECT_EQ(IsOnline(), c.online) << c.interfaces.size() << " interfaces";
    }
    // The fake list is not tied to this scope and would otherwise stay for later tests.
    ClearFakeInterfaces();
}

}  // namespace
