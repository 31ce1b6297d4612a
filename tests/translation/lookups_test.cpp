// The six catalogue lookups, and the indexed and cached lookups checked
// against the plain per-call algorithms on generated catalogues and files.
#include "Lookups.h"
#include "CatalogueFixture.h"
#include "CatalogueReference.h"
#include "GbkLiteral.h"
#include "LibraryKeys.h"
#include "RtFiles.h"
#include "SdkLoader.h"

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

namespace {

// Adds nothing to the fixture. The tests write library files below root_, call Load() to fill the
// catalogue and tree_, and then ask the lookups. A file changed after Load() alters what the
// lookups that read files return, but not what the catalogue already holds.
class LookupsTest : public CatalogueFixture {};

TEST_F(LookupsTest, SdkDescriptionOfTakesTheFirstOfTwoSdks) {
    // The two arrays belong together by index. "send" stands at 0 and at 2, so the answer "first"
    // shows that the search ends at the lower index.
    gSdkFunctionNames = {"send", "recv", "send"};
    gSdkDescriptions = {"first", "r", "second"};
    EXPECT_EQ(SdkDescriptionOf("send"), "first");
    EXPECT_EQ(SdkDescriptionOf("Send"), "");
    EXPECT_EQ(SdkDescriptionOf("none"), "");
}

TEST_F(LookupsTest, ChineseNameOfIsExactAndFindsTheFirstEmptyEnglishName) {
    WriteLibrary("a.zvl", "Lib", {"c"},
                 {Command(GBK("取长度"), "strlen", "c"), Command(GBK("无名"), "", "c"),
                  Command(GBK("又一"), "", "c"), Command(GBK("取长度二"), "strlen", "c")});
    Load();
    EXPECT_EQ(ChineseNameOf("strlen"), GBK("取长度"));
    EXPECT_EQ(ChineseNameOf("StrLen"), "");
    // An empty query is matched like any other name: two commands have an empty English name, and
    // the earlier one is given.
    EXPECT_EQ(ChineseNameOf(""), GBK("无名"));
    ResetCatalogue();
    WriteLibrary("a.zvl", "Lib", {"c"}, {Command("x", "y", "c")});
    Load();
    // With no command whose English name is empty, the same query finds nothing.
    EXPECT_EQ(ChineseNameOf(""), "");
}

TEST_F(LookupsTest, LookupLibraryPathFoldsAsciiOnlyAndPrefersTheEarlierLibrary) {
    WriteLibrary("a.zvl", "LibA", {"Echo"},
                 {Command("Echo", "echo_a", "Echo"), Command(GBK("Ａ输出"), "fa", "Echo")});
    WriteLibrary("b.zvl", "LibB", {"c"}, {Command("ECHO", "echo_b", "c"), Command("only", "o", "c")});
    Load();
    RtTreeAddItem(tree_, kRtTreeTopLevel, "stray", -100);  // not a command item
    EXPECT_EQ(LookupLibraryPath("echo"), LibraryPath("a.zvl"));
    EXPECT_EQ(LookupLibraryPath("ONLY"), LibraryPath("b.zvl"));
    EXPECT_EQ(LookupLibraryPath("LibA"), "");   // a library item
    EXPECT_EQ(LookupLibraryPath("stray"), "");  // the SDK branch
    EXPECT_EQ(LookupLibraryPath(GBK("Ａ输出")), LibraryPath("a.zvl"));
    EXPECT_EQ(LookupLibraryPath(GBK("ａ输出")), "");  // full-width letters are not folded
    // The number counts libraries from 1 in load order, so b.zvl is 2 and 0 is free to mean "not
    // found".
    EXPECT_EQ(LookupLibraryNumber("Only"), 2);
    EXPECT_EQ(LookupLibraryNumber("missing"), 0);
}

TEST_F(LookupsTest, EnglishNameOfEdgeCases) {
    WriteLibrary(
        "a.zvl", "Lib", {"c", "same"},
        {Command("amp", "a&b<c>\"d'", "c"), Command("Mixed", "m", "c"), Command("same", "never", "same"),
         Command("broken", "one\r\ntwo", "c"), Command("blank", "", "c")});
    Load();
    const Text lib = LibraryPath("a.zvl");
    // Markup characters come back as they were given to WriteLibrary, so the escaping of the
    // stored form does not show in the answer.
    EXPECT_EQ(EnglishNameOf("amp", lib), "a&b<c>\"d'");
    EXPECT_EQ(EnglishNameOf("mixed", lib), "m");
    EXPECT_EQ(EnglishNameOf("same", lib), "");  // its category's start tag comes first
    // A name ends at its first line break: of "one\r\ntwo" the lookup gives "one" and drops the
    // rest.
    EXPECT_EQ(EnglishNameOf("broken", lib), "one");
    EXPECT_EQ(EnglishNameOf("blank", lib), "");
    EXPECT_EQ(EnglishNameOf("amp", ""), "");
    EXPECT_EQ(EnglishNameOf("none", lib), "");
    EXPECT_EQ(EnglishNameOf("amp", LibraryPath("missing.zvl")), "");
}

TEST_F(LookupsTest, StoredEntityTextDecodesOnce) {
    WriteLibrary("a.zvl", "Lib", {"c"}, {Command("x", "&lt;", "c")});  // stored as &amp;lt;
    Load();
    // One pass turns "&amp;lt;" into "&lt;". A second pass over the result would give "<", which
    // is not what the library was given.
    EXPECT_EQ(EnglishNameOf("x", LibraryPath("a.zvl")), "&lt;");
}

TEST_F(LookupsTest, ReplacedAndRemovedLibrariesShowInTheNextTranslation) {
    WriteLibrary("a.zvl", "Lib", {"c"}, {Command("cmd", "old", "c")});
    Load();
    const Text lib = LibraryPath("a.zvl");
    // This snapshot is kept while the file is replaced, to compare its answers with those of a
    // snapshot begun later.
    CatalogueSnapshot first = BeginTranslation();
    EXPECT_EQ(first.EnglishNameFor("cmd"), "old");
    // Same size, new content: the stamp still differs (inode or times).
    std::filesystem::remove(root_ / "zav" / "a.zvl");
    // "old" and "new" have the same length, so the file size cannot reveal the change.
    WriteLibrary("a.zvl", "Lib", {"c"}, {Command("cmd", "new", "c")});
    EXPECT_EQ(first.EnglishNameFor("cmd"), "old");  // one check per translation
    EXPECT_EQ(BeginTranslation().EnglishNameFor("cmd"), "new");
    // The lookup that takes a path works without a snapshot and has to notice the new file by
    // itself.
    EXPECT_EQ(EnglishNameOf("cmd", lib), "new");
    // Rewritten in place at once (same inode, same size, maybe the same
    // time stamp): a file this fresh is always read again.
    WriteLibrary("a.zvl", "Lib", {"c"}, {Command("cmd", "aaa", "c")});
    EXPECT_EQ(BeginTranslation().EnglishNameFor("cmd"), "aaa");
    EXPECT_EQ(EnglishNameOf("cmd", lib), "aaa");
    std::filesystem::remove(root_ / "zav" / "a.zvl");
    EXPECT_EQ(BeginTranslation().EnglishNameFor("cmd"), "");
    EXPECT_EQ(EnglishNameOf("cmd", lib), "");
    EXPECT_EQ(LookupLibraryPath("cmd"), lib);  // the catalogue keeps what was loaded
}

TEST_F(LookupsTest, ReadCommandHelp) {
    WriteLibrary("a.zvl", "Lib", {"c"},
                 {Command("withComment", "w", "c", "line1\r\nline2"), Command("noComment", "n", "c")});
    Load();
    Text english, comment;
    // Items 2 and 3 are the library's two commands, in the order they were written; the items
    // before them are not commands.
    EXPECT_TRUE(ReadCommandHelp(tree_, 2, english, comment));
    EXPECT_EQ(english, "w");
    EXPECT_EQ(comment, "line1\r\nline2");
    EXPECT_TRUE(ReadCommandHelp(tree_, 3, english, comment));
    EXPECT_EQ(english, "n");
    EXPECT_EQ(comment, "");
    // The call before left "n" in english, so the first pass also shows that a refused item clears
    // the old result. 99 and -1 lie outside the tree.
    for (int item : {0, 1, 99, -1}) {
        EXPECT_FALSE(ReadCommandHelp(tree_, item, english, comment));
        EXPECT_EQ(english, "");
        EXPECT_EQ(comment, "");
    }
    // A library that is gone, or no longer a library file: nothing, and false.
    WriteBytes("a.zvl", RtCryptEncrypt(RtToBytes("<L>not closed"), LibraryKey(), 1));
    // Both results get a leftover value first; a failing call that did not touch them would
    // otherwise pass the checks for empty text.
    english = comment = "stale";
    EXPECT_FALSE(ReadCommandHelp(tree_, 2, english, comment));
    EXPECT_EQ(english, "");
    EXPECT_EQ(comment, "");
    std::filesystem::remove(root_ / "zav" / "a.zvl");
    english = comment = "stale";
    EXPECT_FALSE(ReadCommandHelp(tree_, 2, english, comment));
    EXPECT_EQ(english, "");
    EXPECT_EQ(comment, "");
    // A command its library no longer holds is still a command item: true, "".
    WriteLibrary("a.zvl", "Lib", {"c"}, {Command("other", "o", "c")});
    // Load() has not run again, so item 2 still stands for withComment although the file now holds
    // just "other". The result true therefore speaks of the item and the readable file, not of a
    // help text found.
    EXPECT_TRUE(ReadCommandHelp(tree_, 2, english, comment));
    EXPECT_EQ(english, "");
}

TEST_F(LookupsTest, ReadLibraryDescription) {
    WriteLibrary("a.zvl", "Lib", {"c"}, {}, "About\r\nthis");
    // The description is read straight from the file, so no Load() is needed. The text comes back
    // with a line break in front that was not in the text passed to WriteLibrary.
    EXPECT_EQ(ReadLibraryDescription(LibraryPath("a.zvl")), "\r\nAbout\r\nthis");
    std::filesystem::remove(root_ / "zav" / "a.zvl");
    EXPECT_EQ(ReadLibraryDescription(LibraryPath("a.zvl")), "");
}

// A packed library made by another implementation of the cipher
// (tests/libformat/data/cipher, written with OpenSSL) loads into the catalogue
// and answers the translator's and the hint pane's lookups.
TEST_F(LookupsTest, StoredLibraryFromAnotherWriterIsRead) {
    if (LibraryKey() != "ZAV") {
        GTEST_SKIP() << "built with another library key";
    }
    // The stored bytes are copied as they are, so this project's own encryption has no part in
    // making the file.
    WriteBytes("stored.zvl",
               RtReadFile(std::string(ZAV_TEST_DATA) + "/../../libformat/data/cipher/library.zvl"));
    Load();
    const Text lib = LibraryPath("stored.zvl");
    EXPECT_EQ(LookupLibraryPath(GBK("取文本长度")), lib);
    EXPECT_EQ(LookupLibraryPath(GBK("取绝对值")), lib);
    EXPECT_EQ(EnglishNameOf(GBK("取文本长度"), lib), "strlen");
    EXPECT_EQ(EnglishNameOf(GBK("取绝对值"), lib), "abs");
    EXPECT_EQ(ChineseNameOf("abs"), GBK("取绝对值"));
    EXPECT_EQ(ReadLibraryDescription(lib), GBK("\r\n测试库 1.0\r\n仅供测试用。"));
}

// --- the fast lookups against the plain algorithms ---

// Pieces names are made of: ASCII letters in both cases, digits, Chinese,
// full-width letters and other GBK symbols; texts (and queries) also get the
// characters the XML layout escapes.
Text RandomPieces(std::mt19937& rng, const std::vector<Text>& pieces) {
    // Both ends of the ranges are included, hence the -1. At least one piece is drawn, so the
    // result is never empty and RandomName may look at its first character. The list of pieces
    // must not be empty.
    std::uniform_int_distribution<int> len(1, 4), pick(0, static_cast<int>(pieces.size()) - 1);
    Text name;
    for (int i = len(rng); i > 0; --i) name += pieces[pick(rng)];
    return name;
}
// The pieces are few and short, so names often repeat or differ just in case, within a library and
// between libraries. That tests which of several matches wins.
Text RandomName(std::mt19937& rng) {
    static const std::vector<Text> pieces = {
        "a",       "A",       "b",         "B",       "z",       "Z",       "1",       "_",
        GBK("输"), GBK("出"), GBK("文本"), GBK("Ａ"), GBK("ａ"), GBK("〇"), GBK("【"), "F1"};
    const Text name = RandomPieces(rng, pieces);
    return name[0] == '1' ? "z" + name : name;  // an XML name cannot start with a digit
}
// Serves for English names and for queries. Pieces such as "&amp;" are plain text here: they must
// survive being escaped and decoded, not turn into "&".
Text RandomText(std::mt19937& rng) {
    static const std::vector<Text> pieces = {"a",       "A",          "B",     "1",    "_",   "$", "&",
                                             "<",       ">",          "\"",    "'",    "#",   " ", GBK("输"),
                                             GBK("Ａ"), GBK("#引号"), "&amp;", "&lt;", "\r\n"};
    return RandomPieces(rng, pieces);
}

// Flips the ASCII letters of a name at random (both lookups fold them).
Text RandomCase(const Text& name, std::mt19937& rng) {
    Text out = name;
    for (size_t i = 0; i < out.size(); ++i) {
        // The unsigned value is needed twice: a negative char would never reach 0x80, and the
        // character functions are undefined for negative values other than EOF.
        const unsigned char c = static_cast<unsigned char>(out[i]);
        if (c >= 0x80) {
            // Skips the second byte of a GBK pair, which may have the value of an ASCII letter. In
            // the bytes 81 41 61, 41 belongs to the character begun by 81 and stays; just 61 may
            // be flipped. Changing 41 would make another character.
            ++i;
        } else if (std::isalpha(c) && (rng() & 1)) {
            out[i] = static_cast<char>(std::isupper(c) ? std::tolower(c) : std::toupper(c));
        }
    }
    return out;
}

TEST_F(LookupsTest, IndexedAndCachedLookupsAgreeWithTheReference) {
    // A fixed seed repeats the same catalogues on each run with the same standard library, so a
    // mismatch can be reproduced.
    std::mt19937 rng(20240601);
    for (int round = 0; round < 6; ++round) {
        ResetCatalogue();
        // Files of the round before must go too, or they could be loaded along with the new ones.
        std::filesystem::remove_all(root_ / "zav");
        std::filesystem::create_directories(root_ / "zav");
        TextArray queries;
        for (int lib = 0; lib < 4; ++lib) {
            TextArray categories;
            CommandList commands;
            for (int k = 0; k < 3; ++k) categories.push_back(RandomName(rng));
            for (int k = 0; k < 30; ++k) {
                const Text name = RandomName(rng);
                const Text category = categories[rng() % categories.size()];
                commands.push_back(Command(name, RandomText(rng), category));
                queries.push_back(name);
                // The same name with its case changed must lead to the same answer as the
                // reference gives, which tests the folding of the index.
                queries.push_back(RandomCase(name, rng));
            }
            // A category can share its name with a command, and then its start tag may be the one
            // found first.
            queries.insert(queries.end(), categories.begin(), categories.end());
            WriteLibrary("lib" + std::to_string(lib) + ".zvl", RandomName(rng), categories, commands);
        }
        // Documents the packer would never write: stray tags, lone lead bytes,
        // entities and line breaks in odd places.
        WriteDocument(
            "raw.zvl",
            "<r>\r\n<a>x\r\n<A>y\r\n\x81<b>hidden\r\n<c>\x81\r\nz\r\n<<d>e&amp;&lt;\r\n<d>f\r\n</r>");
        // These aim at the raw document: "<d" is what stands between the brackets of "<<d>", and
        // "/r" matches its closing tag. Together with 63 queries from each of four libraries and
        // the 50 random ones below, a round asks 311 queries.
        queries.insert(queries.end(), {"a", "A", "b", "c", "d", "<d", "", "r", "/r"});
        for (int k = 0; k < 50; ++k) queries.push_back(RandomText(rng));
        Load();
        // The reference walks tree_, so the comparison is meaningful just when the catalogue uses
        // that same tree.
        ASSERT_EQ(CommandTree(), &tree_);
        // The four libraries are written with 120 commands in all. If few of them loaded, both
        // sides would agree on empty answers and the test would prove little.
        ASSERT_GT(gCommandNames.size(), 60u);  // most generated libraries parse
        TextArray libraries = gLibraryPaths;
        // An empty path and a path without a file are asked as well, since the fast lookups must
        // agree with the reference on failures too.
        libraries.push_back("");
        libraries.push_back(LibraryPath("missing.zvl"));
        CatalogueSnapshot snapshot = BeginTranslation();
        for (const Text& query : queries) {
            const Text path = reference::LookupLibraryPath(tree_, query);
            ASSERT_EQ(LookupLibraryPath(query), path) << query;
            // EnglishNameFor finds the library and the name in one step; the reference does it in
            // two, passing on the path it found above.
            ASSERT_EQ(snapshot.EnglishNameFor(query), reference::EnglishNameOf(query, path)) << query;
            for (const Text& library : libraries) {
                const Text expected = reference::EnglishNameOf(query, library);
                ASSERT_EQ(EnglishNameOf(query, library), expected) << query << " in " << library;
                ASSERT_EQ(snapshot.EnglishNameOf(query, library), expected) << query << " in " << library;
            }
        }
    }
}

// Arbitrary decrypted bytes: the tag index must give what the text search gives.
TEST_F(LookupsTest, CachedEnglishNamesAgreeOnArbitraryDocuments) {
    std::mt19937 rng(7);
    // A small alphabet rich in brackets, line ends and high bytes makes tags and broken tags
    // likely even in short documents. The array has no ending zero, so sizeof gives its 15
    // elements and the indexes drawn run from 0 to 14.
    const char alphabet[] = {'<', '>', '\r', '\n',   'a',    'A',    'b', '&',
                             ';', 'l', 't',  '\x81', '\xB0', '\xA1', '#'};
    for (int round = 0; round < 200; ++round) {
        Text document;
        const int length = 1 + static_cast<int>(rng() % 120);
        for (int i = 0; i < length; ++i) document += alphabet[rng() % sizeof alphabet];
        WriteDocument("x.zvl", document);
        const Text lib = LibraryPath("x.zvl");
        // Each round rewrites the same path in quick succession. Clearing the cache keeps this
        // test independent of how a rewritten file is recognised.
        ClearEnglishNameCache();
        for (int q = 0; q < 30; ++q) {
            Text query;
            // Lengths run from 0 to 3, so the empty query is among those drawn.
            const int qlen = static_cast<int>(rng() % 4);
            for (int i = 0; i < qlen; ++i) query += alphabet[rng() % sizeof alphabet];
            ASSERT_EQ(EnglishNameOf(query, lib), reference::EnglishNameOf(query, lib))
                << "document " << ::testing::PrintToString(document) << " query "
                << ::testing::PrintToString(query);
        }
    }
}

TEST_F(LookupsTest, LookupsRunOnSeveralThreadsAtOnce) {
    CommandList commands;
    for (int i = 0; i < 200; ++i)
        commands.push_back(Command("n" + std::to_string(i), "e" + std::to_string(i), "c"));
    WriteLibrary("a.zvl", "Lib", {"c"}, commands);
    // Loading is finished before the first thread starts; the threads then do nothing but look up.
    Load();
    std::vector<std::thread> threads;
    // The threads count mismatches here instead of asserting, and the count is checked once they
    // have ended. It is atomic because all four may add to it at the same time.
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 20; ++round) {
                // Each thread begins its own snapshot in each round, so beginning a translation
                // also runs beside the lookups of the others.
                CatalogueSnapshot snapshot = BeginTranslation();
                for (int i = 0; i < 200; ++i) {
                    // The queries use a capital "N" while the library has "n", so "N7" reaches
                    // "e7" just through case folding.
                    if (snapshot.EnglishNameFor("N" + std::to_string(i)) != "e" + std::to_string(i))
                        ++wrong;
                }
                if (EnglishNameOf("n7", LibraryPath("a.zvl")) != "e7")
                    ++wrong;
            }
        });
    }
    // The threads hold references to local variables, so they must end before the count is read
    // and before the test returns. Destroying a thread that was not joined would end the program.
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
