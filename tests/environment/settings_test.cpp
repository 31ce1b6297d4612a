// The settings file: LoadSettings over a table of files, the first run, the
// saves after moves and resizes, and saves from two threads at once.
#include "EnvironmentFixture.h"

#include "GbkLiteral.h"
#include "RtIni.h"
#include "Settings.h"

#include <QScreen>

#include <thread>

namespace {

// A null argument leaves its entry out of the file, which differs from storing "0". The entries
// hold height, width, top, left and state in that order: the first table row stores 500, 600, 40,
// 30 and expects left 30, top 40, width 600, height 500. The start option is written as 假 each
// time, so that no examples window opens beside the main window.
void WriteWindowEntries(const std::string& file, const char* h, const char* y, const char* d, const char* z,
                        const char* wz) {
    const Text& s = GBK("窗口配置");
    if (h)
        RtIniWrite(file, s, "h", h);
    if (y)
        RtIniWrite(file, s, "y", y);
    if (d)
        RtIniWrite(file, s, "d", d);
    if (z)
        RtIniWrite(file, s, "z", z);
    if (wz)
        RtIniWrite(file, s, "wz", wz);
    RtIniWrite(file, GBK("例程提示"), GBK("是否启动"), GBK("假"));
}

// The stored strings and the expected numbers are in different orders: height, width, top, left in
// the file against left, top, width, height here. Keep that in mind when adding a row.
struct GeometryCase {
    const char* name;
    const char *h, *y, *d, *z, *wz;
    // expected outer frame; -1 = the screen-based size / unchanged position;
    // -3 = the design's frame centred on the screen
    int left, top, width, height, state;
};

TEST_F(EnvironmentTest, LoadSettingsTable) {
    const int screenW = QGuiApplication::primaryScreen()->geometry().width();
    const int screenH = QGuiApplication::primaryScreen()->geometry().height();
    // The cast cuts the fraction off: a screen of 1920 by 1080 gives 1371 by 900. The whole screen
    // counts here, while the centred frame below is based on the available area.
    const int fallbackW = static_cast<int>(screenW / 1.4);
    const int fallbackH = static_cast<int>(screenH / 1.2);
    const GeometryCase cases[] = {
        {"stored geometry applied", "500", "600", "40", "30", "0", 30, 40, 600, 500, 0},
        {"top 0 is applied", "500", "600", "0", "30", "0", 30, 0, 600, 500, 0},
        {"top 1 is not", "500", "600", "1", "30", "0", 50, 50, fallbackW, fallbackH, 0},
        {"left 0 means the screen size", "500", "600", "40", "0", "0", 50, 50, fallbackW, fallbackH, 0},
        {"height 0", "0", "600", "40", "30", "0", 50, 50, fallbackW, fallbackH, 0},
        {"non-numeric values read as 0", "abc", "600", "40", "30", "0", 50, 50, fallbackW, fallbackH, 0},
        {"missing entries", nullptr, nullptr, nullptr, nullptr, nullptr, 50, 50, fallbackW, fallbackH, 0},
        {"maximised state applied", "500", "600", "40", "30", "3", -1, -1, -1, -1, 3},
        {"off every screen: the design's frame centred", "500", "600", "-9000", "-9000", "0", -3, -3, -3, -3,
         0},
        {"title bar above the screen", "500", "600", "-1000", "30", "0", -3, -3, -3, -3, 0},
        {"title bar half above the top", "500", "600", "-10", "30", "0", -3, -3, -3, -3, 0},
        {"title bar past the right edge", "500", "600", "40", "700", "0", -3, -3, -3, -3, 0},
        {"title bar below the bottom", "500", "600", "5000", "30", "0", -3, -3, -3, -3, 0},
        {"taller than the screen", "100000", "600", "40", "30", "0", -3, -3, -3, -3, 0},
        {"wider than the screen", "500", "100000", "40", "30", "0", -3, -3, -3, -3, 0},
    };
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The design's 1100 by 700 shrinks to the available area when that is smaller. An area of 1920
    // by 1040 at the origin gives a frame at 410, 170; one of 800 by 600 is filled completely.
    const int designW = std::min(1100, area.width());
    const int designH = std::min(700, area.height());
    const QRect centred(area.x() + (area.width() - designW) / 2, area.y() + (area.height() - designH) / 2,
                        designW, designH);
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, entries that a row leaves out would survive from the row before it.
        RtDeleteFile(SettingsFile());
        // The file must be complete before the start, because the geometry is applied while the
        // environment starts.
        WriteWindowEntries(SettingsFile(), c.h, c.y, c.d, c.z, c.wz);
        MainWindow* w = StartEnvironment();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(RtWindowState(w), c.state);
        // The outer frame is compared only in the normal state; for the maximised row the -1
        // values are never used.
        if (c.state == 0) {
            const QRect expected = c.left == -3 ? centred : QRect(c.left, c.top, c.width, c.height);
            EXPECT_EQ(RtWindowWidth(w), expected.width());
            EXPECT_EQ(RtWindowHeight(w), expected.height());
            EXPECT_EQ(RtWindowLeft(w), expected.x());
            EXPECT_EQ(RtWindowTop(w), expected.y());
        }
        EXPECT_FALSE(RtWindowExists(ExamplesWindowClass()));
        CloseEnvironment();
    }
}

