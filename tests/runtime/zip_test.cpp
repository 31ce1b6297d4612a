// RtZipCheck, RtZipExtract and RtZipInstall: which entries are refused, how
// names decode, and that a refused archive changes nothing.
#include "FolderSnapshot.h"
#include "GbkLiteral.h"
#include "RtZip.h"
#include "ZipMaker.h"

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <map>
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
        RefusalCase{"NoEntries", {}, RtZipRefusal::NotAnArchive},
        // Names the file system cannot hold: a part over 255 bytes (the
        // Chinese one is 176 bytes in GBK but 268 in UTF-8), a path over 4095.
        RefusalCase{"NameLongerThanFileSystemAllows", {kGood, {"zav/" + std::string(300, 'n'), "x"}},
                    RtZipRefusal::BadName},
        RefusalCase{"ChineseNameLongerThanFileSystemAllows",
                    {{"zav/" + [] {
                          std::string name;
                          for (int i = 0; i < 88; ++i) name += "\xD6\xD0";
                          return name;
                      }() + ".zvl",
                      "x"}},
                    RtZipRefusal::BadName},
        RefusalCase{"FolderNameLongerThanFileSystemAllows", {{"zav/" + std::string(256, 'd') + "/x", "x"}},
                    RtZipRefusal::BadName},
        RefusalCase{"PathLongerThanFileSystemAllows",
                    {{"zav" + [] {
                          std::string path;
                          for (int i = 0; i < 17; ++i) path += "/" + std::string(240, 'p');
                          return path;
                      }(),
                      "x"}},
                    RtZipRefusal::BadName}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// Replaces every copy of a name in an archive's bytes (its local and central
// headers), for names that the archive writer cannot take, such as one with
// a zero byte. The two must be of one length.
Bytes WithRawName(Bytes archive, const std::string& stored, const std::string& raw) {
    std::string bytes(archive.begin(), archive.end());
    for (size_t at = bytes.find(stored); at != std::string::npos; at = bytes.find(stored, at + raw.size()))
        bytes.replace(at, stored.size(), raw);
    return Bytes(bytes.begin(), bytes.end());
}

struct AcceptedCase {
    const char* name;
    Bytes archive;
    std::string path;  // GBK, as the check gives it
};

void PrintTo(const AcceptedCase& c, std::ostream* os) {
    *os << c.name;
}

class ZipAcceptedNameTest : public testing::TestWithParam<AcceptedCase> {};

TEST_P(ZipAcceptedNameTest, Accepted) {
    const RtZipCheckResult result = RtZipCheck(GetParam().archive, ProgramLimits());
    ASSERT_EQ(result.refusal, RtZipRefusal::None);
    ASSERT_EQ(result.entries.size(), 1u);
    EXPECT_EQ(result.entries[0].path, GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZipAcceptedNameTest,
    testing::Values(
        // ".." climbs only as a whole part.
        AcceptedCase{"DotsInsideParts", zipmaker::Make({{"zav/v1..2/notes..txt", "x"}}), "zav/v1..2/notes..txt"},
        AcceptedCase{"DotsAroundName", zipmaker::Make({{"zav/..a/b..", "x"}}), "zav/..a/b.."},
        // 乗 is 81 5C in GBK: its trail byte is no folder separator.
        AcceptedCase{"GbkTrailByteBackslash", zipmaker::Make({{"zav/\x81\x5C.txt", "x"}}), "zav/\x81\x5C.txt"},
        // libzip reads a zero byte in a name as a blank.
        AcceptedCase{"ZeroByteInName", WithRawName(zipmaker::Make({{"zav/a\x01" "b", "x"}}), "zav/a\x01" "b",
                                                   std::string("zav/a\0b", 7)),
                     "zav/a b"},
        AcceptedCase{"LongestName", zipmaker::Make({{"zav/" + std::string(255, 'n'), "x"}}),
                     "zav/" + std::string(255, 'n')}),
    [](const testing::TestParamInfo<AcceptedCase>& info) { return std::string(info.param.name); });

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
    const auto before = FolderSnapshot(root_);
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
        EXPECT_NE(RtZipInstall(zipmaker::Make(entries), Folder(), ProgramLimits()), RtZipRefusal::None);
        EXPECT_EQ(FolderSnapshot(root_), before);
    }
    RtZipLimits small = ProgramLimits();
    small.maxTotalBytes = 4;
    EXPECT_EQ(RtZipInstall(zipmaker::Make({{"zav/a", "12345"}}), Folder(), small), RtZipRefusal::TooLarge);
    EXPECT_EQ(RtZipInstall(Bytes{'n', 'o'}, Folder(), ProgramLimits()), RtZipRefusal::NotAnArchive);
    EXPECT_EQ(FolderSnapshot(root_), before);
    // With every top folder allowed, no entry may land on the install's own
    // working files, which it removes once done.
    for (const char* own : {".zav-install", ".zav-install.new", ".zav-backup/x", ".zav-staging/x"}) {
        EXPECT_EQ(RtZipInstall(zipmaker::Make({{"zav/new.txt", "x"}, {own, "x"}}), Folder(), RtZipLimits{}),
                  RtZipRefusal::WriteFailed)
            << own;
        EXPECT_EQ(FolderSnapshot(root_), before) << own;
    }
}

