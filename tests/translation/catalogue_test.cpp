// The library loader: numbering, the core library, forged files, the tree's
// item values and the folder listing.
#include "CatalogueFixture.h"
#include "GbkLiteral.h"
#include "Lookups.h"

#include <filesystem>

namespace {

// Each test writes library files into the fixture's folder, loads them, and compares the
// catalogue's global arrays, the tree and the dialog log with what those files must give. Files
// have to be written before Load, since the arrays and the tree show the folder as it was at that
// call. A file's place in the load order gives its number, so most checks tie a path's position to
// the values of the tree items under it. Bad files are checked through the log, where the loader
// reports them in one message box.
class LoaderTest : public CatalogueFixture {
  protected:
    const Text& Core() { return CoreLibraryName(); }
    void WriteSmall(const Text& file, const Text& name, const Text& command) {
        // The English name is derived from the command, so "ca" is expected back as "ca_en"; the
        // one category and one command make three tree items per file.
        WriteLibrary(file, name, {"cat"}, {Command(command, command + "_en", "cat")});
    }
    std::vector<RtDialogRecord> Messages() { return RtTestDialogLog(); }
};

TEST_F(LoaderTest, CoreLibraryLastInListingBecomesNumberOne) {
    WriteSmall("a.zvl", "LibA", "ca");
    WriteSmall("b.zvl", "LibB", "cb");
    WriteSmall("c.zvl", Core(), "cc");
    Load();
    ASSERT_EQ(gLibraryPaths, (TextArray{LibraryPath("c.zvl"), LibraryPath("a.zvl"), LibraryPath("b.zvl")}));
    // Items: library, category, command per file, in load order.
    ASSERT_EQ(RtTreeItemCount(tree_), 9);
    // A library item holds its number negated, a category 0, and a command the positive number of
    // its library: c.zvl, moved to the front, gives -1, 0, 1.
    const int expectValues[] = {-1, 0, 1, -2, 0, 2, -3, 0, 3};
    const int expectImages[] = {0, 1, 2, 0, 1, 2, 0, 1, 2};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(RtTreeItemValue(tree_, i), expectValues[i]) << i;
        EXPECT_EQ(RtTreeItemImage(tree_, i), expectImages[i]) << i;
        EXPECT_EQ(RtTreeItemSelectedImage(tree_, i), expectImages[i]) << i;
    }
    EXPECT_EQ(RtTreeItemText(tree_, 0), Core());
    EXPECT_EQ(RtTreeParent(tree_, 2), 1);
    EXPECT_EQ(gCommandNames, (TextArray{"cc", "ca", "cb"}));
    EXPECT_EQ(gEnglishNames, (TextArray{"cc_en", "ca_en", "cb_en"}));
    EXPECT_TRUE(tree_.IsExpanded(0));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(LoaderTest, WithoutCoreLibrariesAreNumberedInListingOrder) {
    WriteSmall("y.zvl", "LibY", "cy");
    WriteSmall("X.zvl", "LibX", "cx");  // names sort without regard to case
    Load();
    ASSERT_EQ(gLibraryPaths, (TextArray{LibraryPath("X.zvl"), LibraryPath("y.zvl")}));
    EXPECT_EQ(RtTreeItemText(tree_, 0), "LibX");
    EXPECT_EQ(RtTreeItemValue(tree_, 0), -1);
    EXPECT_EQ(RtTreeItemValue(tree_, 2), 1);
    EXPECT_EQ(RtTreeItemValue(tree_, 3), -2);
    EXPECT_EQ(RtTreeItemValue(tree_, 5), 2);
}

// Only the first core library found takes number one. The second keeps its place in the listing,
// so its library item, the seventh after two files of three items, holds -3.
TEST_F(LoaderTest, SecondCoreLibraryLoadsAsAnOrdinaryOne) {
    WriteSmall("a.zvl", Core(), "first");
    WriteSmall("b.zvl", "Other", "mid");
    WriteSmall("c.zvl", Core(), "second");
    Load();
    EXPECT_EQ(gLibraryPaths, (TextArray{LibraryPath("a.zvl"), LibraryPath("b.zvl"), LibraryPath("c.zvl")}));
    EXPECT_EQ(gCommandNames, (TextArray{"first", "mid", "second"}));
    EXPECT_EQ(RtTreeItemValue(tree_, 6), -3);
}

TEST_F(LoaderTest, ForgedFileKeepsItsNumberAndIsListedWhole) {
    WriteSmall("a.zvl", "LibA", "ca");
    WriteBytes("b.zvl", RtToBytes("not a library at all!!!"));
    WriteSmall("c.zvl", "LibC", "cc");
    Load();
    ASSERT_EQ(gLibraryPaths.size(), 3u);
    EXPECT_EQ(RtTreeItemCount(tree_), 6);
    // The forged b.zvl uses up number 2 but adds no items, so the fourth item already belongs to
    // c.zvl with -3.
    EXPECT_EQ(RtTreeItemValue(tree_, 3), -3);
    EXPECT_EQ(RtTreeItemValue(tree_, 5), 3);
    EXPECT_EQ(gCommandNames, (TextArray{"ca", "cc"}));
    const auto log = Messages();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].kind, RtDialogKind::MessageBox);
    EXPECT_EQ(log[0].text, ForgedLibraryMessage() + LibraryPath("b.zvl") + "\r\n");
    EXPECT_EQ(log[0].text.substr(0, ForgedLibraryMessage().size()),
              GBK("以下支持库是伪造支持库并非用官方支持库编写器编写：\r\n\r\n"));
    EXPECT_EQ(log[0].title, GBK("警告："));
    EXPECT_EQ(log[0].flags, 64);
}

