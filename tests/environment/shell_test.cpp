// The main window's shell: the layout at several sizes, the toolbar by
// index, the output-encoding marks, the site folder and the PHP view.
#include "EnvironmentFixture.h"

#include "CodeEditor.h"
#include "GbkLiteral.h"
#include "KeyboardHook.h"
#include "RtControls.h"
#include "RtIni.h"
#include "RtMenu.h"
#include "Shell.h"
#include "Translator.h"

#include <QElapsedTimer>
#include <QSignalSpy>

namespace {

// Waits for the translation and for its worker to leave, pumping events so that results handed to
// this thread can arrive. After ten seconds it gives up silently, and the caller's expectations
// then show the failure.
void WaitForPreview() {
    QElapsedTimer t;
    t.start();
    while ((PreviewRunning() || RtRunningThreads() > 0) && t.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

TEST_F(EnvironmentTest, LayoutFollowsTheWindowSize) {
    RtIniWrite(SettingsFile(), GBK("例程提示"), GBK("是否启动"), GBK("假"));
    MainWindow* w = StartEnvironment();
    auto& ui = w->ui;
    for (QSize size : {QSize(1100, 700), QSize(800, 500), QSize(1400, 900)}) {
        SCOPED_TRACE(size.width());
        RtSetWindowWidth(w, size.width());
        RtSetWindowHeight(w, size.height());
        QApplication::processEvents();
        // Called directly, so the layout and the save are done when the checks start and do not
        // depend on when the resize event arrives.
        OnMainWindowResized();
        // The sizes set above are outer sizes; the layout works on the client area, so its size is
        // read and not assumed.
        const int W = RtClientWidth(w);
        const int H = RtClientHeight(w);
        // Worked through for a client area of 1100 by 700: the lower tabs start at y 530, the left
        // panel is 210 by 505, its first tree is 448 high and its second 482, and the editor lies
        // at 210, 25 with 889 by 505. The 195 in these formulas is the 170 of the lower tabs plus
        // the 25 above the editor.
        EXPECT_EQ(ui.高级选择夹1->geometry(), QRect(0, H - 170, W, 170));
        EXPECT_EQ(ui.工具条1->width(), W);
        EXPECT_EQ(ui.编辑框_输出->width(), W - 3);
        EXPECT_EQ(ui.编辑框_提示->width(), W - 3);
        EXPECT_EQ(ui.列表框1->width(), W - 5);
        EXPECT_EQ(ui.高级选择夹2->size(), QSize(210, H - 170 - 25));
        EXPECT_EQ(ui.编辑框_搜索->geometry(), QRect(0, 6, 152, 25));
        EXPECT_EQ(ui.按钮_搜索->geometry(), QRect(157, 8, 48, 21));
        EXPECT_EQ(ui.树型框1->y(), 34);
        EXPECT_EQ(ui.树型框1->height(), (H - 195) - 8 - 21 - 28);
        EXPECT_EQ(ui.树型框2->geometry(), QRect(0, 0, 210, (H - 195) - 23));
        EXPECT_EQ(gMainEditor->Left(), 210);
        EXPECT_EQ(gMainEditor->Top(), 25);
        EXPECT_EQ(gMainEditor->Width(), W - 211);
        EXPECT_EQ(gMainEditor->Height(), H - 195);
        // The resize saved the window configuration.
        EXPECT_EQ(RtIniRead(SettingsFile(), GBK("窗口配置"), "y"), RtToText(RtWindowWidth(w)));
    }
}

TEST_F(EnvironmentTest, ToolbarEntriesRunTheirCommands) {
    MainWindow* w = StartEnvironment();
    // Entry 10 without a saved project: the hint box, nothing opened.
    RtTestClearDialogs();
    ToolbarDispatch(10);
    auto log = RtTestDialogLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, GBK("当前工程为保存请保存后再试！"));
    EXPECT_EQ(log[0].title, GBK("温馨提示"));
    EXPECT_EQ(log[0].flags, 64);
    // With a project: its folder.
    gCurrentProjectPath = ProgramFolder() + "/a.zav";
    ToolbarDispatch(10);
    // The file name is cut off after the last slash, so the folder is expected with its trailing
    // slash.
    EXPECT_EQ(RtTestOpenedFolders(), TextArray{ProgramFolder() + "/"});
    // Separators do nothing; entry 6 ends the program.
    for (int separator : {1, 3, 5, 7, 9, 11, 13, 14, -1}) {
        ToolbarDispatch(separator);
    }
    EXPECT_TRUE(endCodes_.empty());
    ToolbarDispatch(6);
    // Events run before the check, so an end that was queued is counted as well.
    QApplication::processEvents();
    EXPECT_EQ(endCodes_, std::vector<int>{0});
    (void)w;
}

TEST_F(EnvironmentTest, OutputEncodingMarks) {
    MainWindow* w = StartEnvironment();
    EXPECT_EQ(CurrentOutputEncoding(), OutputEncoding::Gbk);
    w->ui.actionOutputUtf8->trigger();
    // Marks and value are checked side by side, since the menu could show one encoding while the
    // program uses the other.
    EXPECT_TRUE(RtMenuChecked(w->ui.actionOutputUtf8));
    EXPECT_FALSE(RtMenuChecked(w->ui.actionOutputGbk));
    EXPECT_EQ(CurrentOutputEncoding(), OutputEncoding::Utf8);
    // Choosing the checked item again changes nothing.
    w->ui.actionOutputUtf8->trigger();
    EXPECT_TRUE(RtMenuChecked(w->ui.actionOutputUtf8));
    EXPECT_FALSE(RtMenuChecked(w->ui.actionOutputGbk));
    w->ui.actionOutputGbk->trigger();
    EXPECT_TRUE(RtMenuChecked(w->ui.actionOutputGbk));
    EXPECT_FALSE(RtMenuChecked(w->ui.actionOutputUtf8));
    EXPECT_EQ(CurrentOutputEncoding(), OutputEncoding::Gbk);
    // The choice is not kept: every start is GBK.
    w->ui.actionOutputUtf8->trigger();
    // The restart happens in the same process, so a value held outside the window would survive
    // unless the start sets it back.
    CloseEnvironment();
    StartEnvironment();
    EXPECT_EQ(CurrentOutputEncoding(), OutputEncoding::Gbk);
}

TEST_F(EnvironmentTest, SiteFolderOpensOnlyAnExistingFolder) {
    MainWindow* w = StartEnvironment();
    OpenSiteFolder();
    EXPECT_TRUE(RtTestOpenedFolders().empty());
    EXPECT_NE(RtEditContent(w->ui.编辑框_输出).find(GBK("站点目录没有设置")), Text::npos);
    // One path names an ordinary file and the other nothing at all; neither may be opened, and the
    // message has to contain the refused path.
    for (const std::string& bad : {std::string("/bin/sh"), ProgramFolder() + "/missing"}) {
        RtIniWrite(SettingsFile(), GBK("环境设置"), GBK("站点目录"), bad);
        OpenSiteFolder();
        EXPECT_TRUE(RtTestOpenedFolders().empty()) << bad;
        EXPECT_NE(RtEditContent(w->ui.编辑框_输出).find(GBK("站点目录不存在：") + bad), Text::npos);
    }
    RtIniWrite(SettingsFile(), GBK("环境设置"), GBK("站点目录"), ProgramFolder());
    OpenSiteFolder();
    // The stored folder is passed on as written, without the trailing slash that the toolbar entry
    // adds.
    EXPECT_EQ(RtTestOpenedFolders(), TextArray{ProgramFolder()});
}

TEST_F(EnvironmentTest, PhpViewShowsTheTranslationAndFollowsEdits) {
    MainWindow* w = StartEnvironment();
    const Text program = GBK("$a = 1\r\n输出 $a\r\n");
    gMainEditor->SetText(program);
    // Hidden: a tick translates nothing.
    w->时钟2.Tick();
    WaitForPreview();
    EXPECT_EQ(gPhpViewEditor->GetContainerHandle(), nullptr);
    EXPECT_EQ(gPhpViewSource, "");
    // Shown: side by side, equal widths; the next tick fills the view.
    w->ui.actionSyncPhpView->trigger();
    ASSERT_TRUE(gPhpViewShown);
    ASSERT_NE(gPhpViewEditor->GetContainerHandle(), nullptr);
    // The view begins exactly where the main editor ends, so the two halves leave no gap and do
    // not overlap.
    EXPECT_EQ(gPhpViewEditor->Left(), gMainEditor->Left() + gMainEditor->Width());
    EXPECT_EQ(gPhpViewEditor->Width(), gMainEditor->Width());
    w->时钟2.Tick();
    WaitForPreview();
    const Text utf8 = gMainEditor->GetText(gMainEditor->GetTextLength() + 1);
    // The expected text comes from translating the editor's own content directly, with GBK because
    // that is the encoding after each start. The view must match it completely; the range 0, 0
    // reads the whole text.
    const Text expected = TranslateToPhp(utf8, OutputEncoding::Gbk).php;
    EXPECT_EQ(gPhpViewEditor->GetTextRange(0, 0), expected);
    // The interval is 0 while a translation runs, so this shows that the timer was started again
    // afterwards.
    EXPECT_EQ(w->时钟2.Interval(), 10000);
    EXPECT_TRUE(gPhpViewEditor->SetReadOnly());  // without a flag: reads it
    // An edit: the next tick translates again.
    gMainEditor->AppendText(GBK("输出 2\r\n"));
    w->时钟2.Tick();
    WaitForPreview();
    const Text utf8b = gMainEditor->GetText(gMainEditor->GetTextLength() + 1);
    EXPECT_EQ(gPhpViewEditor->GetTextRange(0, 0), TranslateToPhp(utf8b, OutputEncoding::Gbk).php);
    // Hidden again: the main editor takes the whole width back.
    w->ui.actionSyncPhpView->trigger();
    EXPECT_FALSE(gPhpViewShown);
    EXPECT_EQ(gMainEditor->Width(), RtClientWidth(w) - 211);
}

TEST_F(EnvironmentTest, TwoTicksStartOneTranslation) {
    MainWindow* w = StartEnvironment();
    w->ui.actionSyncPhpView->trigger();
    gMainEditor->SetText(GBK("输出 1\r\n"));
    w->时钟2.Tick();
    // The tick stopped the timer before its worker started.
    EXPECT_EQ(w->时钟2.Interval(), 0);
    // The text changes between the ticks, so the second one has a reason to translate and is held
    // back only by the run in progress.
    gMainEditor->SetText(GBK("输出 2\r\n"));
    w->时钟2.Tick();
    // At most one and not exactly one, as the first worker may already have finished.
    EXPECT_LE(RtRunningThreads(), 1);
    WaitForPreview();
}

// Both ends ask the save question once; only the close box removes the
// keyboard hook (退出 leaves it to the end of the process).
TEST_F(EnvironmentTest, CloseBoxAndExitAskToSaveOnce) {
    for (const bool closeBox : {true, false}) {
        SCOPED_TRACE(closeBox ? "close box" : "exit item");
        RtIniWrite(SettingsFile(), GBK("例程提示"), GBK("是否启动"), GBK("假"));
        MainWindow* w = StartEnvironment();
        ASSERT_NE(w, nullptr);
        // Text that was never saved is what makes both ways out ask the question.
        gMainEditor->SetText(GBK("输出 1\r\n"));
        ASSERT_NE(gKeyboardHook, 0);
        RtTestClearDialogs();
        RtTestAnswerMessageBox(kRtIdNo);  // go on without saving
        if (closeBox) {
            EXPECT_TRUE(w->close());
        } else {
            w->ui.actionExit->trigger();
        }
        QApplication::processEvents();
        int questions = 0;
        for (const auto& box : RtTestDialogLog()) {
            // Counts only the save question, so other boxes in the log do not disturb the result.
            questions += box.text == GBK("是否保存文件-以便下次开发？") ? 1 : 0;
        }
        EXPECT_EQ(questions, 1);
        if (closeBox) {
            EXPECT_FALSE(RtWindowExists(MainWindowClass()));
            EXPECT_EQ(gKeyboardHook, 0);
            EXPECT_TRUE(endCodes_.empty());
        } else {
            // The exit item only reports the end with code 0 here; the window and the hook are
            // still present until CloseEnvironment below.
            EXPECT_TRUE(RtWindowExists(MainWindowClass()));
            EXPECT_NE(gKeyboardHook, 0);
            EXPECT_EQ(endCodes_, std::vector<int>{0});
        }
        CloseEnvironment();
        // The codes outlive the restart, and the next pass expects to begin with none.
        endCodes_.clear();
    }
}

}  // namespace
