// Files and folders: whole-file reads and writes, GBK paths, folder listing.
#include "GbkLiteral.h"
#include "RtFiles.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>

namespace {

// Gives each test a fresh folder of its own, so tests cannot see each other's files and a listing
// shows just what the test made. mkdtemp writes the final name into its argument, so the pattern
// has to be a writable array. dir_ has no trailing slash; tests add one themselves.
class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/zav_files_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    // The recursive removal also takes subfolders, pipes and files without any permission bits.
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    std::string dir_;
};

TEST_F(FilesTest, WritesAndReadsBytesWithZeros) {
    const Text path = dir_ + "/a.bin";
    // Zeros at the start and in the middle show that the length does not come from a terminator.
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
    // RtReadFile returns an empty set for a failure as well, so the size is taken from stat to
    // prove that the file exists with zero bytes.
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
    EXPECT_TRUE(RtReadFile(path).empty());
}

TEST_F(FilesTest, UnreadableAndUnwritablePathsFail) {
    EXPECT_TRUE(RtReadFile(dir_ + "/missing").empty());
    EXPECT_TRUE(RtReadFile(dir_).empty());  // a folder
    EXPECT_TRUE(RtReadFile("").empty());
    // Missing parent folders are not created by a write.
    EXPECT_FALSE(RtWriteFile(dir_ + "/no/such/folder/x", Bytes{1}));
    EXPECT_FALSE(RtWriteFile("", Bytes{1}));
    EXPECT_FALSE(RtFileExists(dir_ + "/missing"));
}

