// The XML reader: loading, path addressing and element texts.
#include "RtXml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Copies by length and not up to a terminator, so a zero byte inside the string reaches the
// loader.
Bytes B(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

TEST(RtXml, PathSegments) {
    // The vector is reused between calls, so each exact comparison also proves that a call
    // replaces the earlier segments. The views point into string literals, which outlive them.
    std::vector<std::string_view> s;
    EXPECT_TRUE(RtXmlPathSegments("a/b/", s));
    EXPECT_EQ(s, (std::vector<std::string_view>{"a", "b"}));
    // A lead byte such as 0x81 takes the next byte with it, so this slash separates nothing and
    // all three bytes form one segment.
    EXPECT_TRUE(RtXmlPathSegments("\x81/x", s));
    EXPECT_EQ(s, (std::vector<std::string_view>{"\x81/x"}));
    EXPECT_TRUE(RtXmlPathSegments("a/\xB0", s));
    EXPECT_EQ(s, (std::vector<std::string_view>{"a", "\xB0"}));
    // One trailing slash is dropped, but an empty segment fails the whole path: "a//" still has
    // one after the last slash is gone.
    for (const char* bad : {"", "/", "//", "a//b", "/a", "a//"}) {
        EXPECT_FALSE(RtXmlPathSegments(bad, s)) << bad;
    }
}

TEST(RtXml, SegmentPosition) {
    // The result is 0 for a plain name, the 1-based position for "@n" and -1 for a malformed one.
    // An at sign counts only at the start.
    EXPECT_EQ(RtXmlSegmentPosition("name"), 0);
    EXPECT_EQ(RtXmlSegmentPosition("a@1"), 0);
    EXPECT_EQ(RtXmlSegmentPosition("@1"), 1);
    EXPECT_EQ(RtXmlSegmentPosition("@012"), 12);
    // The largest 32-bit int is still accepted; one more must give -1 and not wrap to a negative
    // or small position.
    EXPECT_EQ(RtXmlSegmentPosition("@2147483647"), 2147483647);
    for (const char* bad : {"@", "@0", "@x", "@1a", "@-1", "@2147483648", "@99999999999999999999"}) {
        EXPECT_EQ(RtXmlSegmentPosition(bad), -1) << bad;
    }
}

TEST(RtXml, OnlyAnExactAt1FirstSegmentIsTheRoot) {
    EXPECT_EQ(RtXmlFirstSegmentPosition("r"), 0);
    EXPECT_EQ(RtXmlFirstSegmentPosition("@1"), 1);
    for (const char* bad : {"@", "@01", "@001", "@2", "@0", "@x", "@1 "}) {
        EXPECT_EQ(RtXmlFirstSegmentPosition(bad), -1) << bad;
    }
    RtXmlDocument doc;
    ASSERT_TRUE(RtXmlLoad(doc, B("<r>t<c>u</c></r>")));
    // Only the element's own text is returned; the "u" of its child stays out.
    EXPECT_EQ(RtXmlNodeText(doc, "@1"), "t");
    EXPECT_EQ(RtXmlNodeText(doc, "@1/@01"), "u");  // further segments count by value
    for (const char* path : {"@01", "@001", "@01/c", "@2", "@0/"}) {
        // The preset "x" shows that a failed lookup clears the output and doesn't leave the old
        // value.
        Text text = "x";
        EXPECT_FALSE(RtXmlNodeText(doc, path, text)) << path;
        EXPECT_EQ(text, "") << path;
    }
}

// Elements with many children are looked up through an index: every name and
// position must select what a plain walk over the children selects, the first
// child of a name among repeats, with text and comments between the elements.
TEST(RtXml, LongChildListsSelectLikeAWalk) {
    // Some names hold bytes that look like syntax: the second byte of "\x81\x40" is an ASCII at
    // sign.
    const std::vector<std::string> names = {"a", "b", "\x81\x40", "\xB0\x7E", "\x81\xFF", "\xB0\xA1", "c-1"};
    for (int count : {1, 15, 16, 17, 40, 300}) {
        SCOPED_TRACE(count);
        std::string doc = "<r>";
        std::vector<std::string> childNames;
        for (int i = 0; i < count; ++i) {
            // Since 5 and 7 share no factor, each run of seven children uses every name once, and
            // i / 7 shifts the order by one per run: indexes 0, 5, 3 first, then 1, 6, 4.
            childNames.push_back(names[(i * 5 + i / 7) % names.size()]);
            doc += "\r\n\t<" + childNames.back() + ">" + std::to_string(i) + "</" + childNames.back() + ">";
            // Positions that counted comments or text as children would come out wrong here.
            if (i % 3 == 0) {
                doc += "<!-- c -->text";
            }
        }
        doc += "</r>";
        RtXmlDocument d;
        ASSERT_TRUE(RtXmlLoad(d, B(doc)));
        TextArray listed;
        EXPECT_EQ(RtXmlChildNames(d, "r", listed), count);
        EXPECT_EQ(listed, TextArray(childNames.begin(), childNames.end()));
        // Each lookup twice: the first may build the index, the second uses it.
        for (int round = 0; round < 2; ++round) {
            for (const std::string& name : names) {
                // Each child's text is its own index, so the distance to the first match is the
                // expected text. With one child only "a" exists and the other names must fail.
                const auto first = std::find(childNames.begin(), childNames.end(), name);
                const Text expected =
                    first == childNames.end() ? "" : std::to_string(first - childNames.begin());
                Text text;
                EXPECT_EQ(RtXmlNodeText(d, "r/" + name + "/", text), first != childNames.end()) << name;
                EXPECT_EQ(text, expected) << name;
            }
            // Positions start at 1 and texts at 0, so "@1" reads "0"; count + 1 lies past the end
            // and reads empty.
            for (int n = 1; n <= count + 1; ++n) {
                EXPECT_EQ(RtXmlNodeText(d, "r/@" + std::to_string(n)),
                          n <= count ? std::to_string(n - 1) : "");
            }
            EXPECT_EQ(RtXmlNodeText(d, "r/missing"), "");
        }
    }
}

TEST(RtXml, TextsKeepLineBreaksAndDecodeEntities) {
    RtXmlDocument doc;
    ASSERT_TRUE(
        RtXmlLoad(doc, B("<?xml version=\"1.0\" encoding=\"gb18030\"?>\r\n<r>\r\nx &amp;lt; y\r\n"
                         "\t<c>t1\r\n\t\t<d>a\r\n b</d>\r\n\t</c>\r\n\t<c>t2</c>\r\n\t<e/>\r\n</r>")));
    EXPECT_EQ(RtXmlRootName(doc), "r");
    // The leading line break stays while the white space before the first child goes. Entities are
    // decoded once: "&amp;lt;" becomes "&lt;" and not "<".
    EXPECT_EQ(RtXmlNodeText(doc, "r"), "\r\nx &lt; y");
    EXPECT_EQ(RtXmlNodeText(doc, "r/c"), "t1");
    EXPECT_EQ(RtXmlNodeText(doc, "r/c/d/"), "a\r\n b");
    // A position counts element children of any name, so this is the second "c", which the name
    // "c" alone can't reach.
    EXPECT_EQ(RtXmlNodeText(doc, "r/@2"), "t2");
    EXPECT_EQ(RtXmlNodeText(doc, "r/e"), "");
    EXPECT_EQ(RtXmlNodeText(doc, "r/f"), "");
    // An empty element, a missing child and a wrong root name all read as empty text in this form.
    EXPECT_EQ(RtXmlNodeText(doc, "q"), "");
    TextArray names;
    EXPECT_EQ(RtXmlChildNames(doc, "@1/", names), 3);
    EXPECT_EQ(names, (TextArray{"c", "c", "e"}));
}

TEST(RtXml, DoubleByteNamesAndTextsPassUnchanged) {
    RtXmlDocument doc;
    ASSERT_TRUE(RtXmlLoad(doc, B("<\xD6\xD0>\r\n\t<\xCE\xC4>\xB0\xA1</\xCE\xC4>\r\n</\xD6\xD0>")));
    EXPECT_EQ(RtXmlRootName(doc), "\xD6\xD0");
    EXPECT_EQ(RtXmlNodeText(doc, "\xD6\xD0/\xCE\xC4"), "\xB0\xA1");
}

TEST(RtXml, BrokenInputLeavesNoDocument) {
    RtXmlDocument doc;
    // A good document goes in first, so the first failed load has a root name to remove.
    ASSERT_TRUE(RtXmlLoad(doc, B("<r/>")));
    for (const std::string& bad : std::vector<std::string>{
             "", "<r>", "no xml", "<a></b>", std::string("\0<r/>", 5), "<?xml version=\"1.0\"?>"}) {
        EXPECT_FALSE(RtXmlLoad(doc, B(bad))) << bad;
        EXPECT_EQ(RtXmlRootName(doc), "");
    }
    // A zero byte ends the input.
    EXPECT_TRUE(RtXmlLoad(doc, B(std::string("<r/>\0garbage", 12))));
    // The length 12 covers four bytes of XML, the zero and seven more bytes. The root is complete
    // before the zero, so the load succeeds, even on an object whose last load failed.
    EXPECT_EQ(RtXmlRootName(doc), "r");
}

}  // namespace
