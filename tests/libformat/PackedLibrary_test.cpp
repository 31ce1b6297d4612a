// The packed library file: exact document bytes for every layout rule and
// addressing edge case, and the enciphered file around them.
#include "PackedLibrary.h"

#include "LibraryKeys.h"
#include "RtCrypt.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Has no line end of its own, which is why each expected text in the table starts with CR LF.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"gb18030\"?>";

std::string Str(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// Takes its arguments in the order name, English name, comment, category. The format is not asked
// for because no expected document contains one.
CommandEntry Cmd(Text name, Text english, Text comment, Text category) {
    return CommandEntry{std::move(name), "fmt(" + name + ")", std::move(english), std::move(comment),
                        std::move(category)};
}

struct Case {
    const char* what;
    // Becomes the root tag and also the first segment of every path used to fill the document.
    // "L/b" is written as a tag but resolves to nothing as a path, so description, categories and
    // commands are all lost and only the empty root remains. "@1" works because it addresses the
    // root by position.
    Text name;
    Text description;
    // Each entry becomes an element under the root, in this order. Commands are then attached by
    // path, not to the entry itself: with {"A", "@1"}, a command of category "@1" goes to the
    // first child, A. An empty category name makes the path "Lib/", so the command lands directly
    // under the root, and its comment path "Lib//x" is refused because of the empty segment.
    TextArray categories;
    // The list is gone through once for each category, and a path takes the first element of that
    // name. With two categories C and one command x, both passes add an x to the first C and both
    // comments go to the first x, so the second x has no F1 and the second C stays empty. A
    // command name with a slash is added, but its comment path does not resolve.
    CommandList commands;
    std::string expected;  // after the declaration
};

// Bytes are taken in double-byte units before escaping or splitting. 0x81 is a lead byte, so the
// "<" after it is its trail byte and stays raw; 0x80 is not one, so the "<" after it is escaped.
// In the same way the slash in "\x81/" does not split a path.
const Case kCases[] = {
    {"no categories", "Lib", "Desc", {}, {}, "\r\n<Lib>\r\nDesc</Lib>"},
    {"no categories, empty description", "Lib", "", {}, {}, "\r\n<Lib>\r\n</Lib>"},
    {"empty description", "Lib", "", {"C"}, {}, "\r\n<Lib>\r\n\r\n\t<C/>\r\n</Lib>"},
    {"category without commands",
     "Lib",
     "D",
     {"A", "B"},
     {Cmd("x", "ex", "c", "B")},
     "\r\n<Lib>\r\nD\r\n\t<A/>\r\n\t<B>\r\n\t\t<x>ex\r\n\t\t\t<F1>c</F1>\r\n\t\t</x>\r\n\t</B>\r\n</Lib>"},
    {"multi-line comment and description",
     "Lib",
     "line1\r\nline2",
     {"C"},
     {Cmd("x", "ex", "a\r\n\r\nb\r\n", "C")},
     "\r\n<Lib>\r\nline1\r\nline2\r\n\t<C>\r\n\t\t<x>ex\r\n\t\t\t<F1>a\r\n\r\nb\r\n</F1>\r\n\t\t</x>\r\n\t</"
     "C>\r\n</Lib>"},
    {"empty comment",
     "Lib",
     "D",
     {"C"},
     {Cmd("x", "ex", "", "C")},
     "\r\n<Lib>\r\nD\r\n\t<C>\r\n\t\t<x>ex\r\n\t\t\t<F1/>\r\n\t\t</x>\r\n\t</C>\r\n</Lib>"},
    {"empty english name",
     "Lib",
     "D",
     {"C"},
     {Cmd("x", "", "c", "C")},
     "\r\n<Lib>\r\nD\r\n\t<C>\r\n\t\t<x>\r\n\t\t\t<F1>c</F1>\r\n\t\t</x>\r\n\t</C>\r\n</Lib>"},
    {"commands keep list order and unknown categories are dropped",
     "Lib",
     "D",
     {"C"},
     {Cmd("b", "B", "1", "C"), Cmd("z", "Z", "2", "nowhere"), Cmd("a", "A", "3", "C")},
     "\r\n<Lib>\r\nD\r\n\t<C>\r\n\t\t<b>B\r\n\t\t\t<F1>1</F1>\r\n\t\t</b>\r\n\t\t<a>A\r\n\t\t\t<F1>3</"
     "F1>\r\n\t\t</a>\r\n\t</C>\r\n</Lib>"},
    {"two categories of one name",
     "Lib",
     "D",
     {"C", "C"},
     {Cmd("x", "ex", "c", "C")},
     "\r\n<Lib>\r\nD\r\n\t<C>\r\n\t\t<x>ex\r\n\t\t\t<F1>c</F1>\r\n\t\t\t<F1>c</F1>\r\n\t\t</x>"
     "\r\n\t\t<x>ex</x>\r\n\t</C>\r\n\t<C/>\r\n</Lib>"},
    {"two commands of one name",
     "Lib",
     "D",
     {"C"},
     {Cmd("x", "e1", "c1", "C"), Cmd("x", "e2", "c2", "C")},
     "\r\n<Lib>\r\nD\r\n\t<C>\r\n\t\t<x>e1\r\n\t\t\t<F1>c1</F1>\r\n\t\t\t<F1>c2</F1>\r\n\t\t</x>"
     "\r\n\t\t<x>e2</x>\r\n\t</C>\r\n</Lib>"},
    {"category name with a slash",
     "Lib",
     "D",
     {"a/b"},
     {Cmd("x", "ex", "c", "a/b")},
     "\r\n<Lib>\r\nD\r\n\t<a/b/>\r\n</Lib>"},
    {"command name with a slash",
     "Lib",
     "D",
     {"C"},
     {Cmd("x/y", "ex", "c", "C")},
     "\r\n<Lib>\r\nD\r\n\t<C>\r\n\t\t<x/y>ex</x/y>\r\n\t</C>\r\n</Lib>"},
    {"category @n addresses the n-th category",
     "Lib",
     "D",
     {"A", "@1"},
     {Cmd("x", "ex", "c", "@1")},
     "\r\n<Lib>\r\nD\r\n\t<A>\r\n\t\t<x>ex\r\n\t\t\t<F1>c</F1>\r\n\t\t</x>\r\n\t</A>\r\n\t<@1/>\r\n</Lib>"},
    {"category @n addressing itself",
     "Lib",
     "D",
     {"A", "@2"},
     {Cmd("x", "ex", "c", "@2")},
     "\r\n<Lib>\r\nD\r\n\t<A/>\r\n\t<@2>\r\n\t\t<x>ex\r\n\t\t\t<F1>c</F1>\r\n\t\t</x>\r\n\t</@2>\r\n</Lib>"},
    {"other @ categories lose their commands",
     "Lib",
     "D",
     {"@x", "@0", "@5"},
     {Cmd("x", "ex", "c", "@x"), Cmd("y", "ey", "c", "@0"), Cmd("z", "ez", "c", "@5")},
     "\r\n<Lib>\r\nD\r\n\t<@x/>\r\n\t<@0/>\r\n\t<@5/>\r\n</Lib>"},
    {"empty category name",
     "Lib",
     "D",
     {"", "C"},
     {Cmd("x", "ex", "c", ""), Cmd("y", "ey", "d", "C")},
     "\r\n<Lib>\r\nD\r\n\t<x>ex</x>\r\n\t<C>\r\n\t\t<y>ey\r\n\t\t\t<F1>d</F1>\r\n\t\t</y>\r\n\t</C>\r\n</"
     "Lib>"},
    {"library name with a slash", "L/b", "D", {"C"}, {Cmd("x", "ex", "c", "C")}, "\r\n<L/b/>"},
    {"library name beginning with @", "@2", "D", {"C"}, {Cmd("x", "ex", "c", "C")}, "\r\n<@2/>"},
    {"library name @1", "@1", "D", {"C"}, {}, "\r\n<@1>\r\nD\r\n\t<C/>\r\n</@1>"},
    {"library name @01 is no @1", "@01", "D", {"C"}, {}, "\r\n<@01/>"},
    {"library name @001 is no @1", "@001", "D", {"C"}, {}, "\r\n<@001/>"},
    {"escaping in names and texts",
     "a&b",
     "<\"'>&",
     {"c<d"},
     {Cmd("x>y", "e&'", "\"q\"", "c<d")},
     "\r\n<a&amp;b>\r\n&lt;&quot;&apos;&gt;&amp;\r\n\t<c&lt;d>\r\n\t\t<x&gt;y>e&amp;&apos;"
     "\r\n\t\t\t<F1>&quot;q&quot;</F1>\r\n\t\t</x&gt;y>\r\n\t</c&lt;d>\r\n</a&amp;b>"},
    {"double-byte characters are copied whole",
     "\xD6\xD0\xCE\xC4",
     "\x81<\xFE&\x80<",
     {"\xB7\xD6\xC0\xE0"},
     {Cmd("\xC3\xFC\xC1\xEE", "e", "\xD7\xA2\x81\x27", "\xB7\xD6\xC0\xE0")},
     "\r\n<\xD6\xD0\xCE\xC4>\r\n\x81<\xFE&\x80&lt;\r\n\t<\xB7\xD6\xC0\xE0>\r\n\t\t<\xC3\xFC\xC1\xEE>e"
     "\r\n\t\t\t<F1>\xD7\xA2\x81\x27</F1>\r\n\t\t</\xC3\xFC\xC1\xEE>\r\n\t</\xB7\xD6\xC0\xE0>\r\n</"
     "\xD6\xD0\xCE\xC4>"},
    {"a double-byte character is never a separator",
     "L",
     "D",
     {"\x81/"},
     {Cmd("x", "ex", "c", "\x81/")},
     "\r\n<L>\r\nD\r\n\t<\x81/>\r\n\t\t<x>ex\r\n\t\t\t<F1>c</F1>\r\n\t\t</x>\r\n\t</\x81/>\r\n</L>"},
    {"lead byte at the end of a text", "L", "D\xB0", {}, {}, "\r\n<L>\r\nD\xB0</L>"},
    {"tabs and blanks stand as written", "L", "\t a \t", {}, {}, "\r\n<L>\r\n\t a \t</L>"},
};

TEST(PackedLibrary, DocumentBytesForEveryEdgeCase) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const Bytes doc = LayOutLibrary(c.name, c.description, c.categories, c.commands);
        EXPECT_EQ(Str(doc), kDecl + c.expected);
    }
}

