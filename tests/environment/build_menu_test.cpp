// The build commands and the PHP-file commands through their menu items of
// 窗口_主, with the dialog hook answering the file dialog: the output pane,
// the files and SDK folders written, the site settings, the browser address,
// and the main editor after opening a PHP file.
#include "ZavideEditorFixture.h"

#include "PhpRunner.h"

#include "CodeEditor.h"
#include "Encoding.h"
#include "GbkLiteral.h"
#include "GbkPage.h"
#include "Projects.h"
#include "RtControls.h"
#include "RtIni.h"
#include "RtWidgets.h"
#include "ZavProject.h"

#include <functional>

#include <QDir>

namespace {

// What a GBK file that does not open with "<?php" begins with.
const Text kSettingsBlock = "<?php " + Text(kGbkPageSettings) + "?>";

// The output pane's lines, each with its CR LF; the time line without its number.
std::vector<Text> OutputLines(MainWindow* w) {
    std::vector<Text> lines;
    for (const Text& line : RtSplitText(RtEditContent(w->ui.编辑框_输出), "\r\n")) {
        // rfind with position 0 tests only the start of the line. The time line is cut to its
        // fixed beginning, without its CR LF, because the measured time differs from run to run.
        lines.push_back(line.rfind(GBK("用时：."), 0) == 0 ? GBK("用时：.") : line + "\r\n");
    }
    return lines;
}

class BuildMenuTest : public EnvironmentTest {
  protected:
    // The setting that turns the examples window off has to be in the file before start-up.
    // Afterwards the output pane and the dialog log are emptied, so that a test sees just what its
    // own commands produce.
    MainWindow* Start() {
        RtIniWrite(SettingsFile(), GBK("例程提示"), GBK("是否启动"), GBK("假"));
        MainWindow* w = StartEnvironment();
        RtEditSetContent(w->ui.编辑框_输出, "");
        RtTestClearDialogs();
        out_ = ProgramFolder() + "/out/";
        QDir().mkpath(QString::fromStdString(out_));
        return w;
    }
    // Returns copies in the order of the log, so index 0 is the earliest dialog of that kind.
    static std::vector<RtDialogRecord> Logged(RtDialogKind kind) {
        std::vector<RtDialogRecord> records;
        for (const RtDialogRecord& r : RtTestDialogLog()) {
            if (r.kind == kind)
                records.push_back(r);
        }
        return records;
    }
    // The result is UTF-8 and is compared with plain literals, although the tests hand Chinese
    // text to SetText as GBK.
    std::string EditorUtf8() { return gMainEditor->GetText(gMainEditor->GetTextLength() + 1); }
    // Compiles the GBK text into out_ + name with the GBK output encoding.
    void Compile(MainWindow* w, const Text& text, const Text& name) {
        // The encoding, the text and the dialog's answer must all be in place before the trigger,
        // because the compile asks for its file name while the trigger runs.
        w->ui.actionOutputGbk->trigger();
        gMainEditor->SetText(text);
        RtTestAnswerFileDialog(true, out_ + name);
        w->ui.actionCompile->trigger();
    }
    // The lines of a compile into out_ + name that succeeds, with the lines of its SDKs.
    std::vector<Text> Succeeded(const std::vector<Text>& sdkLines, const Text& name) const {
        std::vector<Text> lines = {GBK("正在保存文件....\r\n"), GBK("正在连接静态库请稍候\r\n"),
                                   GBK("正在编译文档使用的命令....\r\n"), GBK("正在导出所用到的SDK文件\r\n")};
        // The SDK lines stand between the export heading and the time line. A compile without an
        // SDK thus gives six lines: four steps, the time and the result.
        lines.insert(lines.end(), sdkLines.begin(), sdkLines.end());
        lines.push_back(GBK("用时：."));
        lines.push_back(GBK("编译文件成功...文件：.") + out_ + name + "\r\n");
        return lines;
    }

