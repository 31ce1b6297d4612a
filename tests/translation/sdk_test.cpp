// The SDK loader and its text routines.
#include "CatalogueFixture.h"
#include "GbkLiteral.h"
#include "Lookups.h"
#include "SdkLoader.h"

#include <filesystem>

namespace {

// Writes small SDK folders under a temporary root, loads them and checks what comes out. A test
// first writes its list files, then calls the loader, which fills the tree and two global arrays,
// names and descriptions, matched by index. The last tests call the text cutter and the folder
// lister directly, since the loader's results rest on such pieces and folder names.
class SdkTest : public CatalogueFixture {
  protected:
    // A failed ASSERT_TRUE in this helper leaves only the helper: the failure is recorded, but the
    // calling test runs on.
    void WriteSdk(const std::string& folder, const Text& list) {
        std::filesystem::create_directories(root_ / "zav" / "SDK" / folder);
        ASSERT_TRUE(RtWriteFile(SdkFolder() + folder + "/" + SdkFunctionListName(), list));
    }
    static Text Block(const Text& name, const Text& description) {
        return GBK("【函数名】") + name + GBK("【函数结束】") + GBK("【函数说明】") + description +
               GBK("【说明结束】");
    }
    void LoadSdkHere() { LoadSdkFrom(SdkFolder(), nullptr, tree_); }
};

TEST_F(SdkTest, TwoSdksInNameOrderWithTheirItemValues) {
    WriteSdk("web", Block("get", "fetch") + "\r\n" + Block("post", "send"));
    WriteSdk("db", Block("open", "connect") + Block("close", "done"));
    LoadSdkHere();
    EXPECT_EQ(gSdkFunctionNames, (TextArray{"open", "close", "get", "post"}));
    EXPECT_EQ(gSdkDescriptions, (TextArray{"connect", "done", "fetch", "send"}));
    ASSERT_EQ(RtTreeItemCount(tree_), 7);
    EXPECT_EQ(RtTreeItemText(tree_, 0), GBK("ZAV组件模块"));
    EXPECT_EQ(RtTreeItemValue(tree_, 0), -100);
    EXPECT_EQ(RtTreeItemText(tree_, 1), "db");
    EXPECT_EQ(RtTreeItemValue(tree_, 1), 0);
    EXPECT_EQ(RtTreeItemImage(tree_, 1), 1);
    // Item values count down from -101 and start again in each folder. The tree order is root, db,
    // open, close, web, get, post, so the functions sit at 2, 3, 5 and 6.
    const int values[] = {-101, -102, -101, -102};
    const int items[] = {2, 3, 5, 6};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(RtTreeItemValue(tree_, items[k]), values[k]);
        EXPECT_EQ(RtTreeItemImage(tree_, items[k]), 2);
    }
    EXPECT_EQ(SdkDescriptionOf("post"), "send");
}

TEST_F(SdkTest, DotFoldersAndFoldersWithoutListAreSkipped) {
    WriteSdk(".hidden", Block("h", "x"));
    std::filesystem::create_directories(root_ / "zav" / "SDK" / "nolist");
    WriteSdk("ok", Block("f", "d"));
    LoadSdkHere();
    // The three items are the root, "ok" and its function "f".
    ASSERT_EQ(RtTreeItemCount(tree_), 3);
    EXPECT_EQ(RtTreeItemText(tree_, 1), "ok");
    EXPECT_EQ(gSdkFunctionNames, (TextArray{"f"}));
}

TEST_F(SdkTest, NoSdkFolderGivesTheRootAlone) {
    LoadSdkFrom(SdkFolder() + "missing", nullptr, tree_);
    EXPECT_EQ(RtTreeItemCount(tree_), 1);
    EXPECT_TRUE(gSdkFunctionNames.empty());
}

TEST_F(SdkTest, LoadingAfterTheLibrariesAppendsTheBranch) {
    WriteLibrary("a.zvl", "Lib", {"c"}, {Command("x", "y", "c")});
    Load();
    WriteSdk("s", Block("fn", "d"));
    LoadSdkHere();
    // The library takes items 0 to 2 (root, category, command), so the SDK root lands at 3,
    // followed by "s" and "fn".
    EXPECT_EQ(RtTreeItemCount(tree_), 6);
    EXPECT_EQ(RtTreeItemValue(tree_, 3), -100);
    EXPECT_EQ(LookupLibraryPath("fn"), "");
}