// Every kind of bad file is forged: it loads no commands and is named once.
TEST_F(LoaderTest, BadFilesAreForged) {
    Bytes random(64);
    // A fixed formula instead of a random source gives the same bytes on each run: 11 for i = 0,
    // and 270 cut to 14 for i = 7.
    for (size_t i = 0; i < random.size(); ++i) random[i] = static_cast<std::uint8_t>(i * 37 + 11);
    const Bytes document = LayOutLibrary("Lib", "d", {"c"}, {Command("a", "b", "c")});
    // The leading digits make the listing order equal the array order, which the expected message
    // below depends on. The cases differ in where they go wrong: a foreign key, the right key
    // around text without an element, a document never encrypted, and an encrypted one that lost
    // its end.
    struct Case {
        const char* file;
        Bytes bytes;
    } cases[] = {
        {"1empty.zvl", {}},
        {"2random.zvl", random},
        {"3foreign.zvl", RtCryptEncrypt(document, "QQQ", 1)},
        {"4notxml.zvl", RtCryptEncrypt(RtToBytes("plain words, no element"), LibraryKey(), 1)},
        {"5cut.zvl", Bytes(document.begin(), document.begin() + 24)},
        {"6truncated.zvl",
         [&] {
             Bytes b = RtCryptEncrypt(document, LibraryKey(), 1);
             b.resize(b.size() - 8);
             return b;
         }()},
    };
    Text expected = ForgedLibraryMessage();
    for (const Case& c : cases) {
        WriteBytes(c.file, c.bytes);
        expected += LibraryPath(c.file) + "\r\n";
    }
    Load();
    // Forged files still stand in the path list, though they give neither items nor commands.
    EXPECT_EQ(gLibraryPaths.size(), std::size(cases));
    EXPECT_EQ(RtTreeItemCount(tree_), 0);
    EXPECT_TRUE(gCommandNames.empty());
    const auto log = Messages();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, expected);
}