    // Ends with a slash, so file names are appended directly. It is empty until Start has run.
    Text out_;
};

TEST_F(BuildMenuTest, CompileWritesTheFileAndCopiesTheSdk) {
    MainWindow* w = Start();
    Compile(w, GBK("内部ZAV引入SDK(\"db\")\r\n内部ZAV引入SDK(\"db\")\r\n输出 \"你好\""), "a.php");
    const std::vector<Text> expected = Succeeded(
        {GBK("导出SDK： '") + (ProgramFolder() + "/zav/SDK/db").substr(1) + GBK("'  成功\r\n")}, "a.php");
    EXPECT_EQ(OutputLines(w), expected);
    const auto dialogs = Logged(RtDialogKind::FileDialog);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].flags, 1);
    EXPECT_EQ(dialogs[0].title, GBK("编译："));
    EXPECT_EQ(dialogs[0].filter, GBK("PHP工程（*.php）|*.php"));
    EXPECT_EQ(RtToText(RtReadFile(out_ + "a.php")),
              kSettingsBlock + "include \"SDK/db/Init.php\";\r\n\ninclude \"SDK/db/Init.php\";\r\n\necho \"" +
                  GBK("你好") + "\";");
    EXPECT_TRUE(RtIsFolder(out_ + "SDK/db"));
    EXPECT_TRUE(RtFileExists(out_ + "SDK/db/Init.php"));
}

TEST_F(BuildMenuTest, CompileNamesItsFilesPhpAfterTheProjectDialog) {
    // The project dialog, which shares the file dialog, leaves "zav" as the
    // extension of names typed without one; a compile must not write PHP
    // into a project file.
    MainWindow* w = Start();
    // The project dialog is cancelled but still logged, which makes it record 0 and the compile's
    // dialog record 1.
    RtTestAnswerFileDialog(false);
    w->ui.actionOpen->trigger();
    Compile(w, GBK("输出 1"), "n.php");
    const auto dialogs = Logged(RtDialogKind::FileDialog);
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].defaultExtension, "zav");
    EXPECT_EQ(dialogs[1].title, GBK("编译："));
    EXPECT_EQ(dialogs[1].defaultExtension, "php");
}

TEST_F(BuildMenuTest, CompileWithoutSdkReportsEachStepAndMakesNoSdkFolder) {
    MainWindow* w = Start();
    Compile(w, GBK("输出 1"), "n.php");
    const std::vector<Text> expected = Succeeded({}, "n.php");
    EXPECT_EQ(OutputLines(w), expected);
    EXPECT_EQ(RtToText(RtReadFile(out_ + "n.php")), kSettingsBlock + "echo 1;");
    EXPECT_FALSE(RtFileExists(out_ + "SDK"));
}

TEST_F(BuildMenuTest, FailuresOfTheFileSystemAreReportedNotAsSuccess) {
    MainWindow* w = Start();
    const Text shown = (ProgramFolder() + "/zav/SDK/db").substr(1);
    ASSERT_TRUE(RtWriteFile(out_ + "plain", "x"));
    ASSERT_TRUE(RtCreateFolder(out_ + "copy/SDK"));
    ASSERT_TRUE(RtWriteFile(out_ + "copy/SDK/db", "a file where the copy would go"));
    struct Case {
        Text file;
        Text line;
    };
    const Case cases[] = {
        {out_ + "no/folder/a.php",
         GBK("编译文件失败...文件：.") + out_ + GBK("no/folder/a.php  文件夹不存在\r\n")},
        {out_ + "plain/a.php",
         GBK("导出SDK： '") + shown + GBK("'  失败 无法创建文件夹 '") + out_ + "plain/SDK/'\r\n"},
        {out_ + "copy/a.php",
         GBK("导出SDK： '") + shown + GBK("'  失败 无法复制到 '") + out_ + "copy/SDK/db'\r\n"},
    };
    for (const Case& c : cases) {
        RtEditSetContent(w->ui.编辑框_输出, "");
        const bool sdk = c.file != cases[0].file;
        gMainEditor->SetText(sdk ? GBK("内部ZAV引入SDK(\"db\")\r\necho 1") : Text("echo 1"));
        RtTestAnswerFileDialog(true, c.file);
        w->ui.actionCompile->trigger();
        const std::vector<Text> lines = OutputLines(w);
        ASSERT_EQ(lines.size(), 5u) << c.file;
        EXPECT_EQ(lines[4], c.line);
        EXPECT_FALSE(RtFileExists(c.file));
    }
}

