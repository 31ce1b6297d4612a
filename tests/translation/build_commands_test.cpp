// The build commands through a fake host: their output lines in order, the
// files and SDK folders they write, the site settings, missing SDKs and every
// failure of the file system; and the helpers under them.
#include "BuildCommands.h"

#include "fake_build_host.h"
#include "translator_catalogue.h"

#include "Encoding.h"
#include "GbkLiteral.h"
#include "GbkPage.h"
#include "RtFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <limits>

using build_test::FakeHost;
using translator_test::G;
using translator_test::TestCatalogue;

namespace {

namespace fs = std::filesystem;

// Returns the file's bytes as they are stored, so a test on GBK output compares with G() text or
// plain ASCII.
Text ReadText(const Text& path) {
    return RtToText(RtReadFile(path));
}

// What a GBK file that does not open with "<?php" begins with.
Text PhpBlock(std::string_view code) {
    // Closes the block it opens, so page settings put in it stand apart and the editor's code
    // follows the "?>".
    return "<?php " + Text(code) + "?>";
}

// A program folder of the test's own with SDK folders in its zav/SDK/, and an
// output folder.
class BuildTest : public ::testing::Test {
  protected:
    // The order matters: base_ is built from RtGetProgramFolder(), so the program folder has to be
    // set before it. The ASSERT lines end a test whose folders could not be made, before it can
    // fail for a misleading reason.
    void SetUp() override {
        catalogue_.Reload();  // no libraries: the names stay as written
        RtTestSetProgramFolder(catalogue_.Folder() + "kit");
        base_ = RtGetProgramFolder() + "/zav/SDK/";
        // missing_ gets no folder here; the tests of an absent SDK depend on that.
        for (const Text& sdk : {mail_, db_}) {
            ASSERT_TRUE(RtCreateFolder(base_ + sdk + "/lib"));
            ASSERT_TRUE(RtWriteFile(base_ + sdk + "/Init.php", "<?php // " + sdk));
            ASSERT_TRUE(RtWriteFile(base_ + sdk + "/lib/more.php", "more"));
        }
        out_ = catalogue_.Folder() + "out/";
        ASSERT_TRUE(RtCreateFolder(out_));
        // Two clock readings in milliseconds for one compile: 2500 - 1000 = 1500, which the output
        // shows as "1.5" seconds.
        host_.ticks = {1000, 2500};
    }
    // The program folder is set through a free function and would outlast the fixture, so it is
    // put back for the tests that follow.
    void TearDown() override { RtTestSetProgramFolder(""); }

    // An editor line, left in UTF-8 as the editor text is; the expected messages go through G()
    // because the output is GBK. Its "\r\n" lets it be joined straight to the next line.
    static std::string Uses(const Text& sdk) { return "内部ZAV引入SDK(\"" + sdk + "\")\r\n"; }
    // The messages give the path without its first character, the leading slash:
    // /t/kit/zav/SDK/mail is shown as t/kit/zav/SDK/mail.
    Text Shown(const Text& sdk) const { return (base_ + sdk).substr(1); }
    Text Exported(const Text& sdk) const { return G("导出SDK： '") + Shown(sdk) + G("'  成功\r\n"); }
    Text Missing(const Text& sdk) const {
        return G("导出SDK： '") + Shown(sdk) + G("'  失败 该SDK不存在\r\n");
    }
    // Queues one accepted answer of the save dialog, so call it before each compile that is to get
    // a file name. With nothing queued the dialog counts as cancelled.
    void Choose(const Text& file) { host_.dialogAnswers.emplace_back(true, file); }

