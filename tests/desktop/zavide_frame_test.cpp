// zavide's main window under a real window manager (Xvfb with openbox): the
// manager adds the frame only after the window is first shown, and the outer
// frame that start-up sets (the design or the stored one) must still be the
// frame the window gets and the one the settings file keeps.
#include "EnvironmentFixture.h"

#include "GbkLiteral.h"
#include "RtFiles.h"
#include "RtIni.h"
#include "RtText.h"
#include "Settings.h"
#include "SmallWindows.h"

#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QTimer>

#include <memory>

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

void WriteFrame(const std::string& file, const char* h, const char* y, const char* d, const char* z,
                const char* wz = "0") {
    const Text& s = GBK("窗口配置");
    RtIniWrite(file, s, "h", h);
    RtIniWrite(file, s, "y", y);
    RtIniWrite(file, s, "d", d);
    RtIniWrite(file, s, "z", z);
    RtIniWrite(file, s, "wz", wz);
    RtIniWrite(file, GBK("例程提示"), GBK("是否启动"), GBK("假"));
}

QString Describe(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The design's frame (1100 x 700) centred on the screen's available area.
QRect CentredDesignFrame() {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    return QRect(area.x() + (area.width() - 1100) / 2, area.y() + (area.height() - 700) / 2, 1100, 700);
}

// A stored frame whose title bar is not wholly on a screen, or that does not
// fit the screen, gives way to the design's frame, centred; what is saved
// afterwards is that frame, never the unusable one.
TEST_F(EnvironmentTest, UnusableStoredFrameGivesTheDesignFrameCentred) {
    struct Case {
        const char* name;
        const char *h, *y, *d, *z;
    };
    // (The offscreen table of the settings tests has the other edges.)
    const Case cases[] = {
        {"far above the screen", "600", "900", "-1000", "100"},
        {"title bar half above the top", "600", "900", "-10", "100"},
        {"title bar past the right edge", "600", "900", "100", "1000"},
        {"title bar below the bottom", "600", "900", "990", "100"},
        {"taller than the screen", "100000", "900", "100", "100"},
        {"wider than the screen", "600", "1700", "100", "100"},
        {"off every screen", "600", "900", "-9000", "-9000"},
    };
    const QRect centred = CentredDesignFrame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RtDeleteFile(SettingsFile());
        WriteFrame(SettingsFile(), c.h, c.y, c.d, c.z);
        MainWindow* w = StartEnvironment();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(WaitForFrame(w, centred)) << Describe(w->frameGeometry()).toStdString();
        WaitForWorkers();
        SaveWindowConfig();
        EXPECT_EQ(Entry(SettingsFile(), "h"), "700");
        EXPECT_EQ(Entry(SettingsFile(), "y"), "1100");
        EXPECT_EQ(Entry(SettingsFile(), "d"), RtToText(centred.y()));
        EXPECT_EQ(Entry(SettingsFile(), "z"), RtToText(centred.x()));
        CloseEnvironment();
    }
}

// The stored frame refused by its own tests (left 0, top 1, a size of 0): the
// screen-based size is the outer size, the position stays, and the next start
// gets the same frame from what was saved.
TEST_F(EnvironmentTest, ScreenBasedSizeIsTheOuterSizeWithoutDrift) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect expected(50, 50, static_cast<int>(screen.width() / 1.4),
                         static_cast<int>(screen.height() / 1.2));
    WriteFrame(SettingsFile(), "600", "900", "130", "0");
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        MainWindow* w = StartEnvironment();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(WaitForFrame(w, expected)) << Describe(w->frameGeometry()).toStdString();
        WaitForWorkers();
        SaveWindowConfig();
        EXPECT_EQ(Entry(SettingsFile(), "h"), RtToText(expected.height()));
        EXPECT_EQ(Entry(SettingsFile(), "y"), RtToText(expected.width()));
        EXPECT_EQ(Entry(SettingsFile(), "d"), "50");
        EXPECT_EQ(Entry(SettingsFile(), "z"), "50");
        CloseEnvironment();
    }
}

// A stored state 2 minimises the window at start; the minimised window saves
// nothing, and it comes back to the stored frame.
TEST_F(EnvironmentTest, StoredMinimisedStateMinimisesTheWindow) {
    WriteFrame(SettingsFile(), "600", "900", "130", "159", "2");
    MainWindow* w = StartEnvironment();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->isMinimized(); }, 5000));
    QTest::qWait(300);  // the window manager's answers to the show have come
    EXPECT_TRUE(w->isMinimized());
    EXPECT_EQ(RtWindowState(w), 2);
    WaitForWorkers();
    EXPECT_EQ(Entry(SettingsFile(), "wz"), "2");
    RtSetWindowState(w, 0);
    EXPECT_TRUE(WaitForFrame(w, QRect(159, 130, 900, 600))) << Describe(w->frameGeometry()).toStdString();
    CloseEnvironment();
}

