// zavide's start-up: the order of OnMainWindowCreated, the command line and
// the captions, the first run, and the end.
#include "EnvironmentFixture.h"

#include "CodeEditor.h"
#include "GbkLiteral.h"
#include "RtControls.h"
#include "RtIni.h"
#include "RtTree.h"

namespace {

// Asks the form anew on each call, so a test sees the caption as start-up left it.
Text Caption() {
    return RtCaption(MainWindowForm());
}

TEST_F(EnvironmentTest, NoArgumentGivesAnEmptyUnsavedProject) {
    MainWindow* w = StartEnvironment();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Caption(), GBK("ZAV中文开发PHP程序 - 未保存工程文件"));
    EXPECT_EQ(gCurrentProjectPath, "");
    EXPECT_EQ(gMainEditor->GetTextLength(), 1);  // the length with its end mark
    EXPECT_EQ(gSettingsFilePath, ProgramFolder() + "/zavck.ini");
    // The libraries and SDKs were loaded into 树型框1: the core library comes
    // first, the SDK root after the libraries.
    ASSERT_GT(w->树型框1.Count(), 2);
    EXPECT_EQ(w->树型框1.ItemText(0), CoreLibraryName());
    EXPECT_FALSE(gCommandNames.empty());
    // The root's place depends on how many libraries were loaded, so it is found by its item value
    // and not by a fixed index.
    bool sdkRoot = false;
    for (int item : w->树型框1.Children(-1)) {
        sdkRoot = sdkRoot || w->树型框1.ItemValue(item) == kItemValueSdkRoot;
    }
    EXPECT_TRUE(sdkRoot);
    // The editor window exists inside the main window.
    EXPECT_TRUE(gMainEditor->IsCreated());
    EXPECT_EQ(w->通用对话框1.InitialFolder, RtSpecialFolder(3));
}

TEST_F(EnvironmentTest, FirstRunWritesSettingsIconAndOpensExamples) {
    // The missing file is what makes this a first run. If it existed, the values below could be
    // left from an earlier start.
    ASSERT_FALSE(RtFileExists(SettingsFile()));
    StartEnvironment();
    ASSERT_TRUE(RtFileExists(SettingsFile()));
    // The settings come back as texts, so they are compared with strings and not with numbers.
    EXPECT_EQ(RtIniRead(SettingsFile(), GBK("窗口配置"), "h"), "700");
    EXPECT_EQ(RtIniRead(SettingsFile(), GBK("窗口配置"), "y"), "1100");
    EXPECT_EQ(RtIniRead(SettingsFile(), GBK("窗口配置"), "d"), "50");
    EXPECT_EQ(RtIniRead(SettingsFile(), GBK("窗口配置"), "z"), "50");
    EXPECT_EQ(RtIniRead(SettingsFile(), GBK("窗口配置"), "wz"), "0");
    EXPECT_EQ(RtIniRead(SettingsFile(), GBK("例程提示"), GBK("是否启动")), GBK("真"));
    EXPECT_TRUE(RtWindowExists(ExamplesWindowClass()));
    const Bytes icon = RtReadFile(Home() + "/.local/share/icons/ZAV.png");
    // Makes sure there are enough bytes before some are picked out. A PNG file begins with one
    // non-ASCII byte, followed by the letters P, N and G at offsets 1 to 3.
    ASSERT_GT(icon.size(), 8u);
    EXPECT_EQ(std::string(icon.begin() + 1, icon.begin() + 4), "PNG");
}

TEST_F(EnvironmentTest, ProjectArgumentClosesTheExamplesWindowAndSetsTheCaption) {
    // With 真 the examples window is wanted, so its absence below comes from the project argument
    // and not from the setting.
    RtIniWrite(SettingsFile(), GBK("例程提示"), GBK("是否启动"), GBK("真"));
    // The blank in the name shows that the path arrives whole, as one argument.
    const std::string project = ProgramFolder() + "/a b.zav";
    StartEnvironment({project});
    EXPECT_FALSE(RtWindowExists(ExamplesWindowClass()));
    EXPECT_EQ(gCurrentProjectPath, project);
    // With a project the caption has a bare hyphen and the path in place of the words for an
    // unsaved project.
    EXPECT_EQ(Caption(), GBK("ZAV中文开发PHP程序") + "-" + project);
}

TEST_F(EnvironmentTest, OnlyTheFirstOfTwoArgumentsIsOpened) {
    RtIniWrite(SettingsFile(), GBK("例程提示"), GBK("是否启动"), GBK("假"));
    StartEnvironment({"/tmp/first.zav", "/tmp/second.zav"});
    EXPECT_EQ(gCurrentProjectPath, "/tmp/first.zav");
    EXPECT_EQ(Caption(), GBK("ZAV中文开发PHP程序-/tmp/first.zav"));
}

TEST_F(EnvironmentTest, FreeGlobalsRunsOnceAtTheEnd) {
    StartEnvironment();
    // Start-up must have set the pointer, or finding it null at the end would prove nothing.
    ASSERT_NE(gMainEditor, nullptr);
    RtCloseWindow(MainWindowClass());
    // Objects handed to deleteLater are destroyed only when this event is delivered. No event loop
    // runs here, so it is sent by hand, after the window is closed and before the exit routines
    // free the globals.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RtRunExitRoutines();
    EXPECT_EQ(gMainEditor, nullptr);
    EXPECT_EQ(gPhpViewEditor, nullptr);
    EXPECT_TRUE(gCommandNames.empty());
    EXPECT_EQ(gSettingsFilePath, "");
}

}  // namespace