    // Its Folder() ends with a slash and is the root of both kit/ and out/.
    TestCatalogue catalogue_;
    FakeHost host_;
    const Text mail_ = "mail";
    const Text db_ = "db";
    const Text missing_ = "missing";
    // Ends with a slash, as out_ does; the tests append names to both directly.
    Text base_;
    Text out_;
};

TEST_F(BuildTest, CompileWithoutSdkReportsEachStep) {
    host_.editorText = "<?php\r\necho \"你好\"\r\n?>";
    const Text file = out_ + G("程序.php");
    Choose(file);
    CompileToFile(host_);
    const std::vector<Text> expected = {
        G("正在保存文件....\r\n"),
        G("正在连接静态库请稍候\r\n"),
        G("正在编译文档使用的命令....\r\n"),
        G("正在导出所用到的SDK文件\r\n"),
        G("用时：.1.5 秒\r\n"),
        G("编译文件成功...文件：.") + file + "\r\n",
    };
    // Compares the whole list, so an additional, absent or reordered line fails too. These six
    // lines are the full run without an SDK; the line counts in the other compile tests build on
    // them.
    EXPECT_EQ(host_.output, expected);
    ASSERT_EQ(host_.dialogs.size(), 1u);
    const FileDialogRequest& request = host_.dialogs[0].request;
    EXPECT_EQ(request.kind, 1);
    EXPECT_EQ(request.title, G("编译："));
    EXPECT_EQ(request.filter, G("PHP工程（*.php）|*.php"));
    EXPECT_EQ(request.defaultExtension, std::optional<Text>("php"));
    // The text already opens with "<?php", so the settings go in right after that tag and not in a
    // block of their own. The statement also gains the semicolon it lacked.
    EXPECT_EQ(ReadText(file), G("<?php ") + Text(kGbkPageSettings) + G("\r\necho \"你好\";\r\n?>"));
    // Without an SDK in use, not even an empty SDK folder may be left beside the program.
    EXPECT_FALSE(RtFileExists(out_ + "SDK"));
    EXPECT_TRUE(host_.boxes.empty());
}

TEST_F(BuildTest, AnSdkUsedTwiceIsCopiedOnce) {
    host_.editorText = Uses(mail_) + Uses(mail_) + "echo 1";
    // An older copy is put in place first, so that the check of Init.php below tells overwriting
    // from skipping.
    ASSERT_TRUE(RtCreateFolder(out_ + "SDK/" + mail_));
    ASSERT_TRUE(RtWriteFile(out_ + "SDK/" + mail_ + "/Init.php", "old"));
    Choose(out_ + "a.php");
    CompileToFile(host_);
    // The six lines of a plain compile plus one export line; exporting once for each use would
    // give eight.
    ASSERT_EQ(host_.output.size(), 7u);
    EXPECT_EQ(host_.output[3], G("正在导出所用到的SDK文件\r\n"));
    EXPECT_EQ(host_.output[4], Exported(mail_));
    // Spells the shown path out once, so that a mistake in Shown() cannot hide in both the
    // expected and the actual text.
    EXPECT_EQ(Shown(mail_), catalogue_.Folder().substr(1) + "kit/zav/SDK/mail");
    EXPECT_EQ(host_.output[5], G("用时：.1.5 秒\r\n"));
    // Copied under its own name, overwriting what was there.
    EXPECT_EQ(ReadText(out_ + "SDK/" + mail_ + "/Init.php"), "<?php // " + mail_);
    EXPECT_EQ(ReadText(out_ + "SDK/" + mail_ + "/lib/more.php"), "more");
    const Text php = ReadText(out_ + "a.php");
    // The include is relative to the written file, which is why the SDK is copied into a folder
    // beside it.
    EXPECT_NE(php.find("include \"SDK/" + mail_ + "/Init.php\";"), Text::npos) << php;
}

TEST_F(BuildTest, Utf8OutputHoldsTheUtf8BytesAndTheUtf8Entry) {
    host_.editorText = Uses(db_) + "echo \"中文\"";
    host_.encoding = OutputEncoding::Utf8;
    Choose(out_ + "u.php");
    CompileToFile(host_);
    const Bytes bytes = RtReadFile(out_ + "u.php");
    const std::string utf8(bytes.begin(), bytes.end());
    // Unlike GBK output, this has no settings block in front, and the include names Init_utf8.php.
    // SetUp makes no such file, so the name is chosen by the encoding and not by what the SDK
    // folder holds.
    EXPECT_EQ(utf8, "include \"SDK/" + db_ + "/Init_utf8.php\";\r\n\necho \"中文\";");
}

TEST_F(BuildTest, GbkOutputHoldsTheGbkBytes) {
    host_.editorText = "echo \"中文\"";
    Choose(out_ + "g.php");
    CompileToFile(host_);
    // Compared as bytes, so a text left in UTF-8 cannot pass.
    EXPECT_EQ(RtReadFile(out_ + "g.php"), RtToBytes(PhpBlock(kGbkPageSettings) + G("echo \"中文\";")));
}

TEST_F(BuildTest, CancelledOrNamelessCompileWritesNothing) {
    host_.editorText = "echo 1";
    // No answer is queued, which stands for a cancelled dialog; the second run accepts the dialog
    // with an empty name. Both must give the same two lines.
    CompileToFile(host_);
    host_.dialogAnswers.emplace_back(true, "");
    CompileToFile(host_);
    const std::vector<Text> once = {G("正在保存文件....\r\n"), G("取消编译文件....\r\n")};
    std::vector<Text> expected = once;
    expected.insert(expected.end(), once.begin(), once.end());
    EXPECT_EQ(host_.output, expected);
}

TEST_F(BuildTest, EmptyEditorEndsSilently) {
    CompileToFile(host_);
    // Tried without site settings here and with them below, so that the silence comes from the
    // empty editor in both cases.
    DebugRun(host_);
    host_.siteFolder = out_;
    host_.siteDomain = "localhost";
    DebugRun(host_);
    EXPECT_TRUE(host_.output.empty());
    EXPECT_TRUE(host_.dialogs.empty());
    EXPECT_TRUE(host_.urls.empty());
    EXPECT_FALSE(RtFileExists(out_ + "demo.php"));
}

TEST_F(BuildTest, AMissingSdkEndsTheCompileAndKeepsWhatWasCopied) {
    // The absent SDK stands between two present ones: mail_ shows that earlier copies stay, db_
    // that the export stops at the first failure.
    host_.editorText = Uses(mail_) + Uses(missing_) + Uses(db_) + "echo 1";
    Choose(out_ + "m.php");
    CompileToFile(host_);
    // The four step lines, one export and one failure; neither the time nor a success line
    // follows.
    ASSERT_EQ(host_.output.size(), 6u);
    EXPECT_EQ(host_.output[4], Exported(mail_));
    EXPECT_EQ(host_.output[5], Missing(missing_));
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].text, G("SDK打包错误/SDK不存在/  请查看输出文本 已结束编译"));
    EXPECT_EQ(host_.boxes[0].flags, 64);
    EXPECT_EQ(host_.boxes[0].title, G("SDK打包错误"));
    EXPECT_FALSE(RtFileExists(out_ + "m.php"));
    EXPECT_TRUE(RtIsFolder(out_ + "SDK/" + mail_));
    EXPECT_FALSE(RtFileExists(out_ + "SDK/" + db_));
}