TEST_F(FilesTest, AFileOverTheLimitIsRefusedUnread) {
    const Text path = dir_ + "/big.bin";
    ASSERT_TRUE(RtWriteFile(path, Bytes(100, 7)));
    // The limit is inclusive: 100 bytes pass at 100. At 99 the result is empty, not the first 99
    // bytes.
    EXPECT_EQ(RtReadFile(path, 100).size(), 100u);
    EXPECT_TRUE(RtReadFile(path, 99).empty());
    // A sparse file far larger than memory: refused by its size, not read.
    const Text huge = dir_ + "/huge.bin";
    ASSERT_TRUE(RtWriteFile(huge, Bytes{1}));
    // Extends the one-byte file to 1 TiB without allocating the blocks in between; the limit below
    // is 1 MiB.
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

// Runs f in a child process and gives its exit status (-1 when it died).
int InChild(const std::function<int()>& f) {
    // Resource limits and dropped capabilities end with the child, so the test process keeps its
    // own.
    const pid_t pid = fork();
    if (pid == 0) {
        // _exit skips the exit handlers and the flushing of output buffers copied from the parent,
        // which would otherwise print their contents twice.
        _exit(f());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    // A child killed by a signal has no exit status and gives -1, so it cannot be mistaken for a
    // returned 0 or 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Root writes into read-only folders; without these capabilities it obeys
// the permission bits like anyone else. False when they cannot be dropped.
bool DropFileAccessOverride() {
    // Version 3 of this interface spreads the capability bits over two 32-bit words, hence the
    // array of two. Process id 0 means the caller.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    // The present sets are read first, so that the call below changes just the three bits cleared
    // here.
    if (syscall(SYS_capget, &header, data) != 0) {
        return false;
    }
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
        // The quotient picks the word and the remainder the bit. CAP_DAC_OVERRIDE is 1, so it
        // clears bit 1 of word 0. Clearing the effective set is enough, as the kernel checks that
        // one.
        data[cap / 32].effective &= ~(1u << (cap % 32));
    }
    return syscall(SYS_capset, &header, data) == 0;
}

// Adds a file with known content that the tests try to overwrite under conditions that make the
// write fail. The base SetUp has to run first, because path_ is built from the folder it creates.
class WriteFailureTest : public FilesTest {
  protected:
    void SetUp() override {
        FilesTest::SetUp();
        path_ = dir_ + "/lib.zvl";
        ASSERT_TRUE(RtWriteFile(path_, Text("the old library")));
    }
    // The old file is whole and nothing was left beside it.
    void ExpectOldFileKept() {
        EXPECT_EQ(RtReadFile(path_), RtToBytes("the old library"));
        // The mask matches every name, so a temporary file left behind by a failed write would
        // show up here.
        EXPECT_EQ(RtListFolder(dir_ + "/", "*"), (TextArray{"lib.zvl"}));
    }
    Text path_;
};

TEST_F(WriteFailureTest, AFileSizeLimitKeepsTheOldFile) {
    struct Case {
        size_t size;
        rlim_t limit;
    };
    // Small enough to sit in the write buffer until the final flush; larger
    // than the buffer, written at once.
    for (const Case c : {Case{10000, 4096}, Case{1 << 20, 65536}, Case{4097, 4096}}) {
        const int status = InChild([&] {
            // By default this signal ends the process when a file grows past the limit. Ignored,
            // it lets the write fail with an error that RtWriteFile can report; otherwise the
            // status would be -1.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{c.limit, c.limit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                // Status 2 keeps a failed setup apart from a failed write, which gives 1.
                return 2;
            }
            return RtWriteFile(path_, Bytes(c.size, 'x')) ? 0 : 1;
        });
        EXPECT_EQ(status, 1) << c.size;
        ExpectOldFileKept();
    }
    // Within the limit the write succeeds.
    EXPECT_EQ(InChild([&] {
                  // Exactly 4096 bytes fit a limit of 4096, so the signal is never raised and
                  // needs no handling here.
                  const rlimit limit{4096, 4096};
                  setrlimit(RLIMIT_FSIZE, &limit);
                  return RtWriteFile(path_, Bytes(4096, 'y')) ? 0 : 1;
              }),
              0);
    EXPECT_EQ(RtReadFile(path_), Bytes(4096, 'y'));
}

TEST_F(WriteFailureTest, AReadOnlyFolderKeepsTheOldFile) {
    // Without write permission on the folder, no file can be created, renamed or removed in it,
    // although the old file itself is still writable.
    ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
    const int status = InChild([&] {
        if (geteuid() == 0 && !DropFileAccessOverride()) {
            return 2;
        }
        return RtWriteFile(path_, Text("new")) ? 0 : 1;
    });
    // The permission comes back before the skip or any check, because TearDown must be able to
    // delete the folder's contents.
    chmod(dir_.c_str(), 0755);
    if (status == 2) {
        GTEST_SKIP() << "running as root and the file-access capabilities cannot be dropped";
    }
    EXPECT_EQ(status, 1);
    ExpectOldFileKept();
}

TEST_F(FilesTest, WritingReplacesTheWholeFileAndKeepsItsPermissions) {
    const Text path = dir_ + "/a.zva";
    ASSERT_TRUE(RtWriteFile(path, Bytes(100000, 'a')));
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    // Five bytes replace 100000, so any remainder of the old content would show in the comparison.
    ASSERT_TRUE(RtWriteFile(path, Text("short")));
    EXPECT_EQ(RtReadFile(path), RtToBytes("short"));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask strips the file type bits from st_mode and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(RtListFolder(dir_ + "/", "*"), (TextArray{"a.zva"}));
    // A new file gets the usual permissions, not those of a temporary file.
    const mode_t mask = umask(0022);
    ASSERT_TRUE(RtWriteFile(dir_ + "/new.zva", Text("n")));
    umask(mask);
    ASSERT_EQ(stat((dir_ + "/new.zva").c_str(), &st), 0);
    // The usual 0666 less the mask 0022 gives 0644; a file made by mkstemp would have 0600.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(FilesTest, DevicesPipesAndFoldersAreNotReplaced) {
    const Text fifo = dir_ + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_TRUE(RtCreateFolder(dir_ + "/folder"));
    // Opening a pipe for writing blocks while nobody reads it, so the refusal has to come before
    // such an open.
    for (const Text& path : {fifo, dir_ + "/folder", Text("/dev/null")}) {
        EXPECT_FALSE(RtWriteFile(path, Text("x"))) << path;
    }
    // A replacement by renaming would turn these nodes into regular files, so their types are
    // checked again afterwards.
    struct stat st {};
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    ASSERT_EQ(stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(FilesTest, AFailedReadSaysWhy) {
    RtWriteFile(dir_ + "/small", Text("abc"));
    RtWriteFile(dir_ + "/empty", Bytes{});
    RtWriteFile(dir_ + "/locked", Text("abc"));
    // The content is written first, since nothing but an override of the permission bits gets in
    // after this.
    chmod((dir_ + "/locked").c_str(), 0);
    mkfifo((dir_ + "/pipe").c_str(), 0600);
    struct Case {
        Text path;
        size_t limit;
        RtReadFailure failure;
        size_t size;
    };
    // "small" holds three bytes, so it passes a limit of 100 and is too large for 2. A path that
    // runs through a file counts as missing. The empty file gives None with size 0, which the size
    // alone could not tell from a failure.
    const Case cases[] = {
        {dir_ + "/small", 100, RtReadFailure::None, 3},
        {dir_ + "/empty", 100, RtReadFailure::None, 0},
        {dir_ + "/small", 2, RtReadFailure::TooLarge, 0},
        {dir_ + "/missing", 100, RtReadFailure::Missing, 0},
        {dir_ + "/small/below", 100, RtReadFailure::Missing, 0},
        {"", 100, RtReadFailure::Missing, 0},
        {dir_, 100, RtReadFailure::NotAFile, 0},
        {dir_ + "/pipe", 100, RtReadFailure::NotAFile, 0},
        {"/dev/zero", 100, RtReadFailure::NotAFile, 0},
    };
    for (const Case& c : cases) {
        // No row expects this starting value, so a call that leaves the argument unset is caught,
        // on success as well.
        RtReadFailure failure = RtReadFailure::Unreadable;
        EXPECT_EQ(RtReadFile(c.path, c.limit, failure).size(), c.size) << c.path;
        EXPECT_EQ(failure, c.failure) << c.path;
    }
    // A file its reader may not read (root may read anything).
    const int status = InChild([&] {
        if (geteuid() == 0 && !DropFileAccessOverride()) {
            return 2;
        }
        RtReadFailure failure = RtReadFailure::None;
        return RtReadFile(dir_ + "/locked", 100, failure).empty() && failure == RtReadFailure::Unreadable ? 0
                                                                                                          : 1;
    });
    // Status 2 means root could not give up its override; just this last check is then left out.
    if (status != 2) {
        EXPECT_EQ(status, 0);
    }
}

TEST_F(FilesTest, GbkPathsReachTheFileSystemAsUtf8) {
    const Text path = dir_ + "/" + GBK("支持库.zva");
    ASSERT_TRUE(RtWriteFile(path, Text("abc")));
    // Opening the file with the standard library and a UTF-8 name checks the name on disk without
    // going through the runtime's own conversion.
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
    // The folder listing includes "." and ".." but not the nested "one", so it does not descend.
    // The file listing above leaves folders out.
    EXPECT_EQ(RtListFolder(dir_ + "/", "*.*", kRtFileAttrFolder), (TextArray{".", "..", "SDK"}));

    // A call with a mask starts a search and returns the first name; calls without arguments
    // continue it. An empty name marks the end, and asking again after the end stays empty.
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

// Names in name order: ASCII letters folded, trail bytes of double-byte
// characters exact (0x81 0x42 before 0x81 0x61, though "B" folds to "b").
TEST_F(FilesTest, ListsInNameOrder) {
    for (const Text& name :
         {Text("b"), Text("B"), Text("a"), Text("\x81\x61"), Text("\x81\x42"), Text("_")}) {
        ASSERT_TRUE(RtWriteFile(dir_ + "/" + name, Text("1"))) << name;
    }
    // "_" is 0x5F and comes before "a" at 0x61, so letters fold to lower case; folded to upper
    // case, "A" would come first. "B" and "b" are equal when folded and then go by byte value. An
    // empty mask lists every file here, although RtMaskMatches lets it match only an empty name.
    EXPECT_EQ(RtListFolder(dir_ + "/", ""), (TextArray{"_", "a", "B", "b", "\x81\x42", "\x81\x61"}));
}

TEST(MaskMatches, WildcardsStepByCharacters) {
    // Several rows need a star to be tried again at a later place. In "*ab" against "aab" the
    // first "a" fits but the next character is no "b", so the star has to take one more. In
    // "*ab*ab" against "abxabab" the second star must cover "xab" for the mask to reach the end.
    const struct {
        const char* mask;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.zvl", "core.zvl", true},
        {"*.zvl", "CORE.ZVL", true},
        {"*.ZVL", "core.zvl", true},
        {"*.zvl", "core.zvl.bak", false},
        {"*.zvl", ".zvl", true},
        {"*.*", "README", true},  // every name, as on the system the masks come from
        {"*", "", true},
        {"", "", true},
        {"", "a", false},
        {"?.dat", "a.dat", true},
        {"?.dat", "ab.dat", false},
        {"?.dat", "\xD6\xD0.dat", true},  // one double-byte character is one "?"
        {"??.dat", "\xD6\xD0.dat", false},
        {"\xD6\xD0*", "\xD6\xD0\xCE\xC4", true},
        {"*A*", "\x81\x41", false},  // a trail byte is no character of its own
        {"*a*", "\x81\x41", false},
        {"\x81\x41", "\x81\x61", false},  // trail bytes are never folded
        {"a*b*c", "axxbyyc", true},
        {"a*b*c", "axxbyyb", false},
        {"*ab", "aab", true},
        {"*ab*ab", "abxabab", true},
        {"[a].txt", "[a].txt", true},  // brackets and backslashes are plain characters
        {"[a].txt", "a.txt", false},
        {"a\\*", "a\\b", true},
        {"a\\*", "ab", false},
        {"**?", "x", true},
        {"**?", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RtMaskMatches(c.mask, c.name), c.matches) << c.mask << " " << c.name;
    }
}

TEST_F(FilesTest, CreatesFoldersAndDeletesFiles) {
    // The parents x and y do not exist yet and are created along the way.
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
    // A file name can be appended directly to this folder, while the program folder needs a "/" in
    // between, as the last check does.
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
    // The emoji takes four bytes in UTF-8 but becomes a single "?".
    EXPECT_EQ(RtUtf8ToGbkText("a😀b"), "a?b");
    EXPECT_EQ(RtGbkToUtf8Text(""), "");
}

}  // namespace
