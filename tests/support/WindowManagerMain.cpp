// main() of the tests under a real window manager (Xvfb with openbox): the
// manager (ZAV_WINDOW_MANAGER) runs beside the tests, started here on the X
// server that xvfb-run gives; Qt's own dialogs speak Chinese as in the programs.
#include "RtTranslations.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QTest>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    RtLoadQtTranslations();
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