TEST_F(BuildTest, AnSdkNameThatLeavesTheSdkFolderIsMissing) {
    // This path leads back to the existing mail folder, so the refusal must come from the name
    // itself and not from a folder that is absent.
    host_.editorText = Uses("../SDK/" + mail_) + "echo 1";
    Choose(out_ + "p.php");
    CompileToFile(host_);
    ASSERT_EQ(host_.output.size(), 5u);
    EXPECT_EQ(host_.output[4], Missing("../SDK/" + mail_));
    EXPECT_EQ(host_.boxes.size(), 1u);
    EXPECT_FALSE(RtFileExists(out_ + "p.php"));
}

TEST_F(BuildTest, AFailedWriteIsReportedAndNotAsSuccess) {
    host_.editorText = "echo 1";
    const Text file = out_ + "no/such/folder/a.php";
    Choose(file);
    CompileToFile(host_);
    // The failure line takes the place of both the time and the success line: five lines instead
    // of six.
    ASSERT_EQ(host_.output.size(), 5u);
    EXPECT_EQ(host_.output[4], G("编译文件失败...文件：.") + file + G("  文件夹不存在\r\n"));
    // A folder where the file would go: the folder is there, the file cannot be written.
    ASSERT_TRUE(RtCreateFolder(out_ + "b.php"));
    Choose(out_ + "b.php");
    // Cleared so that index 4 below is the second run's line and not the first one's.
    host_.output.clear();
    CompileToFile(host_);
    ASSERT_EQ(host_.output.size(), 5u);
    EXPECT_EQ(host_.output[4], G("编译文件失败...文件：.") + out_ + G("b.php  无法写入该文件\r\n"));
}

TEST_F(BuildTest, AFailedFolderCreationIsReportedAndEndsTheCompile) {
    host_.editorText = Uses(mail_) + "echo 1";
    // A plain file serves as the parent folder, so "plain/SDK/" cannot be created below it.
    ASSERT_TRUE(RtWriteFile(out_ + "plain", "x"));
    Choose(out_ + "plain/a.php");
    CompileToFile(host_);
    ASSERT_EQ(host_.output.size(), 5u);
    EXPECT_EQ(host_.output[4],
              G("导出SDK： '") + Shown(mail_) + G("'  失败 无法创建文件夹 '") + out_ + "plain/SDK/'\r\n");
    // Only the output line reports this failure; the message box belongs to the absent SDK.
    EXPECT_TRUE(host_.boxes.empty());
}

