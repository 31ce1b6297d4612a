// Starts zavide's main window as the program does, with the default library
// and the shipped SDKs, opens the 编译(&C) menu and saves a picture of the
// screen, for reviewing the layout and the Chinese captions. Run under an X
// server (Xvfb). Fails when no font can draw Chinese.
#include "GbkLiteral.h"
#include "Globals.h"
#include "MainWindow.h"
#include "RtFiles.h"
#include "RtIni.h"
#include "Startup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: zavide_screenshot OUTPUT.png\n");
        return 2;
    }
    if (QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty()) {
        std::fprintf(stderr, "no font for Chinese is installed\n");
        return 1;
    }
    QTemporaryDir program;
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    QFile::link(QStringLiteral(ZAV_BIN_DIR "/zav"), program.path() + "/zav");
    QFile::link(QStringLiteral(ZAV_BIN_DIR "/zav_l"), program.path() + "/zav_l");
    RtTestSetProgramFolder(program.path().toStdString());
    const std::string ini = program.path().toStdString() + "/zavck.ini";
    RtIniWrite(ini, GBK("例程提示"), GBK("是否启动"), GBK("假"));
    InitGlobals();
    LoadMainWindow();
    MainWindow* w = MainWindowForm();
    if (!w) {
        return 1;
    }
    w->ui.树型框1->expandToDepth(0);
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(QFileInfo(out).absolutePath());
    int rc = 1;
    QTimer::singleShot(300, [&] {
        QMenuBar* bar = w->menuBar();
        QAction* compile = w->ui.menuCompile->menuAction();
        w->ui.menuCompile->popup(bar->mapToGlobal(bar->actionGeometry(compile).bottomLeft()));
    });
    QTimer::singleShot(900, [&] {
        rc = QGuiApplication::primaryScreen()->grabWindow(0).save(out, "PNG") ? 0 : 1;
        app.quit();
    });
    app.exec();
    std::printf("%s %s\n", rc == 0 ? "saved" : "could not save", argv[1]);
    return rc;
}
