// The main routine of the tests that run under a window manager: the manager
// (ZAV_WINDOW_MANAGER) is started beside the tests on the X server that
// xvfb-run gives, and stopped after them.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QTest>

#include <cstdio>

inline int RunTestsBesideWindowManager(int argc, char** argv) {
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