// Installing needs an existing target and does not create it, unlike extracting, which makes its
// output folder.
TEST_F(ZipFolderTest, InstallIntoMissingFolderFails) {
    EXPECT_EQ(RtZipInstall(zipmaker::Make({kGood}), Folder() + "/missing", ProgramLimits()),
              RtZipRefusal::WriteFailed);
    EXPECT_FALSE(fs::exists(root_ / "missing"));
}

// The folder is deeper than the staging folder leaves room for: unpacking
// fails, nothing is thrown, and no staging folder stays.
TEST_F(ZipFolderTest, PathTooLongForTheFolderFailsAndLeavesNoStaging) {
    fs::path deep = root_;
    while (deep.string().size() < 3800) deep /= std::string(200, 'f');
    fs::create_directories(deep);
    const auto before = FolderSnapshot(root_);
    EXPECT_EQ(RtZipInstall(zipmaker::Make({{"zav/" + std::string(250, 'n'), "x"}}), deep.string(),
                           ProgramLimits()),
              RtZipRefusal::WriteFailed);
    EXPECT_EQ(FolderSnapshot(root_), before);
}

// Counts the changes an install makes to the folder; fails the one
// numbered gFailAt, or ends the process at the one numbered gKillAt.
int gStep = 0;
int gFailAt = 0;
int gKillAt = 0;
constexpr int kKilled = 42;

bool CountingStep() {
    ++gStep;
    if (gStep == gKillAt)
        _exit(kKilled);
    return gStep != gFailAt;
}

// Ten libraries replaced, one added, new folders for a file and an empty one.
class ZipInstallStepTest : public ZipFolderTest {
  protected:
    void SetUp() override {
        ZipFolderTest::SetUp();
        AddLibraries();
        for (int i = 1; i <= 10; ++i)
            entries_.push_back({"zav/lib/" + std::to_string(i) + ".zvl", "new " + std::to_string(i)});
        entries_.push_back({"zav/lib/11.zvl", "added"});
        entries_.push_back({"zav_l/new/sub/x.zav", "example"});
        entries_.push_back({"zav/empty/", "", S_IFDIR});
        before_ = FolderSnapshot(root_);
        archive_ = zipmaker::Make(entries_);
    }
    void TearDown() override {
        RtZipSetStepHook(nullptr);
        ZipFolderTest::TearDown();
    }

    void AddLibraries() {
        for (int i = 1; i <= 10; ++i)
            std::ofstream(root_ / "zav" / "lib" / (std::to_string(i) + ".zvl")) << "old " << i;
    }

    // Back to the folder as it was before any install.
    void Reset() {
        fs::remove_all(root_);
        ZipFolderTest::SetUp();
        AddLibraries();
    }

    std::map<std::string, std::string> Installed() const {
        auto tree = before_;
        tree["zav/empty"] = tree["zav_l/new"] = tree["zav_l/new/sub"] = "/";
        for (const Entry& entry : entries_)
            if (entry.type == S_IFREG)
                tree[entry.name] = entry.content;
        return tree;
    }