TEST_F(BuildMenuTest, CompileWithTheUtf8MarkWritesUtf8) {
    MainWindow* w = Start();
    w->ui.actionOutputUtf8->trigger();
    gMainEditor->SetText(GBK("输出 \"你好\""));
    RtTestAnswerFileDialog(true, out_ + "u.php");
    w->ui.actionCompile->trigger();
    // The editor was given GBK text, but the file must hold the same bytes as the UTF-8 literal
    // below.
    const Bytes bytes = RtReadFile(out_ + "u.php");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "echo \"你好\";");
}

TEST_F(BuildMenuTest, CancelledCompileWritesNothing) {
    MainWindow* w = Start();
    gMainEditor->SetText("echo 1");
    // No answer was prepared for the file dialog, and the compile then takes it as cancelled. The
    // saving line has already been printed by that time.
    w->ui.actionCompile->trigger();
    EXPECT_EQ(OutputLines(w), (std::vector<Text>{GBK("正在保存文件....\r\n"), GBK("取消编译文件....\r\n")}));
}

TEST_F(BuildMenuTest, AMissingSdkShowsTheBoxAndWritesNoFile) {
    MainWindow* w = Start();
    gMainEditor->SetText(GBK("内部ZAV引入SDK(\"db\")\r\n内部ZAV引入SDK(\"nosuch\")\r\necho 1"));
    RtTestAnswerFileDialog(true, out_ + "m.php");
    w->ui.actionCompile->trigger();
    const std::vector<Text> lines = OutputLines(w);
    // Four step lines, the success of db and the failure of nosuch. The compile ends there,
    // without a time line.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[5], GBK("导出SDK： '") + (ProgramFolder() + "/zav/SDK/nosuch").substr(1) +
                            GBK("'  失败 该SDK不存在\r\n"));
    const auto boxes = Logged(RtDialogKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, GBK("SDK打包错误/SDK不存在/  请查看输出文本 已结束编译"));
    EXPECT_EQ(boxes[0].flags, 64);
    EXPECT_EQ(boxes[0].title, GBK("SDK打包错误"));
    EXPECT_FALSE(RtFileExists(out_ + "m.php"));
    // The SDKs are handled in order, and a copy made before the failure stays on disk.
    EXPECT_TRUE(RtIsFolder(out_ + "SDK/db"));
}

TEST_F(BuildMenuTest, DebugRunWritesDemoAndOpensTheSiteAddress) {
    MainWindow* w = Start();
    const Text site = ProgramFolder() + "/site";
    QDir().mkpath(QString::fromStdString(site));
    RtIniWrite(SettingsFile(), GBK("环境设置"), GBK("站点目录"), site);
    RtIniWrite(SettingsFile(), GBK("环境设置"), GBK("站点域名"), "127.0.0.1:8080//");
    w->ui.actionOutputGbk->trigger();
    gMainEditor->SetText(GBK("输出 \"你好\""));
    RtTestOpenedUrls();
    w->ui.actionDebugRun->trigger();
    EXPECT_EQ(RtTestOpenedUrls(), TextArray{"http://127.0.0.1:8080/demo.php"});
    EXPECT_EQ(RtToText(RtReadFile(site + "/demo.php")), kSettingsBlock + "echo \"" + GBK("你好") + "\";");
    const std::vector<Text> expected = {
        GBK("正在连接静态库请稍候\r\n"),    GBK("正在编译文档使用的命令....\r\n"), GBK("用时：."),
        GBK("正在导出所用到的SDK文件\r\n"), GBK("正在调试文件  demo.php \r\n"),
    };
    EXPECT_EQ(OutputLines(w), expected);
}

