// What the environment reads back from a packed library: the XML reader over
// the decrypted document gives the names, English names, comments and the
// description that were packed.
#include "GbkLiteral.h"
#include "LibraryKeys.h"
#include "PackedLibrary.h"
#include "RtCrypt.h"
#include "RtXml.h"

#include <gtest/gtest.h>

namespace {

// Decrypts and parses in one step. The load is checked with EXPECT because ASSERT returns without
// a value and so compiles only in a void function. A failed load is recorded, and the caller still
// gets the document, which is then empty.
RtXmlDocument LoadPacked(const Bytes& file) {
    RtXmlDocument doc;
    EXPECT_TRUE(RtXmlLoad(doc, RtCryptDecrypt(file, LibraryKey())));
    return doc;
}

TEST(LibraryReading, ReaderGivesBackWhatWasPacked) {
    const Text core = "\xBA\xCB\xD0\xC4\xD6\xA7\xB3\xD6\xBF\xE2";  // the core library's name
    // Fields are name, format, English name, comment and category. No command names category E, so
    // it is packed without children.
    const CommandList commands = {
        {"a", "a()", "fa", "line 1\r\n\r\nline 3 & <x>", "T"},
        {"b", "b()", "", "", "T"},
        {"\xC3\xFC\xC1\xEE", "c()", "f'c\"", "\xD7\xA2\xCA\xCD", "N"},
    };
    RtXmlDocument doc = LoadPacked(PackLibrary(core, "Copyright\r\n2024", {"T", "N", "E"}, commands));

    EXPECT_EQ(RtXmlRootName(doc), core);
    EXPECT_EQ(RtXmlNodeName(doc), core);
    TextArray names;
    EXPECT_EQ(RtXmlChildNames(doc, core, names), 3);
    EXPECT_EQ(names, (TextArray{"T", "N", "E"}));
    // The array still holds the three categories here, so the exact comparison below also shows
    // that each call replaces its content. A trailing slash on the path is accepted.
    EXPECT_EQ(RtXmlChildNames(doc, core + "/T/", names), 2);
    EXPECT_EQ(names, (TextArray{"a", "b"}));
    EXPECT_EQ(RtXmlChildNames(doc, core + "/E/", names), 0);

    EXPECT_EQ(RtXmlNodeText(doc, core + "/T/a/"), "fa");
    EXPECT_EQ(RtXmlNodeText(doc, core + "/T/a/F1/"), "line 1\r\n\r\nline 3 & <x>");
    EXPECT_EQ(RtXmlNodeText(doc, core + "/T/b"), "");
    EXPECT_EQ(RtXmlNodeText(doc, core + "/T/b/F1"), "");
    EXPECT_EQ(RtXmlNodeText(doc, core + "/N/\xC3\xFC\xC1\xEE"), "f'c\"");
    EXPECT_EQ(RtXmlNodeText(doc, core + "/N/\xC3\xFC\xC1\xEE/F1"), "\xD7\xA2\xCA\xCD");
    // The category holds just the line end and tabs that lead to its first child, and the reader
    // leaves that run out. The root's raw text is CR LF, the description, then CR LF and a tab:
    // the last run goes, while the CR LF after the start tag stays in the result.
    EXPECT_EQ(RtXmlNodeText(doc, core + "/T"), "");
    EXPECT_EQ(RtXmlNodeText(doc, "@1"), "\r\nCopyright\r\n2024");
    // Positions count child elements from one and skip text: the root, its second category N, that
    // category's first command, and its first child F1, which holds the comment.
    EXPECT_EQ(RtXmlNodeText(doc, "@1/@2/@1/@1"), "\xD7\xA2\xCA\xCD");

    // Starts non-empty so that a failed lookup must clear the text, not just return false.
    Text text = "stale";
    EXPECT_FALSE(RtXmlNodeText(doc, core + "/X", text));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(RtXmlNodeText(doc, core + "/T/a", text));
    EXPECT_EQ(text, "fa");
}

// The example document of the format description, written out by hand: the
// reader takes its declaration and gives its content; the writer lays out the
// same bytes.
TEST(LibraryReading, HandWrittenDocumentIsRead) {
    const Text library = GBK("示例"), category = GBK("文本"), command = GBK("取长度"), empty = GBK("空");
    const Text document = "<?xml version=\"1.0\" encoding=\"gb18030\"?>\r\n<" + library + ">\r\nv1\r\n\t<" +
                          category + ">\r\n\t\t<" + command + ">strlen\r\n\t\t\t<F1>a\r\nb</F1>\r\n\t\t</" +
                          command + ">\r\n\t</" + category + ">\r\n\t<" + empty + "/>\r\n</" + library + ">";
    RtXmlDocument doc;
    ASSERT_TRUE(RtXmlLoad(doc, Bytes(document.begin(), document.end())));
    EXPECT_EQ(RtXmlRootName(doc), library);
    EXPECT_EQ(RtXmlNodeText(doc, "@1"), "\r\nv1");
    TextArray names;
    EXPECT_EQ(RtXmlChildNames(doc, library, names), 2);
    EXPECT_EQ(names, (TextArray{category, empty}));
    EXPECT_EQ(RtXmlNodeText(doc, library + "/" + category + "/" + command), "strlen");
    EXPECT_EQ(RtXmlNodeText(doc, library + "/" + category + "/" + command + "/F1"), "a\r\nb");

    // The format text, here the command followed by (), has no place in the document, so the
    // hand-written bytes match without it.
    const Bytes laidOut = LayOutLibrary(library, "v1", {category, empty},
                                        {{command, command + "()", "strlen", "a\r\nb", category}});
    EXPECT_EQ(Text(laidOut.begin(), laidOut.end()), document);
}

TEST(LibraryReading, DescriptionWithoutCategoriesAndEmptyDescription) {
    RtXmlDocument doc = LoadPacked(PackLibrary("L", "only text", {}, {}));
    EXPECT_EQ(RtXmlNodeText(doc, "@1"), "\r\nonly text");
    doc = LoadPacked(PackLibrary("L", "", {"C"}, {}));
    // With a category present the raw text is CR LF, the empty description, then CR LF and a tab
    // before the child. Dropping that last run leaves one CR LF.
    EXPECT_EQ(RtXmlNodeText(doc, "L"), "\r\n");
}

TEST(LibraryReading, EnglishNameLineFollowsTheStartTag) {
    // The line-oriented reader takes the text after "<name>" up to CR LF.
    const Bytes plain =
        RtCryptDecrypt(PackLibrary("L", "d", {"C"}, {{"cmd", "", "str_&amp", "c", "C"}}), LibraryKey());
    const std::string text(plain.begin(), plain.end());
    // The ampersand is escaped without regard to what follows it, so a name that already looks
    // like an entity gains a second "amp" and reads back unchanged.
    EXPECT_NE(text.find("<cmd>str_&amp;amp\r\n\t\t\t<F1>"), std::string::npos);
}

TEST(LibraryReading, DoubleByteNamesWithAnyTrailByteAreRead) {
    // GBK trail bytes run from 0x40: many characters end in "@", "[", "\\",
    // "]", "^", "`", "{", "|", "}" or "~" (0xDF 0x40 is a common one), and a
    // few in 0x7F or 0xFF. Each must stay part of its name.
    const char* trails[] = {"\x40", "\x5B", "\x5C", "\x5D", "\x5E", "\x60", "\x7B",
                            "\x7C", "\x7D", "\x7E", "\x7F", "\xFF", "\xA1", "\x41"};
    for (const char* trail : trails) {
        const Text ch = "\xDF" + std::string(trail);
        SCOPED_TRACE(testing::PrintToString(ch));
        // The character ends the library name, starts the category and is doubled at the end of
        // the command, so its trail byte stands right beside real delimiters such as the closing
        // bracket and the path slash.
        const Text library = "L" + ch;
        const Text category = ch + "c";
        const Text command = "x" + ch + ch;
        const CommandList commands = {{command, "", "e" + ch, ch + "\r\n", category}};
        RtXmlDocument doc = LoadPacked(PackLibrary(library, "d" + ch, {category}, commands));
        EXPECT_EQ(RtXmlRootName(doc), library);
        TextArray names;
        EXPECT_EQ(RtXmlChildNames(doc, library, names), 1);
        EXPECT_EQ(names, TextArray{category});
        EXPECT_EQ(RtXmlChildNames(doc, "@1/" + category, names), 1);
        EXPECT_EQ(names, TextArray{command});
        EXPECT_EQ(RtXmlNodeText(doc, "@1"), "\r\nd" + ch);
        EXPECT_EQ(RtXmlNodeText(doc, library + "/" + category + "/" + command), "e" + ch);
        EXPECT_EQ(RtXmlNodeText(doc, library + "/@1/@1/F1"), ch + "\r\n");
    }
}

TEST(LibraryReading, WhatDoesNotParseLeavesNoDocument) {
    RtXmlDocument doc = LoadPacked(PackLibrary("L", "d", {"C"}, {}));
    ASSERT_EQ(RtXmlRootName(doc), "L");
    // The slash lands inside a tag name, which is not well-formed XML. The packer writes it all
    // the same, and the failed load must also discard the document that was loaded before.
    EXPECT_FALSE(RtXmlLoad(doc, RtCryptDecrypt(PackLibrary("L", "d", {"a/b"}, {}), LibraryKey())));
    EXPECT_EQ(RtXmlRootName(doc), "");
    EXPECT_EQ(RtXmlNodeText(doc, "@1"), "");
    TextArray names{"x"};
    EXPECT_EQ(RtXmlChildNames(doc, "L", names), 0);
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(RtXmlLoad(doc, {}));
    RtXmlFree(doc);
    EXPECT_EQ(RtXmlRootName(doc), "");
}

}  // namespace
