// The XML reader: loading, path addressing and element texts.
#include "RtXml.h"

#include <gtest/gtest.h>

#include <string>

namespace {

Bytes B(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

TEST(RtXml, PathSegments) {
    std::vector<std::string_view> s;
    EXPECT_TRUE(RtXmlPathSegments("a/b/", s));
    EXPECT_EQ(s, (std::vector<std::string_view>{"a", "b"}));
    EXPECT_TRUE(RtXmlPathSegments("\x81/x", s));
    EXPECT_EQ(s, (std::vector<std::string_view>{"\x81/x"}));
    EXPECT_TRUE(RtXmlPathSegments("a/\xB0", s));
    EXPECT_EQ(s, (std::vector<std::string_view>{"a", "\xB0"}));
    for (const char* bad : {"", "/", "//", "a//b", "/a", "a//"}) {
        EXPECT_FALSE(RtXmlPathSegments(bad, s)) << bad;
    }
}

TEST(RtXml, SegmentPosition) {
    EXPECT_EQ(RtXmlSegmentPosition("name"), 0);
    EXPECT_EQ(RtXmlSegmentPosition("a@1"), 0);
    EXPECT_EQ(RtXmlSegmentPosition("@1"), 1);
    EXPECT_EQ(RtXmlSegmentPosition("@012"), 12);
    EXPECT_EQ(RtXmlSegmentPosition("@2147483647"), 2147483647);
    for (const char* bad : {"@", "@0", "@x", "@1a", "@-1", "@2147483648", "@99999999999999999999"}) {
        EXPECT_EQ(RtXmlSegmentPosition(bad), -1) << bad;
    }
}

TEST(RtXml, TextsKeepLineBreaksAndDecodeEntities) {
    RtXmlDocument doc;
    ASSERT_TRUE(
        RtXmlLoad(doc, B("<?xml version=\"1.0\" encoding=\"gb18030\"?>\r\n<r>\r\nx &amp;lt; y\r\n"
                         "\t<c>t1\r\n\t\t<d>a\r\n b</d>\r\n\t</c>\r\n\t<c>t2</c>\r\n\t<e/>\r\n</r>")));
    EXPECT_EQ(RtXmlRootName(doc), "r");
    EXPECT_EQ(RtXmlNodeText(doc, "r"), "\r\nx &lt; y");
    EXPECT_EQ(RtXmlNodeText(doc, "r/c"), "t1");
    EXPECT_EQ(RtXmlNodeText(doc, "r/c/d/"), "a\r\n b");
    EXPECT_EQ(RtXmlNodeText(doc, "r/@2"), "t2");
    EXPECT_EQ(RtXmlNodeText(doc, "r/e"), "");
    EXPECT_EQ(RtXmlNodeText(doc, "r/f"), "");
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
    ASSERT_TRUE(RtXmlLoad(doc, B("<r/>")));
    for (const std::string& bad : std::vector<std::string>{
             "", "<r>", "no xml", "<a></b>", std::string("\0<r/>", 5), "<?xml version=\"1.0\"?>"}) {
        EXPECT_FALSE(RtXmlLoad(doc, B(bad))) << bad;
        EXPECT_EQ(RtXmlRootName(doc), "");
    }
    // A zero byte ends the input.
    EXPECT_TRUE(RtXmlLoad(doc, B(std::string("<r/>\0garbage", 12))));
    EXPECT_EQ(RtXmlRootName(doc), "r");
}

}  // namespace