TEST_F(BuildMenuTest, DebugRunFormsTheAddressFromTheSiteDomain) {
    MainWindow* w = Start();
    const Text site = ProgramFolder() + "/site";
    QDir().mkpath(QString::fromStdString(site));
    RtIniWrite(SettingsFile(), GBK("环境设置"), GBK("站点目录"), site);
    gMainEditor->SetText("echo 1");
    const std::pair<const char*, const char*> cases[] = {
        {"localhost/", "http://localhost/demo.php"},
        {"https://a.cn", "https://a.cn/demo.php"},
        // The letters of "http" anywhere: nothing in front, and no web address
        // the browser is handed.
        {"ahttpb", nullptr},
    };
    for (const auto& [domain, url] : cases) {
        // The domain is written after start-up and changed for each case, so the command has to
        // read it again at every click.
        RtIniWrite(SettingsFile(), GBK("环境设置"), GBK("站点域名"), domain);
        RtTestOpenedUrls();
        w->ui.actionDebugRun->trigger();
        EXPECT_EQ(RtTestOpenedUrls(), url ? TextArray{url} : TextArray{}) << domain;
    }
}

TEST_F(BuildMenuTest, DebugRunWithAMissingSdkWritesNoDemoAndOpensNoBrowser) {
    MainWindow* w = Start();
    const Text site = ProgramFolder() + "/site";
    QDir().mkpath(QString::fromStdString(site));
    RtIniWrite(SettingsFile(), GBK("环境设置"), GBK("站点目录"), site);
    RtIniWrite(SettingsFile(), GBK("环境设置"), GBK("站点域名"), "localhost");
    gMainEditor->SetText(GBK("内部ZAV引入SDK(\"nosuch\")\r\necho 1"));
    RtTestOpenedUrls();
    w->ui.actionDebugRun->trigger();
    // The missing SDK stops the run before demo.php is written, and the browser must not be sent
    // to a page that is absent or left from an earlier run.
    EXPECT_TRUE(RtTestOpenedUrls().empty());
    EXPECT_FALSE(RtFileExists(site + "/demo.php"));
    EXPECT_EQ(Logged(RtDialogKind::MessageBox).size(), 1u);
}

TEST_F(BuildMenuTest, DebugRunWithoutADomainWritesNothing) {
    MainWindow* w = Start();
    // The folder is set and the domain is left out, so the missing domain alone must bring up the
    // site settings instead of a run. The empty pane below shows that not even the first step was
    // reported.
    RtIniWrite(SettingsFile(), GBK("环境设置"), GBK("站点目录"), ProgramFolder());
    gMainEditor->SetText("echo 1");
    RtTestOpenedUrls();
    w->ui.actionDebugRun->trigger();
    EXPECT_TRUE(RtTestOpenedUrls().empty());
    EXPECT_TRUE(RtEditContent(w->ui.编辑框_输出).empty());
    EXPECT_FALSE(RtFileExists(ProgramFolder() + "/demo.php"));
    EXPECT_TRUE(RtWindowExists(SiteSettingsWindowClass()));
    // CloseEnvironment names just the examples and main windows, so this one is closed here.
    RtCloseWindow(SiteSettingsWindowClass());
}