TEST_F(SdkTest, NamesAndDescriptionsPairByOrder) {
    // Three name blocks but one description: the blank name is dropped, "two" gets an empty
    // description, and the name without an end mark gives nothing.
    WriteSdk("s", GBK("【函数名】 send 【函数结束】【函数名】   【函数结束】【函数名】two【函数结束】") +
                      GBK("【函数说明】first【说明结束】【函数名】unterminated"));
    LoadSdkHere();
    EXPECT_EQ(gSdkFunctionNames, (TextArray{"send", "two"}));
    EXPECT_EQ(gSdkDescriptions, (TextArray{"first", ""}));
    EXPECT_EQ(RtTreeItemValue(tree_, 3), -102);  // the blank block shifts nothing
}

TEST_F(SdkTest, UnreadableOrZeroCutList) {
    // A directory bearing the list's name: it exists, so "s" is not skipped, yet it can't be read
    // as a file.
    std::filesystem::create_directories(root_ / "zav" / "SDK" / "s" /
                                        ("SDK" + RtGbkToUtf8Text(GBK("函数")) + ".txt"));
    Text list = Block("a", "b");
    // The zero byte comes first, so a text cut there is empty and the block behind it is never
    // seen.
    list.insert(0, 1, '\0');
    WriteSdk("t", list);
    LoadSdkHere();
    ASSERT_EQ(RtTreeItemCount(tree_), 3);  // both folder items, no functions
    EXPECT_TRUE(gSdkFunctionNames.empty());
}

struct BetweenCase {
    const char* text;
    const char* start;
    const char* end;
    TextArray expected;
};

TEST(AllTextsBetween, Cases) {
    const BetweenCase cases[] = {
        {"[a][b]", "[", "]", {"a", "b"}},
        {"[ a [b] c]", "[", "]", {"a [b"}},  // a second start mark belongs to the piece
        {"[][x]", "[", "]", {"x"}},
        {"[  ]x]", "[", "]", {}},
        {"[ ][x]", "[", "]", {"x"}},
        {"[a", "[", "]", {}},
        {"<B>x</b><b>y</B>", "<b>", "</b>", {"x", "y"}},  // marks ignore ASCII case
        {"abc", "", "]", {}},
    };
    for (const auto& c : cases) {
        // The old entry must vanish even when nothing is found, so results replace the array's
        // content.
        TextArray pieces{"stale"};
        EXPECT_EQ(AllTextsBetween(c.text, c.start, c.end, pieces), static_cast<int>(c.expected.size()))
            << c.text;
        EXPECT_EQ(pieces, c.expected) << c.text;
    }
}

TEST(AllTextsBetween, Options) {
    TextArray pieces;
    EXPECT_EQ(AllTextsBetween("<B>x</b><b>y</b>", "<b>", "</b>", pieces, true), 1);
    EXPECT_EQ(pieces, (TextArray{"y"}));
    // "abc" has three characters, over the limit of 2, so only "d" stays; the 0 in the later calls
    // drops nothing.
    EXPECT_EQ(AllTextsBetween("[abc][d]", "[", "]", pieces, false, 2), 1);
    EXPECT_EQ(pieces, (TextArray{"d"}));
    // Kept marks go inside the added prefix and suffix: "a" becomes "[a]", then "([a])".
    EXPECT_EQ(AllTextsBetween("[a][b]", "[", "]", pieces, false, 0, "(", ")", true), 2);
    EXPECT_EQ(pieces, (TextArray{"([a])", "([b])"}));
    // The search begins at offset 3, where "[b]" starts, so "[a]" is passed over.
    EXPECT_EQ(AllTextsBetween("[a][b]", "[", "]", pieces, false, 0, {}, {}, false, 3), 1);
    EXPECT_EQ(pieces, (TextArray{"b"}));
}

TEST_F(SdkTest, ListSubFoldersAppendsAndFixesTheFolderText) {
    std::filesystem::create_directories(root_ / "zav" / "SDK" / "b");
    std::filesystem::create_directories(root_ / "zav" / "SDK" / "A");
    std::filesystem::create_directories(root_ / "zav" / "SDK" / ".git");
    ASSERT_TRUE(RtWriteFile(SdkFolder() + "file", "x"));
    Text folder = SdkFolder();
    // Without its trailing separator, the folder text must be completed by the call, which changes
    // its argument in place.
    folder.pop_back();
    TextArray names{"kept"};
    // The result is the array's size afterwards, not the number added: "kept" plus "A" and "b".
    // The plain file and ".git" are left out.
    EXPECT_EQ(ListSubFolders(folder, names, false), 3);
    EXPECT_EQ(names, (TextArray{"kept", "A", "b"}));
    EXPECT_EQ(folder, SdkFolder());
    names.clear();
    EXPECT_EQ(ListSubFolders(folder, names, true), 2);
    EXPECT_EQ(names, (TextArray{SdkFolder() + "A", SdkFolder() + "b"}));
}

}  // namespace
