// Files and folders: whole-file reads and writes, GBK paths, folder listing.
#include "GbkLiteral.h"
#include "RtFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace {

class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/zav_files_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    std::string dir_;
};

TEST_F(FilesTest, WritesAndReadsBytesWithZeros) {
    const Text path = dir_ + "/a.bin";
    const Bytes data{0, 1, 2, 0, 255};
    ASSERT_TRUE(RtWriteFile(path, data));
    EXPECT_EQ(RtReadFile(path), data);
    // Writing again truncates.
    ASSERT_TRUE(RtWriteFile(path, Bytes{7}));
    EXPECT_EQ(RtReadFile(path), Bytes{7});
}

TEST_F(FilesTest, AnEmptyByteSetLeavesAFileOfZeroBytes) {
    const Text path = dir_ + "/empty.zvl";
    ASSERT_TRUE(RtWriteFile(path, Bytes{1, 2, 3}));
    ASSERT_TRUE(RtWriteFile(path, Bytes{}));
    EXPECT_TRUE(RtFileExists(path));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
    EXPECT_TRUE(RtReadFile(path).empty());
}

TEST_F(FilesTest, UnreadableAndUnwritablePathsFail) {
    EXPECT_TRUE(RtReadFile(dir_ + "/missing").empty());
    EXPECT_TRUE(RtReadFile(dir_).empty());  // a folder
    EXPECT_TRUE(RtReadFile("").empty());
    EXPECT_FALSE(RtWriteFile(dir_ + "/no/such/folder/x", Bytes{1}));
    EXPECT_FALSE(RtWriteFile("", Bytes{1}));
    EXPECT_FALSE(RtFileExists(dir_ + "/missing"));
}

TEST_F(FilesTest, AFileOverTheLimitIsRefusedUnread) {
    const Text path = dir_ + "/big.bin";
    ASSERT_TRUE(RtWriteFile(path, Bytes(100, 7)));
    EXPECT_EQ(RtReadFile(path, 100).size(), 100u);
    EXPECT_TRUE(RtReadFile(path, 99).empty());
    // A sparse file far larger than memory: refused by its size, not read.
    const Text huge = dir_ + "/huge.bin";
    ASSERT_TRUE(RtWriteFile(huge, Bytes{1}));
    ASSERT_EQ(truncate(huge.c_str(), off_t(1) << 40), 0);
    EXPECT_TRUE(RtReadFile(huge, 1u << 20).empty());
}

TEST_F(FilesTest, PipesAndDevicesAreNotReadAsFiles) {
    // A pipe without a writer would block the open; a device has no end.
    const Text fifo = dir_ + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_TRUE(RtReadFile(fifo).empty());
    EXPECT_TRUE(RtReadFile("/dev/zero", 1u << 20).empty());
}

TEST_F(FilesTest, GbkPathsReachTheFileSystemAsUtf8) {
    const Text path = dir_ + "/" + GBK("支持库.zva");
    ASSERT_TRUE(RtWriteFile(path, Text("abc")));
    std::ifstream in(dir_ + "/支持库.zva", std::ios::binary);  // this source is UTF-8
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "abc");
    EXPECT_EQ(RtReadFile(path), (Bytes{'a', 'b', 'c'}));
    // A byte sequence that is not GBK names no file.
    EXPECT_FALSE(RtWriteFile(dir_ + "/\xFF\xFF", Bytes{1}));
}

TEST_F(FilesTest, ListsFilesOrFoldersMatchingAMask) {
    RtWriteFile(dir_ + "/b.zvl", Text("1"));
    RtWriteFile(dir_ + "/A.ZVL", Text("1"));
    RtWriteFile(dir_ + "/" + GBK("核心.zvl"), Text("1"));
    RtWriteFile(dir_ + "/c.txt", Text("1"));
    ASSERT_TRUE(RtCreateFolder(dir_ + "/SDK/one"));
    EXPECT_EQ(RtListFolder(dir_ + "/", "*.zvl"), (TextArray{"A.ZVL", "b.zvl", GBK("核心.zvl")}));
    EXPECT_EQ(RtListFolder(dir_ + "/", "*.*", kRtFileAttrFolder), (TextArray{".", "..", "SDK"}));

    Text name = RtFindFile(dir_ + "/*.*");
    TextArray all;
    while (!name.empty()) {
        all.push_back(name);
        name = RtFindFile();
    }
    EXPECT_EQ(all, (TextArray{"A.ZVL", "b.zvl", "c.txt", GBK("核心.zvl")}));
    EXPECT_EQ(RtFindFile(), "");
    EXPECT_EQ(RtFindFile(dir_ + "/nothing/*.zvl"), "");
}

TEST_F(FilesTest, CreatesFoldersAndDeletesFiles) {
    const Text folder = dir_ + "/x/y/" + GBK("中文");
    EXPECT_TRUE(RtCreateFolder(folder));
    EXPECT_TRUE(RtIsFolder(folder));
    EXPECT_TRUE(RtCreateFolder(folder));  // already there
    RtWriteFile(folder + "/f", Text("1"));
    EXPECT_FALSE(RtCreateFolder(folder + "/f"));  // a file is in the way
    EXPECT_TRUE(RtDeleteFile(folder + "/f"));
    EXPECT_FALSE(RtDeleteFile(folder + "/f"));
    EXPECT_FALSE(RtDeleteFile(folder));  // not a file
}

TEST(SpecialFolders, DesktopEndsWithASlashAndProgramFolderDoesNot) {
    const Text desktop = RtSpecialFolder(3);
    ASSERT_FALSE(desktop.empty());
    EXPECT_EQ(desktop.back(), '/');
    EXPECT_EQ(RtSpecialFolder(99), "");
    const Text program = RtGetProgramFolder();
    ASSERT_FALSE(program.empty());
    EXPECT_NE(program.back(), '/');
    EXPECT_TRUE(RtFileExists(program + "/" + RtGetProgramFileName()));
}

TEST(TextEncodings, ConvertBothWaysAndSubstituteTheUnmappable) {
    EXPECT_EQ(RtGbkToUtf8Text(GBK("中文abc")), "中文abc");
    EXPECT_EQ(RtUtf8ToGbkText("中文abc"), GBK("中文abc"));
    EXPECT_EQ(RtUtf8ToGbkText("a😀b"), "a?b");
    EXPECT_EQ(RtGbkToUtf8Text(""), "");
}

}  // namespace