// The commands' reports are seen: whatever page the bottom panel shows, a
// build that writes to the output pane shows its page 输出.
TEST_F(BuildMenuTest, BuildsShowTheOutputPage) {
    MainWindow* w = Start();
    const Text site = ProgramFolder() + "/site";
    RtIniWrite(SettingsFile(), GBK("环境设置"), GBK("站点目录"), site);
    RtIniWrite(SettingsFile(), GBK("环境设置"), GBK("站点域名"), "localhost");
    QAction* const commands[] = {w->ui.actionCompile, w->ui.actionDebugRun};
    for (QAction* command : commands) {
        for (int page : {0, 2}) {
            SCOPED_TRACE(command->text().toStdString() + " " + std::to_string(page));
            RtSetTabPage(w->ui.高级选择夹1, page);
            gMainEditor->SetText("echo 1");
            RtTestAnswerFileDialog(true, out_ + "p.php");
            command->trigger();  // the debug run fails: the site folder is missing
            EXPECT_EQ(w->ui.高级选择夹1->currentIndex(), 1);
        }
    }
    EXPECT_EQ(OutputLines(w).back(), GBK("调试运行失败...站点目录不存在：") + site + "\r\n");
}

// A debug run whose browser cannot be started (the opener finds none) gives
// the address to open by hand; one that starts adds nothing.
TEST_F(BuildMenuTest, DebugRunWhoseBrowserDoesNotStartGivesTheAddress) {
    MainWindow* w = Start();
    const Text site = ProgramFolder() + "/site";
    QDir().mkpath(QString::fromStdString(site));
    RtIniWrite(SettingsFile(), GBK("环境设置"), GBK("站点目录"), site);
    RtIniWrite(SettingsFile(), GBK("环境设置"), GBK("站点域名"), "localhost:8080");
    // An opener of the test's own, first in PATH, as xdg-open is run.
    const std::string bin = ProgramFolder() + "/bin";
    QDir().mkpath(QString::fromStdString(bin));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(bin) + ":" + path);
    RtTestRecordUrls(false);
    const Text line = GBK("无法打开网址，请在浏览器中打开：http://localhost:8080/demo.php\r\n");
    // First an opener that takes the address, then one that finds no browser.
    // Each exits only once the file "go" is there, so the test decides when
    // the failure is reported.
    const std::string go = bin + "/go";
    ASSERT_TRUE(RtWriteFile(go, ""));
    for (int code : {0, 3}) {
        const std::string ran = bin + "/ran" + std::to_string(code);
        if (code != 0) {
            RtDeleteFile(go);
        }
        ASSERT_TRUE(RtWriteFile(bin + "/xdg-open", "#!/bin/sh\necho \"$1\" > " + ran + "\nwhile [ ! -e " + go +
                                                       " ]; do sleep 0.02; done\nexit " + std::to_string(code) +
                                                       "\n"));
        QFile::setPermissions(QString::fromStdString(bin + "/xdg-open"), QFile::ReadOwner | QFile::ExeOwner);
        gMainEditor->SetText("echo 1");
        w->ui.actionDebugRun->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return RtFileExists(ran); }, 10000));
        EXPECT_EQ(RtToText(RtReadFile(ran)), "http://localhost:8080/demo.php\n");
    }
    RtSetTabPage(w->ui.高级选择夹1, 0);
    ASSERT_TRUE(RtWriteFile(go, ""));
    auto failures = [&] {
        const std::vector<Text> lines = OutputLines(w);
        return std::count(lines.begin(), lines.end(), line);
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return failures() > 0; }, 10000));
    const std::vector<Text> lines = OutputLines(w);
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[4], GBK("正在调试文件  demo.php \r\n"));
    EXPECT_EQ(lines[9], GBK("正在调试文件  demo.php \r\n"));
    EXPECT_EQ(lines[10], line);
    EXPECT_EQ(w->ui.高级选择夹1->currentIndex(), 1);
    RtTestRecordUrls(true);
    qputenv("PATH", path);
}