// The 设置(&U) menu, opened by a click on its title, shows its closing
// separator below its last item.
TEST_F(EnvironmentTest, SettingsMenuShowsItsClosingSeparator) {
    RtIniWrite(SettingsFile(), GBK("例程提示"), GBK("是否启动"), GBK("假"));
    MainWindow* w = StartEnvironment();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QMenu* menu = w->ui.menuSettings;
    const QRect title = w->menuBar()->actionGeometry(menu->menuAction());
    QTest::mouseClick(w->menuBar(), Qt::LeftButton, Qt::NoModifier, title.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 3000));
    const QList<QAction*> items = menu->actions();
    ASSERT_TRUE(items.last()->isSeparator());
    const QRect separator = menu->actionGeometry(items.last());
    EXPECT_GT(separator.height(), 0);
    EXPECT_GE(separator.top(), menu->actionGeometry(items[items.size() - 2]).bottom());
    EXPECT_LE(separator.bottom(), menu->rect().bottom());
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }, 3000));
    CloseEnvironment();
}

// The main window's X11 class is its class name, as the desktop entry says.
TEST_F(EnvironmentTest, MainWindowClassIsItsClassName) {
    RtIniWrite(SettingsFile(), GBK("例程提示"), GBK("是否启动"), GBK("假"));
    MainWindow* w = StartEnvironment();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(w->winId()), QStringLiteral("WM_CLASS")});
    ASSERT_TRUE(xprop.waitForFinished(10000)) << "xprop (Debian package x11-utils) did not run";
    EXPECT_EQ(QString::fromUtf8(xprop.readAllStandardOutput()).trimmed(),
              QStringLiteral("WM_CLASS(STRING) = \"zavide_frame_test\", \"TavoWindow\""));
    CloseEnvironment();
}

// The window of a kind once it is framed with the outer size expected.
bool FramedWithSize(RtWindowClass& kind, const QSize& size) {
    return QTest::qWaitFor(
        [&] {
            RtForm* f = kind.instance.data();
            return f && f->frameGeometry() != f->geometry() && f->frameGeometry().size() == size;
        },
        5000);
}

QString FrameOf(RtWindowClass& kind) {
    return kind.instance ? Describe(kind.instance->frameGeometry()) : QStringLiteral("no window");
}

// The small windows get their designs' outer sizes, the frame included.
TEST_F(EnvironmentTest, SmallWindowsHaveTheDesignsOuterSizes) {
    RtIniWrite(SettingsFile(), GBK("例程提示"), GBK("是否启动"), GBK("假"));
    MainWindow* w = StartEnvironment();
    ASSERT_NE(w, nullptr);
    OpenExamplesWindow();
    EXPECT_TRUE(FramedWithSize(ExamplesWindowClass(), QSize(402, 363)))
        << FrameOf(ExamplesWindowClass()).toStdString();
    RtCloseWindow(ExamplesWindowClass());
    OpenSiteSettingsWindow();
    EXPECT_TRUE(FramedWithSize(SiteSettingsWindowClass(), QSize(259, 149)))
        << FrameOf(SiteSettingsWindowClass()).toStdString();
    RtCloseWindow(SiteSettingsWindowClass());
    bool framed = false;
    QString frame;
    QTimer::singleShot(0, [&] {
        framed = FramedWithSize(AboutWindowClass(), QSize(400, 250));
        frame = FrameOf(AboutWindowClass());
        RtCloseWindow(AboutWindowClass());
    });
    OpenAboutWindow();
    EXPECT_TRUE(framed) << frame.toStdString();
    CloseEnvironment();
}

// Enter in the about window presses 确认, wherever the focus is in it.
TEST_F(EnvironmentTest, EnterInTheAboutWindowPressesItsDefaultButton) {
    RtIniWrite(SettingsFile(), GBK("例程提示"), GBK("是否启动"), GBK("假"));
    MainWindow* w = StartEnvironment();
    ASSERT_NE(w, nullptr);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        for (const bool onTheText : {false, true}) {
            SCOPED_TRACE(onTheText ? "focus on the text" : "focus on the button");
            bool shown = false;
            const auto leftOpen = std::make_shared<bool>(false);
            QTimer::singleShot(0, [&, leftOpen] {
                auto* about = dynamic_cast<AboutWindow*>(AboutWindowClass().instance.data());
                shown = about && QTest::qWaitForWindowActive(about);
                if (!shown) {
                    RtCloseWindow(AboutWindowClass());
                    return;
                }
                EXPECT_TRUE(about->ui.按钮1->isDefault());
                if (onTheText) {
                    about->ui.编辑框1->setFocus();
                }
                const QPointer<AboutWindow> window = about;  // Enter may delete it
                QTest::keyClick(about->windowHandle(), key);
                // When Enter did nothing, the window is closed after a while.
                QTimer::singleShot(5000, [window, leftOpen] {
                    if (window && !window->IsDestroyed()) {
                        *leftOpen = true;
                        RtCloseWindow(AboutWindowClass());
                    }
                });
            });
            OpenAboutWindow();
            EXPECT_TRUE(shown);
            EXPECT_FALSE(*leftOpen) << "Enter left the about window open";
        }
    }
    CloseEnvironment();
}

}  // namespace
