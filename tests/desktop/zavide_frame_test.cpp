// zavide's main window under a real window manager (Xvfb with openbox): the
// manager adds the frame only after the window is first shown, and the outer
// frame that start-up sets (the design or the stored one) must still be the
// frame the window gets and the one the settings file keeps.
#include "EnvironmentFixture.h"

#include "GbkLiteral.h"
#include "RtIni.h"
#include "Settings.h"

namespace {

// True once the manager's frame is around the window and the frame is the
// one expected.
bool WaitForFrame(MainWindow* w, const QRect& frame) {
    const bool framed = QTest::qWaitFor([&] { return w->frameGeometry() != w->geometry(); }, 10000);
    return framed && QTest::qWaitFor([&] { return w->frameGeometry() == frame; }, 3000);
}

void WaitForWorkers() {
    EXPECT_TRUE(QTest::qWaitFor([] { return RtRunningThreads() == 0; }, 10000));
    QApplication::processEvents();
}

Text Entry(const std::string& file, const char* key) {
    return RtIniRead(file, GBK("窗口配置"), key);
}

TEST_F(EnvironmentTest, FirstRunKeepsTheDesignFrame) {
    MainWindow* w = StartEnvironment();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(WaitForFrame(w, QRect(50, 50, 1100, 700)))
        << w->frameGeometry().x() << "," << w->frameGeometry().y() << " " << w->frameGeometry().width() << "x"
        << w->frameGeometry().height();
    WaitForWorkers();
    EXPECT_EQ(Entry(SettingsFile(), "h"), "700");
    EXPECT_EQ(Entry(SettingsFile(), "y"), "1100");
    EXPECT_EQ(Entry(SettingsFile(), "d"), "50");
    EXPECT_EQ(Entry(SettingsFile(), "z"), "50");
}

TEST_F(EnvironmentTest, StoredFrameIsTheFrameAtEveryStart) {
    const Text& s = GBK("窗口配置");
    RtIniWrite(SettingsFile(), s, "h", "600");
    RtIniWrite(SettingsFile(), s, "y", "900");
    RtIniWrite(SettingsFile(), s, "d", "130");
    RtIniWrite(SettingsFile(), s, "z", "159");
    RtIniWrite(SettingsFile(), s, "wz", "0");
    RtIniWrite(SettingsFile(), GBK("例程提示"), GBK("是否启动"), GBK("假"));
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        MainWindow* w = StartEnvironment();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(WaitForFrame(w, QRect(159, 130, 900, 600)))
            << w->frameGeometry().x() << "," << w->frameGeometry().y() << " " << w->frameGeometry().width()
            << "x" << w->frameGeometry().height();
        WaitForWorkers();
        EXPECT_EQ(Entry(SettingsFile(), "h"), "600");
        EXPECT_EQ(Entry(SettingsFile(), "y"), "900");
        EXPECT_EQ(Entry(SettingsFile(), "d"), "130");
        EXPECT_EQ(Entry(SettingsFile(), "z"), "159");
        CloseEnvironment();
    }
}

TEST_F(EnvironmentTest, StartedMaximisedComesBackToTheStoredFrame) {
    const Text& s = GBK("窗口配置");
    RtIniWrite(SettingsFile(), s, "h", "600");
    RtIniWrite(SettingsFile(), s, "y", "900");
    RtIniWrite(SettingsFile(), s, "d", "130");
    RtIniWrite(SettingsFile(), s, "z", "159");
    RtIniWrite(SettingsFile(), s, "wz", "3");
    RtIniWrite(SettingsFile(), GBK("例程提示"), GBK("是否启动"), GBK("假"));
    MainWindow* w = StartEnvironment();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->frameGeometry() != w->geometry(); }, 10000));
    EXPECT_EQ(RtWindowState(w), 3);
    RtSetWindowState(w, 0);
    EXPECT_TRUE(WaitForFrame(w, QRect(159, 130, 900, 600)))
        << w->frameGeometry().x() << "," << w->frameGeometry().y() << " " << w->frameGeometry().width() << "x"
        << w->frameGeometry().height();
    WaitForWorkers();
    EXPECT_EQ(Entry(SettingsFile(), "h"), "600");
    EXPECT_EQ(Entry(SettingsFile(), "y"), "900");
}

}  // namespace