TEST_F(BuildMenuTest, OpenPhpFileGbkPutsTheReverseTranslationIntoTheEditor) {
    MainWindow* w = Start();
    const Text file = out_ + "a.php";
    ASSERT_TRUE(RtWriteFile(file, GBK("<?php echo strlen(\"中\"); ?>")));
    RtTestAnswerFileDialog(true, file);
    w->ui.actionOpenPhpGbk->trigger();
    const auto dialogs = Logged(RtDialogKind::FileDialog);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].flags, 0);
    EXPECT_EQ(dialogs[0].title, GBK("请选择PHP工程打开"));
    EXPECT_EQ(dialogs[0].filter, GBK("php文件（*.php）|*.php"));
    EXPECT_EQ(dialogs[0].defaultExtension, "php");
    // echo and strlen come back under their Chinese names, while the text inside the quotes and
    // the PHP tags stay as they were.
    EXPECT_EQ(EditorUtf8(), "<?php 输出 取文本长度(\"中\"); ?>");
}

// The text of a PHP file is a new program: the project open before keeps its
// file, the caption says the program is not saved, and a save asks for a path.
TEST_F(BuildMenuTest, APhpFileOpensAsANewUnsavedProgram) {
    MainWindow* w = Start();
    const Text project = out_ + "p.zav";
    ASSERT_TRUE(RtWriteFile(project, EncodeProjectFile(GBK("$甲 = 1\r\n"))));
    ASSERT_TRUE(OpenProject(project));
    const Bytes before = RtReadFile(project);
    const Text php = out_ + "a.php";
    ASSERT_TRUE(RtWriteFile(php, std::string_view("<?php echo 1; ?>")));
    for (QAction* item : {w->ui.actionOpenPhpGbk, w->ui.actionOpenPhpUtf8}) {
        SCOPED_TRACE(item->text().toStdString());
        ASSERT_TRUE(OpenProject(project));
        RtTestClearDialogs();
        RtTestAnswerFileDialog(true, php);
        item->trigger();
        EXPECT_EQ(EditorUtf8(), "<?php 输出 1; ?>");
        EXPECT_EQ(gCurrentProjectPath, "");
        EXPECT_EQ(RtCaption(w), GBK("ZAV中文开发PHP程序 - 未保存工程文件"));
        RtTestClearDialogs();
        SaveCurrentProject();
        const auto dialogs = Logged(RtDialogKind::FileDialog);
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].title, GBK("保存工程"));
        EXPECT_EQ(dialogs[0].initialText, out_ + "a.zav");  // the PHP file's name, not the project's
        EXPECT_EQ(RtReadFile(project), before);
    }
}

// Each command of the shared file dialog proposes a name of its own kind: the
// last file of that kind, else the last of the other kind with its extension.
TEST_F(BuildMenuTest, EachFileDialogProposesANameOfItsOwnKind) {
    MainWindow* w = Start();
    auto proposed = [&](const std::function<void()>& command) {
        RtTestClearDialogs();
        RtTestAnswerMessageBox(kRtIdNo);  // a save question, if any: go on
        RtTestAnswerFileDialog(false);
        command();
        const auto dialogs = Logged(RtDialogKind::FileDialog);
        return dialogs.empty() ? Text("<none>") : dialogs.back().initialText;
    };
    auto compile = [&] { w->ui.actionCompile->trigger(); };
    auto save = [&] { SaveCurrentProject(); };
    auto open = [&] { OpenProjectDialog(); };
    auto openPhp = [&] { w->ui.actionOpenPhpGbk->trigger(); };
    gMainEditor->SetText(GBK("输出 1"));
    EXPECT_EQ(proposed(compile), "");
    EXPECT_EQ(proposed(save), "");
    // After a compile into site.php the project commands propose site.zav.
    RtTestClearDialogs();
    RtTestAnswerFileDialog(true, out_ + "site.php");
    compile();
    EXPECT_EQ(proposed(save), out_ + "site.zav");
    EXPECT_EQ(proposed(compile), out_ + "site.php");
    EXPECT_EQ(proposed(openPhp), out_ + "site.php");
    // A project saved as work.zav: its own name for the project commands.
    RtTestClearDialogs();
    RtTestAnswerFileDialog(true, out_ + "work.zav");
    save();
    ASSERT_EQ(gCurrentProjectPath, out_ + "work.zav");
    EXPECT_EQ(proposed(open), out_ + "work.zav");
    EXPECT_EQ(proposed(compile), out_ + "site.php");
    // Letter case of the extension does not matter; other files are not taken.
    ASSERT_TRUE(RtWriteFile(out_ + "Old.ZAV", EncodeProjectFile("old")));
    ASSERT_TRUE(OpenProject(out_ + "Old.ZAV"));
    EXPECT_EQ(proposed(open), out_ + "Old.ZAV");
    ASSERT_TRUE(OpenProject(out_ + "notes.txt"));
    EXPECT_EQ(proposed(open), out_ + "Old.ZAV");
    // A new program proposes no earlier project's name.
    NewProject();
    EXPECT_EQ(proposed(save), out_ + "site.zav");
}