    // The install, or the recovery, in a child process that ends at the
    // change numbered killAt: the child's exit code, kKilled when it was cut
    // there, 0 when it succeeded first.
    template <typename Work>
    static int CutAt(int killAt, Work work) {
        const pid_t child = fork();
        if (child == 0) {
            gStep = 0;
            gFailAt = 0;
            gKillAt = killAt;
            RtZipSetStepHook(CountingStep);
            _exit(work() ? 0 : 1);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }
    int InstallCutAt(int killAt) const {
        return CutAt(killAt,
                     [&] { return RtZipInstall(archive_, Folder(), ProgramLimits()) == RtZipRefusal::None; });
    }
    int RecoveryCutAt(int killAt) const {
        return CutAt(killAt, [&] { return RtZipRecoverInstall(Folder()); });
    }

    std::vector<Entry> entries_;
    Bytes archive_;
    std::map<std::string, std::string> before_;
};

// The process ends at each change in turn; the next start's recovery leaves
// the folder as before the install or, once the install was complete, with
// the whole archive, never a mix of the two.
TEST_F(ZipInstallStepTest, KilledAtAnyStepIsUndoneAtTheNextStart) {
    int undone = 0;
    int finished = 0;
    int mixed = 0;
    for (int step = 1;; ++step) {
        Reset();
        const int exitCode = InstallCutAt(step);
        if (exitCode != kKilled) {
            // The install ran to its end before this step.
            EXPECT_EQ(exitCode, 0);
            EXPECT_EQ(FolderSnapshot(root_), Installed());
            break;
        }
        const auto cut = FolderSnapshot(root_);
        if (cut.contains("zav/lib/1.zvl") && cut.contains("zav/lib/10.zvl") &&
            cut.at("zav/lib/1.zvl") == "new 1" && cut.at("zav/lib/10.zvl") == "old 10")
            ++mixed;
        ASSERT_TRUE(RtZipRecoverInstall(Folder())) << "step " << step;
        const auto tree = FolderSnapshot(root_);
        if (tree == before_) {
            EXPECT_EQ(finished, 0) << "step " << step << " undone after a later one finished";
            ++undone;
        } else {
            EXPECT_EQ(tree, Installed()) << "step " << step;
            ++finished;
        }
    }
    EXPECT_GT(undone, 20);  // each rename of the swap at least
    EXPECT_GT(finished, 0);
    EXPECT_GT(mixed, 0);  // some steps cut into the middle of the swap
}

// The install was cut in the middle of its swap, and the recovery that
// undoes it is cut short or fails at each of its changes in turn: the
// journal stays until the undo is complete, so the next recovery leaves the
// folder as before the install.
TEST_F(ZipInstallStepTest, RecoveryCutShortIsFinishedByTheNextOne) {
    int swapStep = 0;
    for (int step = 1; swapStep == 0; ++step) {
        Reset();
        ASSERT_EQ(InstallCutAt(step), kKilled) << "the install ended before its swap was cut";
        const auto cut = FolderSnapshot(root_);
        if (cut.contains("zav/lib/5.zvl") && cut.at("zav/lib/5.zvl") == "new 5")
            swapStep = step;
    }
    for (const bool kill : {false, true}) {
        for (int step = 1;; ++step) {
            Reset();
            ASSERT_EQ(InstallCutAt(swapStep), kKilled);
            bool recovered = false;
            if (kill) {
                const int exitCode = RecoveryCutAt(step);
                ASSERT_TRUE(exitCode == kKilled || exitCode == 0) << "step " << step;
                recovered = exitCode == 0;
            } else {
                gStep = 0;
                gFailAt = step;
                RtZipSetStepHook(CountingStep);
                recovered = RtZipRecoverInstall(Folder());
                RtZipSetStepHook(nullptr);
                EXPECT_EQ(recovered, gStep < step) << "step " << step;
            }
            EXPECT_TRUE(RtZipRecoverInstall(Folder())) << "step " << step;
            EXPECT_EQ(FolderSnapshot(root_), before_) << (kill ? "killed" : "failed") << " at step " << step;
            if (recovered) {
                EXPECT_GT(step, 5);  // the undo of the swap and the removal of the journal at least
                break;
            }
        }
    }
    gFailAt = 0;
}

// The recovery of an install cut in its swap cannot put a replaced file
// back (a folder stands in its way): the journal and the backup stay for the
// next recovery, the staging folder goes.
TEST_F(ZipInstallStepTest, UndoThatCannotFinishKeepsTheJournalButNotTheStaging) {
    for (int step = 1;; ++step) {
        Reset();
        ASSERT_EQ(InstallCutAt(step), kKilled) << "the install ended before its swap was cut";
        const auto cut = FolderSnapshot(root_);
        if (cut.contains("zav/lib/5.zvl") && cut.at("zav/lib/5.zvl") == "new 5")
            break;
    }
    ASSERT_TRUE(fs::exists(root_ / ".zav-staging" / "zav" / "lib" / "10.zvl"));
    fs::remove(root_ / "zav" / "lib" / "1.zvl");
    fs::create_directories(root_ / "zav" / "lib" / "1.zvl" / "in the way");
    EXPECT_FALSE(RtZipRecoverInstall(Folder()));
    EXPECT_TRUE(fs::exists(root_ / ".zav-install"));
    EXPECT_TRUE(fs::exists(root_ / ".zav-backup" / "zav" / "lib" / "1.zvl"));
    EXPECT_FALSE(fs::exists(root_ / ".zav-staging"));
    fs::remove_all(root_ / "zav" / "lib" / "1.zvl");
    EXPECT_TRUE(RtZipRecoverInstall(Folder()));
    EXPECT_EQ(FolderSnapshot(root_), before_);
}

// One change fails (as a failed rename does): the install reports it and
// leaves the folder as it was; a failure once the install is complete
// leaves only what the next start removes.
TEST_F(ZipInstallStepTest, FailingStepChangesNothing) {
    RtZipSetStepHook(CountingStep);
    for (int step = 1;; ++step) {
        Reset();
        gStep = 0;
        gFailAt = step;
        const RtZipRefusal result = RtZipInstall(archive_, Folder(), ProgramLimits());
        if (gStep < step) {
            EXPECT_EQ(result, RtZipRefusal::None);
            EXPECT_EQ(FolderSnapshot(root_), Installed());
            break;
        }
        if (result != RtZipRefusal::None) {
            EXPECT_EQ(result, RtZipRefusal::WriteFailed);
            EXPECT_EQ(FolderSnapshot(root_), before_) << "step " << step;
        } else {
            gFailAt = 0;
            EXPECT_TRUE(RtZipRecoverInstall(Folder()));
            EXPECT_EQ(FolderSnapshot(root_), Installed()) << "step " << step;
        }
    }
    gFailAt = 0;
}

// A journal that cannot be read is never acted on: the folder stays as it
// is, and no install runs over it.
TEST_F(ZipInstallStepTest, DamagedJournalIsLeftAlone) {
    const std::vector<std::string> journals = {
        "garbage",
        std::string("zav-install 1\0Rzav/lib/1.zvl\0", 30),               // cut short: no end mark
        std::string("zav-install 1\0A../outside\0E\0", 29),               // climbs out
        std::string("zav-install 1\0A/etc/passwd\0E\0", 29),              // absolute
        std::string("zav-install 9\0Azav/lib/1.zvl\0E\0", 32),            // another format
        std::string("zav-install 1\0Xzav/lib/1.zvl\0E\0", 32),            // no such change
    };
    fs::create_directories(root_ / ".zav-backup" / "zav" / "lib");
    std::ofstream(root_ / ".zav-backup" / "zav" / "lib" / "1.zvl") << "saved";
    for (const std::string& journal : journals) {
        std::ofstream(root_ / ".zav-install", std::ios::binary) << journal;
        const auto damaged = FolderSnapshot(root_);
        EXPECT_FALSE(RtZipRecoverInstall(Folder()));
        EXPECT_EQ(RtZipInstall(archive_, Folder(), ProgramLimits()), RtZipRefusal::WriteFailed);
        EXPECT_EQ(FolderSnapshot(root_), damaged);
    }
}

TEST_F(ZipInstallStepTest, RecoveryRemovesWhatAnInstallLeftBehind) {
    fs::create_directories(root_ / ".zav-staging" / "zav");
    std::ofstream(root_ / ".zav-staging" / "zav" / "x") << "x";
    fs::create_directories(root_ / ".zav-backup");
    std::ofstream(root_ / ".zav-install.new") << "half a journal";
    EXPECT_TRUE(RtZipRecoverInstall(Folder()));
    EXPECT_EQ(FolderSnapshot(root_), before_);
    EXPECT_TRUE(RtZipRecoverInstall(Folder()));
    EXPECT_FALSE(RtZipRecoverInstall(Folder() + "/missing"));
}

// Another program installing into the folder holds it: this install fails
// and changes nothing, and recovery keeps out of the other's way.
TEST_F(ZipInstallStepTest, FolderInUseByAnotherInstall) {
    const int fd = open(Folder().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    std::ofstream(root_ / ".zav-install.new") << "the other's journal";
    const auto busy = FolderSnapshot(root_);
    EXPECT_EQ(RtZipInstall(archive_, Folder(), ProgramLimits()), RtZipRefusal::WriteFailed);
    EXPECT_FALSE(RtZipRecoverInstall(Folder()));
    EXPECT_EQ(FolderSnapshot(root_), busy);
    close(fd);
    EXPECT_EQ(RtZipInstall(archive_, Folder(), ProgramLimits()), RtZipRefusal::None);
    EXPECT_EQ(FolderSnapshot(root_), Installed());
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