TEST_F(BuildTest, AFailedCopyIsReportedAndEndsTheCompile) {
    host_.editorText = Uses(mail_) + "echo 1";
    ASSERT_TRUE(RtCreateFolder(out_ + "SDK"));
    // The SDK folder can be made this time, but a file holds the name that the copied folder
    // needs, so the failure comes one step later, in the copy.
    ASSERT_TRUE(RtWriteFile(out_ + "SDK/" + mail_, "a file where the copy would go"));
    Choose(out_ + "c.php");
    CompileToFile(host_);
    ASSERT_EQ(host_.output.size(), 5u);
    EXPECT_EQ(host_.output[4],
              G("导出SDK： '") + Shown(mail_) + G("'  失败 无法复制到 '") + out_ + "SDK/" + mail_ + "'\r\n");
    EXPECT_FALSE(RtFileExists(out_ + "c.php"));
}

// --- debug run ---

TEST_F(BuildTest, DebugRunWritesDemoAndOpensTheSite) {
    struct Case {
        const char* domain;
        const char* url;
    };
    const Case cases[] = {
        {"127.0.0.1:8080", "http://127.0.0.1:8080/demo.php"},
        {"localhost/site/", "http://localhost/site/demo.php"},
        {"localhost//", "http://localhost/demo.php"},
        {"localhost/站点/", "http://localhost/站点/demo.php"},
        {"localhost/站点//", "http://localhost/站点/demo.php"},
        {"https://a.cn/", "https://a.cn/demo.php"},
        {"ahttpb", "ahttpb/demo.php"},
        {"HTTP://a.cn", "http://HTTP://a.cn/demo.php"},
    };
    for (const Case& c : cases) {
        // A new host for each case, so that output, addresses and clock readings do not carry
        // over.
        FakeHost host;
        host.editorText = Uses(db_) + "echo 1";
        host.siteFolder = out_ + "site";
        host.siteDomain = G(c.domain);
        host.ticks = {0, 250};
        // The site folder must exist or the run ends at once. From the second case on it is
        // already there, and RtCreateFolder has to report true for that as well.
        ASSERT_TRUE(RtCreateFolder(host.siteFolder));
        DebugRun(host);
        // Unlike a compile, the time comes before the export, so it does not cover the copying of
        // SDKs.
        const std::vector<Text> expected = {
            G("正在连接静态库请稍候\r\n"),
            G("正在编译文档使用的命令....\r\n"),
            G("用时：.0.25 秒\r\n"),
            G("正在导出所用到的SDK文件\r\n"),
            Exported(db_),
            G("正在调试文件  demo.php \r\n"),
        };
        EXPECT_EQ(host.output, expected) << c.domain;
        EXPECT_EQ(host.urls, std::vector<Text>{G(c.url)}) << c.domain;
        EXPECT_GE(host.eventsProcessed, 1);
        EXPECT_TRUE(RtIsFolder(host.siteFolder + "/SDK/" + db_));
        EXPECT_EQ(ReadText(host.siteFolder + "/demo.php"),
                  PhpBlock(kGbkPageSettings) + "include \"SDK/" + db_ + "/Init.php\";\r\n\necho 1;");
        EXPECT_EQ(host.siteSettingsOpened, 0);
    }
}

TEST_F(BuildTest, DebugRunWithoutSiteSettingsOpensTheSettingsWindow) {
    // The domain "/" is nothing once its trailing slash is cut off, so it counts as not set.
    const std::pair<Text, Text> settings[] = {{out_, ""}, {"", "localhost"}, {"", ""}, {out_, "/"}};
    for (const auto& [folder, domain] : settings) {
        FakeHost host;
        // Code is needed here: an empty editor ends the run without a word.
        host.editorText = "echo 1";
        host.siteFolder = folder;
        host.siteDomain = domain;
        DebugRun(host);
        EXPECT_EQ(host.siteSettingsOpened, 1) << folder << " " << domain;
        EXPECT_TRUE(host.output.empty());
        EXPECT_TRUE(host.urls.empty());
    }
    EXPECT_FALSE(RtFileExists(out_ + "demo.php"));
}