TEST_F(BuildMenuTest, OpenPhpFileUtf8ConvertsTheFile) {
    MainWindow* w = Start();
    const Text file = out_ + "u.php";
    // The literal's UTF-8 bytes go into the file unchanged. The result must equal that of the GBK
    // test, which shows that the menu item decides how the file is decoded.
    ASSERT_TRUE(RtWriteFile(file, std::string_view("<?php echo strlen(\"中\"); ?>")));
    RtTestAnswerFileDialog(true, file);
    w->ui.actionOpenPhpUtf8->trigger();
    EXPECT_EQ(EditorUtf8(), "<?php 输出 取文本长度(\"中\"); ?>");
}

TEST_F(BuildMenuTest, AnUnreadablePhpFileKeepsTheEditor) {
    MainWindow* w = Start();
    gMainEditor->SetText("kept");
    RtTestClearDialogs();
    const Text missing = out_ + "missing.php";
    RtTestAnswerMessageBox(kRtIdNo);  // the save question: go on without saving
    RtTestAnswerFileDialog(true, missing);
    w->ui.actionOpenPhpGbk->trigger();
    EXPECT_EQ(EditorUtf8(), "kept");
    const auto boxes = Logged(RtDialogKind::MessageBox);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, GBK("无法读取PHP文件：") + missing);
}

// The whole way with the keyboard: a program typed into the editor, compiled
// with F7 into a file that php runs, and PHP files opened back, one of them
// with LF line ends, that compile again.
TEST_F(ZavideEditorTest, ATypedProgramCompiledWithF7RunsAndItsPhpOpensBack) {
    if (!php_runner::HavePhp())
        GTEST_SKIP() << "php is not installed (Debian package php-cli)";
    MainWindow* w = StartEditor();
    ASSERT_NE(w, nullptr);
    w->ui.actionOutputUtf8->trigger();
    Type("<?php");
    Press(Editor(), Qt::Key_Return);
    Type("输出 到大写(\"abc\"), 取文本长度(\"你好\")");
    Press(Editor(), Qt::Key_Return);
    Type("?>");
    ASSERT_EQ(Utf8Text().toStdString(), "<?php\r\n输出 到大写(\"abc\"), 取文本长度(\"你好\")\r\n?>");

    const std::string out = ProgramFolder() + "/out/";
    QDir().mkpath(QString::fromStdString(out));
    auto compile = [&](const std::string& name) {
        RtEditSetContent(w->ui.编辑框_输出, "");
        RtTestAnswerFileDialog(true, out + name);
        QTest::keyClick(Editor(), Qt::Key_F7);
        Settle();
        int status = 0;
        const std::string printed =
            php_runner::RunCommand("php " + php_runner::Quoted(out + name) + " 2>&1", status);
        EXPECT_EQ(status, 0) << printed;
        // One key press, one compile: the main window leaves F7 to its menu.
        const std::vector<Text> lines = OutputLines(w);
        EXPECT_EQ(lines.size(), 6u);
        EXPECT_EQ(lines.back(), GBK("编译文件成功...文件：.") + out + name + "\r\n");
        return printed;
    };
    EXPECT_EQ(compile("typed.php"), "ABC6");

    // Back from the file just written (UTF-8), the save question declined.
    RtTestAnswerMessageBox(kRtIdNo);
    RtTestAnswerFileDialog(true, out + "typed.php");
    w->ui.actionOpenPhpUtf8->trigger();
    EXPECT_EQ(Utf8Text().toStdString(), "<?php\r\n输出 到大写(\"abc\"), 取文本长度(\"你好\");\r\n?>");

    // A GBK file from elsewhere, its lines ended in LF, without statement ends.
    ASSERT_TRUE(RtWriteFile(out + "lf.php", GBK("<?php\n$a = strtoupper(\"abc\")\necho $a . \"中\"\n?>\n")));
    RtTestAnswerMessageBox(kRtIdNo);
    RtTestAnswerFileDialog(true, out + "lf.php");
    w->ui.actionOpenPhpGbk->trigger();
    EXPECT_EQ(Utf8Text().toStdString(), "<?php\r\n$a = 到大写(\"abc\")\r\n输出 $a . \"中\"\r\n?>\r\n");
    EXPECT_EQ(compile("again.php"), "ABC中");
}

