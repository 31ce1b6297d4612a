// Starts zavide's main window as the program does, with the default library
// and the shipped SDKs, opens the 编译(&C) menu (or, with "small-windows", the
// examples, site-settings and about windows) and saves a picture of the
// screen, for reviewing the layout and the Chinese captions. Run under an X
// server (Xvfb). Fails when no font can draw Chinese.
#include "GbkLiteral.h"
#include "Globals.h"
#include "MainWindow.h"
#include "RtFiles.h"
#include "RtIni.h"
#include "SmallWindows.h"
#include "Startup.h"
#include "ZavideProgramFolder.h"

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
#include <string_view>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: zavide_screenshot OUTPUT.png [small-windows]\n");
        return 2;
    }
    if (QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty()) {
        std::fprintf(stderr, "no font for Chinese is installed\n");
        return 1;
    }
    ZavideProgramFolder program;
    const std::string ini = program.SettingsFile();
    const bool smallWindows = argc > 2 && std::string_view(argv[2]) == "small-windows";
    RtIniWrite(ini, GBK("例程提示"), GBK("是否启动"), smallWindows ? GBK("真") : GBK("假"));
    RtIniWrite(ini, GBK("环境设置"), GBK("站点域名"), "localhost");
    RtIniWrite(ini, GBK("环境设置"), GBK("站点目录"), "/var/www/html");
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
    if (smallWindows) {
        if (!RtWindowExists(ExamplesWindowClass())) {
            return 1;
        }
        QTimer::singleShot(300, [&] {
            ExamplesWindowClass().instance->move(20, 90);
            ExamplesWindowClass().instance->raise();  // Xvfb has no window manager to keep it above its owner
            OpenSiteSettingsWindow();
            SiteSettingsWindowClass().instance->move(980, 90);
            QTimer::singleShot(900, [&] {
                rc = QGuiApplication::primaryScreen()->grabWindow(0).save(out, "PNG") ? 0 : 1;
                RtCloseWindow(AboutWindowClass());
                app.quit();
            });
            OpenAboutWindow();  // modal: returns when closed above
        });
        app.exec();
        std::printf("%s %s\n", rc == 0 ? "saved" : "could not save", argv[1]);
        return rc;
    }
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