TEST_F(BuildTest, DebugRunWithAMissingSdkWritesNothingAndOpensNoBrowser) {
    host_.editorText = Uses(missing_) + "echo 1";
    host_.siteFolder = out_;
    host_.siteDomain = "localhost";
    DebugRun(host_);
    // The time line is already out when the export fails, since a debug run measures before it
    // copies.
    ASSERT_EQ(host_.output.size(), 5u);
    EXPECT_EQ(host_.output[4], Missing(missing_));
    EXPECT_EQ(host_.boxes.size(), 1u);
    EXPECT_TRUE(host_.urls.empty());
    EXPECT_FALSE(RtFileExists(out_ + "demo.php"));
    EXPECT_TRUE(RtIsFolder(out_ + "/SDK"));  // the export folder, once made, stays
}

// A site folder that does not exist is named and nothing is made, not even
// the folder of the SDKs in it; a demo.php that cannot be written is named.
TEST_F(BuildTest, DebugRunWithAFailedWriteSaysWhyAndOpensNoBrowser) {
    // Once without and once with an SDK, because exporting would create the site folder on its way
    // if it came before the check.
    for (const std::string& code : {std::string("echo 1"), Uses(db_) + "echo 1"}) {
        FakeHost host;
        host.editorText = code;
        host.siteFolder = out_ + "absent";
        host.siteDomain = "localhost";
        DebugRun(host);
        // One line in all: the folder is checked before the first step is announced.
        EXPECT_EQ(host.output, std::vector<Text>{G("调试运行失败...站点目录不存在：") + out_ + "absent\r\n"});
        EXPECT_TRUE(host.urls.empty());
        EXPECT_FALSE(RtFileExists(out_ + "absent"));
    }
    ASSERT_TRUE(RtCreateFolder(out_ + "demo.php"));
    host_.editorText = "echo 1";
    host_.siteFolder = out_;
    host_.siteDomain = "localhost";
    DebugRun(host_);
    ASSERT_EQ(host_.output.size(), 5u);
    // out_ ends with a slash and the run adds "/demo.php", so the message shows two slashes in a
    // row.
    EXPECT_EQ(host_.output[4], G("编译文件失败...文件：.") + out_ + G("/demo.php  无法写入该文件\r\n"));
    EXPECT_TRUE(host_.urls.empty());
}

TEST_F(BuildTest, DebugRunWhoseBrowserDoesNotOpenGivesTheAddress) {
    host_.editorText = "echo 1";
    host_.siteFolder = out_;
    host_.siteDomain = "localhost:8080/";
    host_.urlOpens = false;
    DebugRun(host_);
    // The address line comes after the usual five and does not undo the run: demo.php stays for
    // the user to open by hand.
    ASSERT_EQ(host_.output.size(), 6u);
    EXPECT_EQ(host_.output[4], G("正在调试文件  demo.php \r\n"));
    EXPECT_EQ(host_.output[5], G("无法打开网址，请在浏览器中打开：http://localhost:8080/demo.php\r\n"));
    EXPECT_EQ(ReadText(out_ + "demo.php"), PhpBlock(kGbkPageSettings) + "echo 1;");
}

// --- helpers ---

TEST(BuildHelpers, DedupKeepsFirstOccurrencesInOrder) {
    TextArray texts = {"b", "a", "b", "B", "", "a", ""};
    // Gives the number of elements left. Case counts, so "b" and "B" both stay, and the empty text
    // is a value like the others: seven elements become four.
    EXPECT_EQ(DedupTexts(texts), 4);
    EXPECT_EQ(texts, (TextArray{"b", "a", "B", ""}));
    std::vector<int> numbers = {3, 1, 3, -1, 1, 2};
    EXPECT_EQ(DedupTexts(numbers), 4);
    EXPECT_EQ(numbers, (std::vector<int>{3, 1, -1, 2}));
    // Positions count from 1: in {3, 1, -1, 2} the value -1 is third. The next line shows -1 as
    // the result for a value that is absent.
    EXPECT_EQ(FindInt(numbers, -1), 3);
    EXPECT_EQ(FindInt(numbers, 9), -1);
    TextArray none;
    EXPECT_EQ(DedupTexts(none), 0);
}