// Statements typed over several lines into the main editor (an array, a
// declaration, a condition with a comment line before its brace, a chained
// expression, nested Chinese quotes, a "€" at the end of a comment), compiled
// with F7 in both output encodings: php runs them to the same output.
TEST_F(ZavideEditorTest, StatementsTypedOverSeveralLinesCompileWithF7AndRun) {
    if (!php_runner::HavePhp())
        GTEST_SKIP() << "php is not installed (Debian package php-cli)";
    MainWindow* w = StartEditor();
    ASSERT_NE(w, nullptr);
    const QStringList lines = {
        "<?php",
        "$表 = [",
        "'甲' => 1,",
        "'乙' => 2",
        "]",
        "函数 合计($a,",
        "$b)",
        "// 两个数相加",
        "{",
        "返回 $a +",
        "$b",
        "}",
        "如果 (合计($表['甲'], $表['乙']) == 3 &&",
        "取文本长度(\"ab\") == 2)",
        "// 条件成立",
        "{",
        "输出 “他说：‘好’。”，",
        "\"|\"",
        "}",
        "$s = 到大写(\"x\")",
        ". \"y\"",
        "输出 $s // 价格 €",
        "输出 \"!\"",
        "?>",
    };
    for (int i = 0; i < lines.size(); ++i) {
        Type(lines[i]);
        if (i + 1 < lines.size())
            Press(Editor(), Qt::Key_Return);
    }
    const std::string out = ProgramFolder() + "/out/";
    QDir().mkpath(QString::fromStdString(out));
    auto compile = [&](QAction* encoding, const std::string& name) {
        encoding->trigger();
        RtTestAnswerFileDialog(true, out + name);
        QTest::keyClick(Editor(), Qt::Key_F7);
        Settle();
        EXPECT_EQ(OutputLines(w).back(), GBK("编译文件成功...文件：.") + out + name + "\r\n");
        int status = 0;
        const std::string printed =
            php_runner::RunCommand("php " + php_runner::Quoted(out + name) + " 2>&1", status);
        EXPECT_EQ(status, 0) << printed;
        return printed;
    };
    const std::string typed = Utf8Text().toStdString();
    EXPECT_EQ(compile(w->ui.actionOutputUtf8, "lines_utf8.php"), "他说：‘好’。|Xy!")
        << typed << "\n"
        << php_runner::ReadAll(out + "lines_utf8.php");
    EXPECT_EQ(RtGbkToUtf8Text(compile(w->ui.actionOutputGbk, "lines_gbk.php")), "他说：‘好’。|Xy!");
}

}  // namespace