TEST_F(LoaderTest, UnreadableFolderEntryNamedLikeALibraryIsNoFile) {
    std::filesystem::create_directories(root_ / "zav" / "dir.zvl");
    WriteSmall("lib.ZVL", "Upper", "cu");  // the mask ignores case
    // The mask has to match the end of the name, so a further extension after .zvl keeps a file
    // out.
    WriteSmall("lib.zvl.bak", "Bak", "cbak");
    Load();
    EXPECT_EQ(gLibraryPaths, (TextArray{LibraryPath("lib.ZVL")}));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(LoaderTest, EmptyOrMissingFolderLoadsNothingQuietly) {
    Load();
    EXPECT_EQ(RtTreeItemCount(tree_), 0);
    EXPECT_TRUE(gLibraryPaths.empty());
    LoadLibrariesFrom(LibraryFolder() + "missing/", nullptr, tree_);
    EXPECT_EQ(RtTreeItemCount(tree_), 0);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(LoaderTest, CategoryWithoutCommandsAndCommandWithoutEnglishName) {
    WriteLibrary("a.zvl", "Lib", {"empty", "full"},
                 {Command("noname", "", "full"), Command("named", "x", "full")});
    Load();
    ASSERT_EQ(RtTreeItemCount(tree_), 5);
    EXPECT_EQ(RtTreeItemText(tree_, 1), "empty");
    EXPECT_TRUE(tree_.Children(1).empty());
    EXPECT_EQ(gCommandNames, (TextArray{"noname", "named"}));
    // A missing English name is stored as an empty text, not left out; otherwise "x" would move to
    // index 0 and no longer belong to "named".
    EXPECT_EQ(gEnglishNames, (TextArray{"", "x"}));
}

// The loader addresses elements by name: two categories of one name both show
// the first one's commands.
TEST_F(LoaderTest, RepeatedCategoryNameShowsTheFirstCategoryTwice) {
    // The text right after a command's tag is its English name, so a lookup that reached the
    // second category would show up as y with "why".
    WriteDocument(
        "a.zvl",
        "<?xml version=\"1.0\" encoding=\"gb18030\"?>\r\n<L>\r\n\r\n\t<c>\r\n\t\t<x>ex\r\n\t\t\t<F1/>\r\n"
        "\t\t</x>\r\n\t</c>\r\n\t<c>\r\n\t\t<y>why\r\n\t\t\t<F1/>\r\n\t\t</y>\r\n\t</c>\r\n</L>");
    Load();
    EXPECT_EQ(gCommandNames, (TextArray{"x", "x"}));
    EXPECT_EQ(gEnglishNames, (TextArray{"ex", "ex"}));
}

// The same rule in a library too long to search child by child: many
// categories and commands, names repeated within both.
TEST_F(LoaderTest, LongLibrariesFollowTheSameNameRules) {
    const int kCategories = 60, kCommands = 40;
    // Sixty categories share 23 names: numbers 0, 23 and 46 are all c0.
    auto categoryName = [](int k) { return "c" + std::to_string(k % 23); };
    // As 7 and 31 have no common factor, the first 31 commands of a category get different names
    // and the last nine repeat those of 0 to 8; in category 0 both j = 0 and j = 31 give m0.
    auto commandName = [](int k, int j) { return "m" + std::to_string((j * 7 + k) % 31); };
    // English names are unique over all pairs, so each one tells exactly which element the loader
    // read.
    auto english = [](int k, int j) { return "e" + std::to_string(k) + "_" + std::to_string(j); };
    Text document = "<?xml version=\"1.0\" encoding=\"gb18030\"?>\r\n<L>\r\n";
    for (int k = 0; k < kCategories; ++k) {
        document += "\r\n\t<" + categoryName(k) + ">";
        for (int j = 0; j < kCommands; ++j) {
            document += "\r\n\t\t<" + commandName(k, j) + ">" + english(k, j) + "\r\n\t\t\t<F1/>\r\n\t\t</" +
                        commandName(k, j) + ">";
        }
        document += "\r\n\t</" + categoryName(k) + ">";
    }
    WriteDocument("a.zvl", document + "\r\n</L>");
    Load();
    TextArray names, englishNames;
    for (int k = 0; k < kCategories; ++k) {
        const int first = k % 23;  // the first category of this name
        for (int j = 0; j < kCommands; ++j) {
            names.push_back(commandName(first, j));
            // The search ends at j at the latest, as that command has the name itself. For k = 46
            // and j = 33 the category is 0, the name m14, and the first command so named is 2,
            // giving e0_2.
            int firstCommand = 0;
            while (commandName(first, firstCommand) != names.back()) ++firstCommand;
            englishNames.push_back(english(first, firstCommand));
        }
    }
    EXPECT_EQ(gCommandNames, names);
    EXPECT_EQ(gEnglishNames, englishNames);
    // Repeated names still get items of their own: 1 + 60 * 41 = 2461.
    EXPECT_EQ(RtTreeItemCount(tree_), 1 + kCategories * (1 + kCommands));
}

TEST_F(LoaderTest, AtMostNinetyNineLibrariesAreNumbered) {
    for (int i = 0; i < 101; ++i) {
        char file[32];
        // Zero padding makes the listing follow the numbers, so lib002 comes before lib010.
        std::snprintf(file, sizeof file, "lib%03d.zvl", i);
        WriteSmall(file, "L" + std::to_string(i), "c" + std::to_string(i));
    }
    WriteSmall("zzz.zvl", Core(), "core");  // the core library still comes first
    Load();
    ASSERT_EQ(gLibraryPaths.size(), 99u);
    EXPECT_EQ(gLibraryPaths[0], LibraryPath("zzz.zvl"));
    // The core library takes index 0 and lib000 index 1, so lib097 is the last to fit and lib098
    // to lib100 are left out.
    EXPECT_EQ(gLibraryPaths[98], LibraryPath("lib097.zvl"));
    EXPECT_EQ(gCommandNames.size(), 99u);
    // With 99 as the highest number, library items end at -99 and stay clear of the SDK functions,
    // whose first value is -101.
    for (int i = 0; i < RtTreeItemCount(tree_); ++i) EXPECT_GT(RtTreeItemValue(tree_, i), -100);
}

TEST_F(LoaderTest, LoadingAgainReplacesTheCatalogue) {
    WriteSmall("a.zvl", "LibA", "ca");
    Load();
    const auto generation = CatalogueGeneration();
    Load();
    EXPECT_EQ(gCommandNames, (TextArray{"ca"}));
    // Three items, not six: the second load cleared the tree before filling it.
    EXPECT_EQ(RtTreeItemCount(tree_), 3);
    EXPECT_GT(CatalogueGeneration(), generation);
    // The catalogue refers to the caller's tree itself and not to a copy.
    EXPECT_EQ(CommandTree(), &tree_);
}

TEST_F(LoaderTest, FindFilesWithAndWithoutTrailingSeparator) {
    WriteBytes("b.txt", RtToBytes("x"));
    WriteBytes("A.TXT", RtToBytes("x"));
    WriteBytes("c.dat", RtToBytes("x"));
    std::filesystem::create_directories(root_ / "zav" / "d.txt");
    // The old entry shows that a search replaces the array's contents instead of adding to them.
    TextArray names{"stale"};
    Text folder = LibraryFolder();
    folder.pop_back();
    // The last argument chooses between bare names and full paths. The folder d.txt matches the
    // mask but is not counted, which leaves two.
    EXPECT_EQ(FindFiles(folder, "*.txt", names, false), 2);
    EXPECT_EQ(names, (TextArray{"A.TXT", "b.txt"}));
    EXPECT_EQ(FindFiles(folder + "/", "*.txt", names, true), 2);
    EXPECT_EQ(names, (TextArray{LibraryFolder() + "A.TXT", LibraryFolder() + "b.txt"}));
    EXPECT_EQ(FindFiles(folder, "?.dat", names, false), 1);
    EXPECT_EQ(FindFiles(folder, "*", names, false), 3);
    EXPECT_EQ(FindFiles(folder + "/none", "*", names, false), 0);
    EXPECT_TRUE(names.empty());
}

TEST_F(LoaderTest, ItemValueMeanings) {
    WriteSmall("a.zvl", "LibA", "ca");
    Load();
    EXPECT_TRUE(IsCommandItemValue(1));
    // Only one library is loaded, so 2 lies beyond the highest number and is no command value.
    EXPECT_FALSE(IsCommandItemValue(2));
    EXPECT_FALSE(IsCommandItemValue(0));
    EXPECT_FALSE(IsCommandItemValue(-1));
    EXPECT_EQ(SdkFunctionItemValue(1), -101);
    EXPECT_EQ(LibraryItemValue(3), -3);
}

}  // namespace