TEST(BuildHelpers, FolderOfPath) {
    EXPECT_EQ(FolderOfPath("/a/b/c.php"), "/a/b/");
    EXPECT_EQ(FolderOfPath("/c.php"), "/");
    // Without a slash there is no folder part, and the result is empty rather than "." or "/".
    EXPECT_EQ(FolderOfPath("c.php"), "");
    EXPECT_EQ(FolderOfPath(""), "");
    EXPECT_EQ(FolderOfPath(G("/文件夹/程序.php")), G("/文件夹/"));
}

TEST(BuildHelpers, CopyFolderToCopiesOverwritesAndRefusesItself) {
    TestCatalogue scratch;
    const Text dir = scratch.Folder();
    ASSERT_TRUE(RtCreateFolder(dir + "src/sub"));
    ASSERT_TRUE(RtWriteFile(dir + "src/a.txt", "new"));
    ASSERT_TRUE(RtWriteFile(dir + "src/sub/b.txt", "b"));
    ASSERT_TRUE(RtCreateFolder(dir + "dst"));
    ASSERT_TRUE(RtWriteFile(dir + "dst/a.txt", "old"));
    ASSERT_TRUE(RtWriteFile(dir + "dst/keep.txt", "k"));
    EXPECT_TRUE(IsDirectory(dir + "src"));
    EXPECT_FALSE(IsDirectory(dir + "src/a.txt"));
    // Copies into the existing folder: a.txt is replaced, sub/ is added and keep.txt, which the
    // source lacks, survives.
    EXPECT_TRUE(CopyFolderTo(dir + "src", dir + "dst"));
    EXPECT_EQ(ReadText(dir + "dst/a.txt"), "new");
    EXPECT_EQ(ReadText(dir + "dst/sub/b.txt"), "b");
    EXPECT_EQ(ReadText(dir + "dst/keep.txt"), "k");
    // None of the three nested folders exists yet; the copy makes them.
    EXPECT_TRUE(CopyFolderTo(dir + "src", dir + G("新/深/处")));
    EXPECT_EQ(ReadText(dir + G("新/深/处/sub/b.txt")), "b");
    // A copy into its own source could go on finding its own output, so the target may be neither
    // below the source nor, as next, the source itself with a slash added.
    EXPECT_FALSE(CopyFolderTo(dir + "src", dir + "src/sub/copy"));
    EXPECT_FALSE(CopyFolderTo(dir + "src", dir + "src/"));
    // The refusal has to come before any folder is made.
    EXPECT_FALSE(RtFileExists(dir + "src/sub/copy"));
    EXPECT_FALSE(CopyFolderTo(dir + "src/a.txt", dir + "x"));
    EXPECT_FALSE(CopyFolderTo(dir + "absent", dir + "x"));
    EXPECT_FALSE(CopyFolderTo(dir + "src", dir + "src/a.txt/x"));
}

TEST(BuildHelpers, DelayPumpingHandlesMessagesUntilTheTimeHasPassed) {
    int pumped = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(DelayPumping(30, 0, [&] { ++pumped; }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    // At least two calls show that the wait is cut into slices and not slept through in one go.
    EXPECT_GE(pumped, 2);
    pumped = 0;
    // Units run from 0, the millisecond, to 3. One outside that range is refused without pumping.
    EXPECT_FALSE(DelayPumping(1, 4, [&] { ++pumped; }));
    EXPECT_FALSE(DelayPumping(1, -1, [&] { ++pumped; }));
    EXPECT_EQ(pumped, 0);
    // A negative amount is a wait already over and counts as success. With an amount of zero, a
    // null pump is accepted too.
    EXPECT_TRUE(DelayPumping(-5, 3, [&] { ++pumped; }));
    EXPECT_TRUE(DelayPumping(0, 1, nullptr));
}

TEST(BuildHelpers, DelayPumpingWaitsOnForTheLongestAmounts) {
    // The pump ends the wait by throwing; a wait that returns at once has
    // lost its time in the arithmetic.
    for (int unit = 0; unit <= 3; ++unit) {
        int pumped = 0;
        const auto pump = [&] {
            // Three calls and not one, so that a wait which ends after its first slice fails as
            // well.
            if (++pumped == 3)
                throw unit;
        };
        // The largest amount overflows if it is multiplied by a unit or added to a clock reading
        // unchecked; a wrapped, negative end time would return without the throw.
        EXPECT_THROW(DelayPumping(std::numeric_limits<long long>::max(), unit, pump), int) << unit;
    }
}

}  // namespace