TEST_F(EnvironmentTest, ExamplesOptionFalseLeavesTheKeyAlone) {
    WriteWindowEntries(SettingsFile(), "500", "600", "40", "30", "0");
    MainWindow* w = StartEnvironment();
    EXPECT_FALSE(RtWindowExists(ExamplesWindowClass()));
    // The new width shows that the save really wrote the file, so the unchanged option below is
    // not just the result of a save that did nothing.
    RtSetWindowWidth(w, 700);
    SaveWindowConfig();
    EXPECT_EQ(RtIniRead(SettingsFile(), GBK("窗口配置"), "y"), "700");
    EXPECT_EQ(RtIniRead(SettingsFile(), GBK("例程提示"), GBK("是否启动")), GBK("假"));
    EXPECT_FALSE(RtWindowExists(ExamplesWindowClass()));
}

TEST_F(EnvironmentTest, MaximisedSavesKeepTheLastNormalGeometry) {
    WriteWindowEntries(SettingsFile(), "500", "600", "40", "30", "0");
    MainWindow* w = StartEnvironment();
    // From here on neither the size nor the state may reach the file: the width stays 600 and wz
    // stays 0, although the window is now in state 3.
    RtSetWindowState(w, 3);
    SaveWindowConfig();
    OnMainWindowMoved();
    EXPECT_EQ(RtIniRead(SettingsFile(), GBK("窗口配置"), "y"), "600");
    EXPECT_EQ(RtIniRead(SettingsFile(), GBK("窗口配置"), "wz"), "0");
}

TEST_F(EnvironmentTest, AMoveSavesOnAWorker) {
    WriteWindowEntries(SettingsFile(), "500", "600", "40", "30", "0");
    MainWindow* w = StartEnvironment();
    RtSetWindowLeft(w, 77);
    QApplication::processEvents();
    // Events keep running while the worker lives, so the save can finish even if it needs this
    // thread, and the file is read only after the last worker has gone.
    while (RtRunningThreads() > 0) {
        QApplication::processEvents();
    }
    EXPECT_EQ(RtIniRead(SettingsFile(), GBK("窗口配置"), "z"), "77");
}

TEST_F(EnvironmentTest, SavesFromTwoThreadsNeverMixTheirEntries) {
    WriteWindowEntries(SettingsFile(), "500", "600", "40", "30", "0");
    MainWindow* w = StartEnvironment();
    std::atomic<bool> stop{false};
    std::atomic<int> mixed{0};
    // A reader that sees the file between two saves: the five entries of one
    // save always belong together (width = height + 100 for every geometry).
    std::thread checker([&] {
        while (!stop) {
            // One lock covers both reads, so they come from the same save. It is released on each
            // pass, which lets the writers in.
            std::lock_guard<std::recursive_mutex> lock(SettingsLock());
            const int h = RtToInt(RtIniRead(SettingsFile(), GBK("窗口配置"), "h"));
            const int y = RtToInt(RtIniRead(SettingsFile(), GBK("窗口配置"), "y"));
            if (y != h + 100) {
                // Only counted here; the expectation is made on the test's thread after both
                // joins.
                ++mixed;
            }
        }
    });
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i) {
            SaveWindowConfig();
        }
    });
    for (int i = 0; i < 50; ++i) {
        {
            // The geometry changes between saves, never during one.
            std::lock_guard<std::recursive_mutex> lock(SettingsLock());
            // Between these two calls the rule is broken: at i = 1 the height is 401 while the
            // width is still 500. The test relies on SaveWindowConfig taking the same lock, so
            // that no save sees this state. The starting geometry, 600 by 500, keeps the rule too.
            RtSetWindowHeight(w, 400 + i);
            RtSetWindowWidth(w, 500 + i);
        }
        SaveWindowConfig();
    }
    // The worker is joined before stop is set, so the checker watches until the last save. No
    // events run during the join, so a save on a worker must not wait for this thread.
    worker.join();
    stop = true;
    checker.join();
    EXPECT_EQ(mixed, 0);
}

// A save on a worker that hands the examples window over just before the main
// window goes: no examples window without its main window.
TEST_F(EnvironmentTest, AWorkerSaveOpensNoExamplesWindowAfterTheMainWindowWent) {
    WriteWindowEntries(SettingsFile(), "500", "600", "40", "30", "0");
    StartEnvironment();
    // Replaces the 假 written above. The save then turns the option into 真 and asks for the
    // examples window.
    RtIniWrite(SettingsFile(), GBK("例程提示"), GBK("是否启动"), "");
    std::thread worker([] { SaveWindowConfig(); });
    // A plain join without pumping: the request to open the window stays queued until the main
    // window has been closed, and runs only in the processEvents call after that.
    worker.join();
    EXPECT_EQ(RtIniRead(SettingsFile(), GBK("例程提示"), GBK("是否启动")), GBK("真"));
    RtCloseWindow(MainWindowClass());
    QApplication::processEvents();
    EXPECT_FALSE(RtWindowExists(ExamplesWindowClass()));
}

// Started minimised (by a shortcut that says so): the stored state is not
// applied, and the minimised window saves nothing.
TEST_F(EnvironmentTest, MinimisedAtStartKeepsTheStoredStateUnapplied) {
    WriteWindowEntries(SettingsFile(), "500", "600", "40", "30", "3");
    MainWindow* w = StartEnvironment();
    RtSetWindowState(w, 2);
    QApplication::processEvents();
    ASSERT_EQ(RtWindowState(w), 2);
    // The file still says 3, and a second load must not take the window out of state 2.
    LoadSettings();
    EXPECT_EQ(RtWindowState(w), 2);
    // A marker no real width would match: if the minimised window saved, the entry would be
    // overwritten with the window's width.
    RtIniWrite(SettingsFile(), GBK("窗口配置"), "y", "1");
    SaveWindowConfig();
    EXPECT_EQ(RtIniRead(SettingsFile(), GBK("窗口配置"), "y"), "1");
}

}  // namespace
