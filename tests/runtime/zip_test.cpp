// RtZipCheck, RtZipExtract and RtZipInstall: which entries are refused, how
// names decode, and that a refused archive changes nothing.
#include "FolderSnapshot.h"
#include "GbkLiteral.h"
#include "RtZip.h"
#include "ZipMaker.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

namespace fs = std::filesystem;
using zipmaker::Entry;

namespace {

// Entries may only go below these two top folders. The other limits keep their defaults, and a
// test that needs a tighter one changes its own copy.
RtZipLimits ProgramLimits() {
    RtZipLimits limits;
    limits.allowedTopFolders = {"zav", "zav_l"};
    return limits;
}

// The name becomes the suffix of the generated test's name, so it must be unique and made of
// letters, digits or underscores.
struct RefusalCase {
    const char* name;
    std::vector<Entry> entries;
    RtZipRefusal refusal;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of a raw dump of the struct.
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class ZipRefusalTest : public testing::TestWithParam<RefusalCase> {};

// A refusal covers the whole archive: the entry list must be empty even where an acceptable entry
// came before the bad one, as in ClimbsOut.
TEST_P(ZipRefusalTest, Refused) {
    const RtZipCheckResult result = RtZipCheck(zipmaker::Make(GetParam().entries), ProgramLimits());
    EXPECT_EQ(result.refusal, GetParam().refusal);
    EXPECT_TRUE(result.entries.empty());
}

const Entry kGood{"zav/good.txt", "good"};

// Names are judged after they are normalised: "zav/./a" becomes "zav/a" and collides with the
// first entry, while "./" leaves nothing and is a bad name. Top folders must match whole, so
// "zav_x" does not pass for "zav", and "zav" itself may not be a file. In the undecodable name,
// 0x81 opens a two-byte GBK character, but 0x20 cannot be its second byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZipRefusalTest,
    testing::Values(
        RefusalCase{"ClimbsOut", {kGood, {"zav/../../evil.txt", "x"}}, RtZipRefusal::BadName},
        RefusalCase{"ClimbsOutWithBackslash", {{"zav\\..\\..\\evil.txt", "x"}}, RtZipRefusal::BadName},
        RefusalCase{"Absolute", {{"/tmp/evil.txt", "x"}}, RtZipRefusal::BadName},
        RefusalCase{"DriveLetter", {{"C:/evil.txt", "x"}}, RtZipRefusal::BadName},
        RefusalCase{"OnlyDots", {{"./", "", S_IFDIR}}, RtZipRefusal::BadName},
        RefusalCase{"Link", {kGood, {"zav/link", "/etc/passwd", S_IFLNK}}, RtZipRefusal::SpecialEntry},
        RefusalCase{"CharacterDevice", {{"zav/dev", "", S_IFCHR}}, RtZipRefusal::SpecialEntry},
        RefusalCase{"Pipe", {{"zav/fifo", "", S_IFIFO}}, RtZipRefusal::SpecialEntry},
        RefusalCase{"OutsideAllowedFolders", {kGood, {"other/x.txt", "x"}}, RtZipRefusal::OutsideFolders},
        RefusalCase{"FileInProgramFolderItself", {{"zavide", "x"}}, RtZipRefusal::OutsideFolders},
        RefusalCase{"TopFolderAsFile", {{"zav", "x"}}, RtZipRefusal::OutsideFolders},
        RefusalCase{"SimilarTopFolder", {{"zav_x/a", "x"}}, RtZipRefusal::OutsideFolders},
        RefusalCase{"SamePathTwice", {{"zav/a", "1"}, {"zav/./a", "2"}}, RtZipRefusal::Conflict},
        RefusalCase{"FileWhereFolderIsNeeded", {{"zav/a", "1"}, {"zav/a/b", "2"}}, RtZipRefusal::Conflict},
        RefusalCase{"FolderOverFile", {{"zav/a", "1"}, {"zav/a/", "", S_IFDIR}}, RtZipRefusal::Conflict},
        RefusalCase{"UndecodableGbkName", {{"zav/\x81\x20.txt", "x"}}, RtZipRefusal::BadName},
        RefusalCase{"NoEntries", {}, RtZipRefusal::NotAnArchive}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST(ZipCheck, GarbageAndEmptyAreNoArchives) {
    EXPECT_EQ(RtZipCheck({}).refusal, RtZipRefusal::NotAnArchive);
    EXPECT_EQ(RtZipCheck(Bytes{'P', 'K', 3, 4, 0, 0}).refusal, RtZipRefusal::NotAnArchive);
    Bytes cut = zipmaker::Make({kGood});
    // A ZIP ends with its end-of-central-directory record, 22 bytes when there is no archive
    // comment. Cutting 10 bytes breaks that record although the entries before it are still whole.
    cut.resize(cut.size() - 10);
    EXPECT_EQ(RtZipCheck(cut).refusal, RtZipRefusal::NotAnArchive);
}

TEST(ZipCheck, Limits) {
    RtZipLimits limits = ProgramLimits();
    // The limit is inclusive: two entries pass, the third is one too many.
    limits.maxEntries = 2;
    EXPECT_EQ(RtZipCheck(zipmaker::Make({{"zav/a", "1"}, {"zav/b", "2"}}), limits).refusal,
              RtZipRefusal::None);
    EXPECT_EQ(RtZipCheck(zipmaker::Make({{"zav/a", "1"}, {"zav/b", "2"}, {"zav/c", "3"}}), limits).refusal,
              RtZipRefusal::TooManyEntries);
    // Start again from the defaults, or the limit of two entries would still apply to the size
    // checks.
    limits = ProgramLimits();
    // The sum over all entries counts, and the limit is inclusive: 524288 + 524288 = 1048576
    // passes, one byte more is refused. No single entry comes near the limit.
    limits.maxTotalBytes = 1 << 20;
    // Zeros pack small, so only the unpacked size counts.
    const std::string half(1 << 19, '\0');
    EXPECT_EQ(RtZipCheck(zipmaker::Make({{"zav/a", half}, {"zav/b", half}}), limits).refusal,
              RtZipRefusal::None);
    EXPECT_EQ(RtZipCheck(zipmaker::Make({{"zav/a", half}, {"zav/b", half + "x"}}), limits).refusal,
              RtZipRefusal::TooLarge);
}

// Whatever the encoding in the archive, the resulting paths are GBK with forward slashes. The
// second entry is the one marked as UTF-8, so its bytes are converted; the first one's bytes are
// already GBK and stay as they are.
TEST(ZipCheck, NamesAreGbkUnlessMarkedUtf8) {
    const RtZipCheckResult result =
        RtZipCheck(zipmaker::Make({
                       {"zav_l/\xD6\xD0\xCE\xC4.txt", "gbk"},
                       {"zav_l/\xE4\xB8\xAD/\xE6\x96\x87.txt", "utf8", S_IFREG, true},
                       {"zav\\sub\\x.txt", "backslash"},
                       {"zav/dir/", "", S_IFDIR},
                   }),
                   ProgramLimits());
    ASSERT_EQ(result.refusal, RtZipRefusal::None);
    ASSERT_EQ(result.entries.size(), 4u);
    EXPECT_EQ(result.entries[0].path, GBK("zav_l/中文.txt"));
    EXPECT_EQ(result.entries[1].path, GBK("zav_l/中/文.txt"));
    EXPECT_EQ(result.entries[2].path, "zav/sub/x.txt");
    // The closing slash is dropped from a folder's path; the folder flag tells it from a file.
    EXPECT_EQ(result.entries[3].path, "zav/dir");
    EXPECT_TRUE(result.entries[3].folder);
    EXPECT_EQ(result.entries[0].size, 3u);
}

// Gives each test a small program folder of its own under the temporary directory. Process id and
// test name are both in the folder's name, so tests running in parallel processes do not share
// one.
class ZipFolderTest : public testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("zip_test_" + std::to_string(getpid()) + "_" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left, so each test starts
        // from the same contents.
        fs::remove_all(root_);
        fs::create_directories(root_ / "zav" / "lib");
        fs::create_directories(root_ / "zav_l");
        // The unnamed stream is destroyed at the end of the statement, so the file is written and
        // closed before the test reads it.
        std::ofstream(root_ / "zav" / "lib" / "old.zvl") << "old library";
        std::ofstream(root_ / "zavide") << "program";
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string Folder() const { return root_.string(); }
    fs::path root_;
};

TEST_F(ZipFolderTest, InstallReplacesAndAdds) {
    const Bytes archive = zipmaker::Make({{"zav/lib/old.zvl", "new library"},
                                          {"zav_l/example/demo.zav", "demo"},
                                          {"zav/empty/", "", S_IFDIR}});
    ASSERT_EQ(RtZipInstall(archive, Folder(), ProgramLimits()), RtZipRefusal::None);
    auto tree = FolderSnapshot(root_);
    EXPECT_EQ(tree["zav/lib/old.zvl"], "new library");
    EXPECT_EQ(tree["zav_l/example/demo.zav"], "demo");
    EXPECT_EQ(tree["zav/empty"], "/");
    EXPECT_EQ(tree["zavide"], "program");
    // Folders count too: zav, zav/lib, zav/lib/old.zvl, zav/empty, zav_l, zav_l/example,
    // zav_l/example/demo.zav and zavide.
    EXPECT_EQ(tree.size(), 8u);  // nothing else, no staging folder left
}

TEST_F(ZipFolderTest, RefusedArchivesChangeNothing) {
    fs::create_symlink("/tmp", root_ / "zav" / "outside");
    // Taken after the link is made, so that the link belongs to the starting state.
    const auto before = FolderSnapshot(root_);
    // Each archive begins with an acceptable new file. An install that wrote entries while still
    // checking would leave zav/new.txt behind and fail the comparison. "zav/lib" lies in an
    // allowed folder and clashes only with the folder already on disk, so the target has to be
    // examined before anything is written.
    const std::vector<std::vector<Entry>> archives = {
        {{"zav/new.txt", "x"}, {"../escape.txt", "x"}},
        {{"zav/new.txt", "x"}, {"zav/link", "/etc", S_IFLNK}},
        {{"zav/new.txt", "x"}, {"/abs.txt", "x"}},
        {{"zav/new.txt", "x"}, {"zavide", "replaced"}},
        // A file where the folder holds a folder, and a folder over a file.
        {{"zav/new.txt", "x"}, {"zav/lib", "file over folder"}},
        {{"zav/new.txt", "x"}, {"zavide/x", "under a file"}},
    };
    for (const auto& entries : archives) {
        // The reasons differ between the archives, so any refusal will do here.
        EXPECT_NE(RtZipInstall(zipmaker::Make(entries), Folder(), ProgramLimits()), RtZipRefusal::None);
        EXPECT_EQ(FolderSnapshot(root_), before);
    }
    RtZipLimits small = ProgramLimits();
    // The single entry unpacks to 5 bytes, one over this limit.
    small.maxTotalBytes = 4;
    EXPECT_EQ(RtZipInstall(zipmaker::Make({{"zav/a", "12345"}}), Folder(), small), RtZipRefusal::TooLarge);
    EXPECT_EQ(RtZipInstall(Bytes{'n', 'o'}, Folder(), ProgramLimits()), RtZipRefusal::NotAnArchive);
    EXPECT_EQ(FolderSnapshot(root_), before);
}

// Installing needs an existing target and does not create it, unlike extracting, which makes its
// output folder.
TEST_F(ZipFolderTest, InstallIntoMissingFolderFails) {
    EXPECT_EQ(RtZipInstall(zipmaker::Make({kGood}), Folder() + "/missing", ProgramLimits()),
              RtZipRefusal::WriteFailed);
    EXPECT_FALSE(fs::exists(root_ / "missing"));
}

// Without limits passed in, any top folder is accepted, and so is a file at the top level such as
// c.txt.
TEST_F(ZipFolderTest, ExtractFileIntoFolder) {
    const Bytes archive = zipmaker::Make({{"a/b.txt", "b"}, {"c.txt", "c", S_IFREG, false, true}});
    {
        // The block closes the stream, so the archive is completely on disk before it is opened
        // for extraction.
        std::ofstream out(root_ / "1.zip", std::ios::binary);
        out.write(reinterpret_cast<const char*>(archive.data()),
                  static_cast<std::streamsize>(archive.size()));
    }
    ASSERT_TRUE(RtZipExtract(Folder() + "/1.zip", Folder() + "/out"));
    auto tree = FolderSnapshot(root_ / "out");
    EXPECT_EQ(tree["a/b.txt"], "b");
    EXPECT_EQ(tree["c.txt"], "c");
    // Starts as None so that the check below proves the failed call filled it in.
    RtZipRefusal refusal = RtZipRefusal::None;
    std::ofstream(root_ / "bad.zip") << "not a zip";
    EXPECT_FALSE(RtZipExtract(Folder() + "/bad.zip", Folder() + "/out2", {}, &refusal));
    EXPECT_EQ(refusal, RtZipRefusal::NotAnArchive);
    // An archive that does not exist also returns false, and the refusal pointer may be left out.
    EXPECT_FALSE(RtZipExtract(Folder() + "/none.zip", Folder() + "/out2"));
    // Neither failed call may create its target folder.
    EXPECT_FALSE(fs::exists(root_ / "out2"));
}

}  // namespace