TEST(PackedLibrary, DeclarationIsFortyBytes) {
    EXPECT_EQ(kDecl.size(), 40u);
    // The declaration and its line end as bytes, apart from the constant above.
    const Bytes declaration = {0x3C, 0x3F, 0x78, 0x6D, 0x6C, 0x20, 0x76, 0x65, 0x72, 0x73, 0x69,
                               0x6F, 0x6E, 0x3D, 0x22, 0x31, 0x2E, 0x30, 0x22, 0x20, 0x65, 0x6E,
                               0x63, 0x6F, 0x64, 0x69, 0x6E, 0x67, 0x3D, 0x22, 0x67, 0x62, 0x31,
                               0x38, 0x30, 0x33, 0x30, 0x22, 0x3F, 0x3E, 0x0D, 0x0A};
    ASSERT_EQ(declaration.size(), 42u);
    const Bytes doc = LayOutLibrary("L", "", {}, {});
    // Stops the test before the iterator range below could run past the end. The document here is
    // 51 bytes: 40 for the declaration and 11 for the line end and the root element.
    ASSERT_GE(doc.size(), declaration.size());
    EXPECT_EQ(Bytes(doc.begin(), doc.begin() + 42), declaration);
}

TEST(PackedLibrary, FileIsTheDocumentEncipheredUnderTheLibraryKey) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const Bytes file = PackLibrary(c.name, c.description, c.categories, c.commands);
        // The cipher puts a 4-byte length word before the document and pads with zero bytes to
        // whole 8-byte blocks. The 55-byte document with empty description and no categories thus
        // gives 59 bytes, padded to 64.
        EXPECT_EQ(file.size() % 8, 0u);
        EXPECT_EQ(Str(RtCryptDecrypt(file, LibraryKey())), kDecl + c.expected);
    }
}

