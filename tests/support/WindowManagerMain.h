// main() of the tests that run under a real window manager (Xvfb with
// openbox, on the X server that xvfb-run gives): the manager is started
// beside the tests and ended after them. Needs ZAV_WINDOW_MANAGER.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QTest>

#include <cstdio>

inline int RunTestsUnderWindowManager(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    QProcess manager;
    manager.start(QString::fromUtf8(ZAV_WINDOW_MANAGER), {});
    if (!manager.waitForStarted()) {
        std::fprintf(stderr, "the window manager %s does not start\n", ZAV_WINDOW_MANAGER);
        return 1;
    }
    // The manager owns the screen once it has made its check window.
    QTest::qWait(500);
    const int rc = RUN_ALL_TESTS();
    manager.terminate();
    manager.waitForFinished();
    return rc;
}
