#include "Settings.h"

#include "FileType.h"
#include "GbkLiteral.h"
#include "Globals.h"
#include "MainWindow.h"
#include "Pictures.h"
#include "RtFiles.h"
#include "RtIni.h"
#include "RtProgram.h"
#include "RtWindow.h"
#include "SmallWindows.h"

#include <QDir>
#include <QStandardPaths>

namespace {

const Text& WindowSection() {
    return GBK("窗口配置");
}
const Text& Yes() {
    return GBK("真");
}

// Cleared (under the settings lock) when the main window goes, so that a
// save on a worker never reads a window that is being destroyed.
bool gWindowGone = false;

// Only while the main window is there: a save on a worker may hand this over
// just before the main window goes.
void OpenExamplesWindowOnUiThread() {
    RtRunOnUiThread(
        [] {
            if (MainWindow* w = MainWindowForm(); w && !w->IsDestroyed()) {
                RtLoadWindow(ExamplesWindowClass(), w, false);
            }
        },
        false);
}

}  // namespace

const Text& ExamplesSection() {
    return GBK("例程提示");
}

const Text& RunAtStartKey() {
    return GBK("是否启动");
}

std::recursive_mutex& SettingsLock() {
    static std::recursive_mutex lock;
    return lock;
}

Text ProjectIconFile() {
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome)) {
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    }
    return RtUtf8ToGbkText((dataHome + QStringLiteral("/icons/ZAV.png")).toStdString());
}

void LoadSettings() {
    MainWindow* w = MainWindowForm();
    gSettingsFilePath = RtGetProgramFolder() + "/zavck.ini";
    if (RtFileExists(gSettingsFilePath)) {
        const Text& file = gSettingsFilePath;
        const int state = RtToInt(RtIniRead(file, WindowSection(), "wz"));
        if (RtWindowState(w) != 2) {
            RtSetWindowState(w, state);
        }
        const int h = RtToInt(RtIniRead(file, WindowSection(), "h"));
        const int y = RtToInt(RtIniRead(file, WindowSection(), "y"));
        const int d = RtToInt(RtIniRead(file, WindowSection(), "d"));
        const int z = RtToInt(RtIniRead(file, WindowSection(), "z"));
        if (h != 0 && y != 0 && d != 1 && z != 0) {
            if (RtFrameIsUsable(z, d, y, h)) {
                RtSetWindowHeight(w, h);
                RtSetWindowWidth(w, y);
                RtSetWindowTop(w, d);
                RtSetWindowLeft(w, z);
            } else {
                // A frame the user could not reach or move (a monitor was
                // removed, or the values are damaged): the design's frame.
                RtPlaceDesignFrameCentred(w);
            }
        } else {
            RtSetWindowWidth(w, static_cast<int>(RtScreenWidth() / 1.4));
            RtSetWindowHeight(w, static_cast<int>(RtScreenHeight() / 1.2));
        }
        if (RtIniRead(file, ExamplesSection(), RunAtStartKey()) == Yes()) {
            RtLoadWindow(ExamplesWindowClass(), w, false);
        }
        return;
    }
    // First run: the icon, the file type, the first save.
    const Text icon = ProjectIconFile();
    RtCreateFolder(icon.substr(0, icon.rfind('/')));
    RtWriteFile(icon, ProjectIconPng());
    RegisterProjectFileType(icon);
    SaveWindowConfig();
}

void SaveWindowConfig() {
    std::lock_guard<std::recursive_mutex> lock(SettingsLock());
    if (gSettingsFilePath.empty()) {
        return;
    }
    // gWindowGone first: once it is set the window may be going, and a worker
    // must not even read the pointer to it.
    if (gWindowGone) {
        return;
    }
    const MainWindow* w = MainWindowForm();
    if (!w) {
        return;
    }
    const int state = RtWindowState(w);
    if (state == 2 || state == 3) {
        return;
    }
    const Text& file = gSettingsFilePath;
    RtIniWrite(file, WindowSection(), "h", RtToText(RtWindowHeight(w)));
    RtIniWrite(file, WindowSection(), "y", RtToText(RtWindowWidth(w)));
    RtIniWrite(file, WindowSection(), "d", RtToText(RtWindowTop(w)));
    RtIniWrite(file, WindowSection(), "z", RtToText(RtWindowLeft(w)));
    RtIniWrite(file, WindowSection(), "wz", RtToText(RtWindowState(w)));
    if (RtIniRead(file, ExamplesSection(), RunAtStartKey()).empty()) {
        RtIniWrite(file, ExamplesSection(), RunAtStartKey(), Yes());
        if (RtIniRead(file, ExamplesSection(), RunAtStartKey()) == Yes()) {
            OpenExamplesWindowOnUiThread();
        }
    }
}

void ForgetMainWindow(bool gone) {
    std::lock_guard<std::recursive_mutex> lock(SettingsLock());
    gWindowGone = gone;
}

void OnMainWindowMoved() {
    if (RtWindowState(MainWindowForm()) == 3) {
        return;
    }
    RtStartThread([] { SaveWindowConfig(); });
}