// Without a name there is no root and so no document. An empty result is the failure sign, and it
// passes through the cipher as empty.
TEST(PackedLibrary, EmptyLibraryNameGivesNoBytes) {
    EXPECT_TRUE(LayOutLibrary("", "D", {"C"}, {Cmd("x", "e", "c", "C")}).empty());
    EXPECT_TRUE(PackLibrary("", "D", {"C"}, {Cmd("x", "e", "c", "C")}).empty());
}

// The one rule of the names a library file can hold, with its reason.
TEST(PackedLibrary, NameFaults) {
    // The more specific fault wins: "a/b" reports the slash and "@1" the leading sign, though
    // neither is an element name. "a@" has its sign elsewhere and falls under the general fault. A
    // digit may follow but not begin a name. The layout functions do not apply this check: they
    // write such names as they stand.
    const struct {
        std::string name;
        LibraryNameFault fault;
    } cases[] = {
        {"", LibraryNameFault::Empty},
        {"a/b", LibraryNameFault::Slash},
        {"/", LibraryNameFault::Slash},
        {"@1", LibraryNameFault::LeadingAt},
        {"@a", LibraryNameFault::LeadingAt},
        {"a@", LibraryNameFault::NotAnElementName},
        {"2x", LibraryNameFault::NotAnElementName},
        {"\x32\xB1\xB6", LibraryNameFault::NotAnElementName},  // "2倍"
        {"a b", LibraryNameFault::NotAnElementName},
        {"a\r\nb", LibraryNameFault::NotAnElementName},
        {"\xB1\xB6\x32", LibraryNameFault::None},  // "倍2"
        {"_a-1.b", LibraryNameFault::None},
        {"F1", LibraryNameFault::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LibraryNameFaultOf(c.name), c.fault);
    }
}

// The two ranges do not overlap, so the library key and the project key can never be equal.
TEST(PackedLibrary, LibraryKeyIsThreeCapitalLetters) {
    const Text& key = LibraryKey();
    ASSERT_EQ(key.size(), 3u);
    for (char ch : key) {
        EXPECT_TRUE(ch >= 'A' && ch <= 'Z') << key;
    }
    const Text& project = ProjectKey();
    ASSERT_EQ(project.size(), 3u);
    for (char ch : project) {
        EXPECT_TRUE(ch >= 'a' && ch <= 'z') << project;
    }
}

TEST(LibraryDocument, PathAddressing) {
    LibraryDocument d;
    EXPECT_FALSE(RtXmlCreate(d, ""));
    EXPECT_TRUE(RtXmlGetBytes(d).empty());
    EXPECT_FALSE(RtXmlAddElement(d, "R", "a", "t"));  // no document

    ASSERT_TRUE(RtXmlCreate(d, "R"));
    EXPECT_TRUE(RtXmlAddElement(d, "R", "a", ""));
    EXPECT_TRUE(RtXmlAddElement(d, "@1", "b", ""));
    // The root now has the children a, b, a. By name "R/a" reaches the first a; the second is
    // reached by position, as "R/@3/".
    EXPECT_TRUE(RtXmlAddElement(d, "R/", "a", "second a"));
    EXPECT_TRUE(RtXmlAddElement(d, "R/a", "x", "under first a"));
    EXPECT_TRUE(RtXmlAddElement(d, "R/@3/", "y", "under second a"));
    EXPECT_TRUE(RtXmlAddElement(d, "R/@2", "z", ""));
    // The text is set after b already has the child z, yet it is written ahead of that child.
    EXPECT_TRUE(RtXmlSetText(d, "@1/b", "bt"));
    EXPECT_TRUE(RtXmlAddElement(d, "R/a/x", "deep", "d"));
    EXPECT_TRUE(RtXmlSetText(d, "R/@002", "bt"));  // past the first segment "@002" is "@2"

    // Refused are empty segments (a leading or doubled slash), unknown names, and positions that
    // are zero, past the last child, without digits or followed by other characters. R has three
    // children, so "@4" fails; a number too large for 32 bits must fail too. The first segment
    // takes "@1" only in that exact spelling, while later segments allow leading zeros.
    const char* refused[] = {"",      "/",  "R//a", "/R",   "S",     "R/c", "R/@0",           "R/@4", "R/@",
                             "R/@1x", "@2", "@01",  "@001", "@01/a", "@0",  "R/@99999999999", "R/a//"};
    for (const char* path : refused) {
        EXPECT_FALSE(RtXmlAddElement(d, path, "no", "")) << path;
        EXPECT_FALSE(RtXmlSetText(d, path, "no")) << path;
    }
    EXPECT_FALSE(RtXmlAddElement(d, "R", "", "empty name"));

    // Also shows that the refused calls changed nothing, since "no" appears nowhere in the output.
    EXPECT_EQ(Str(RtXmlGetBytes(d)),
              kDecl +
                  "\r\n<R>\r\n\t<a>\r\n\t\t<x>under first a\r\n\t\t\t<deep>d</deep>\r\n\t\t</x>\r\n\t</a>"
                  "\r\n\t<b>bt\r\n\t\t<z/>\r\n\t</b>\r\n\t<a>second a\r\n\t\t<y>under second "
                  "a</y>\r\n\t</a>\r\n</R>");
    RtXmlDestroy(d);
    EXPECT_TRUE(RtXmlGetBytes(d).empty());
}

TEST(LibraryDocument, DeepTreesAreWrittenWithoutRecursion) {
    LibraryDocument d;
    ASSERT_TRUE(RtXmlCreate(d, "R"));
    std::string path = "R";
    for (int i = 0; i < 2000; ++i) {
        ASSERT_TRUE(RtXmlAddElement(d, path, "e", ""));
        // Each new element is the only child of the one before, so position 1 leads one level
        // down.
        path += "/@1";
    }
    const std::string out = Str(RtXmlGetBytes(d));
    EXPECT_EQ(out.compare(out.size() - 6, 6, "\r\n</R>"), 0);
    // The innermost element lies 2000 levels below the root, is indented by one tab per level, and
    // is the only one without a child, hence self-closed.
    EXPECT_NE(out.find("\r\n" + std::string(2000, '\t') + "<e/>"), std::string::npos);
}

}  // namespace
