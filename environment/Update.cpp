#include "Update.h"

#include "MainWindow.h"
#include "Projects.h"
#include "RtControls.h"
#include "RtDialogs.h"
#include "RtFiles.h"
#include "RtProcess.h"
#include "RtProgram.h"
#include "UpdateSync.h"

UpdateSyncHost MainWindowUpdateHost() {
    UpdateSyncHost host;
    host.runOnUiThread = [](const std::function<void()>& fn) { RtRunOnUiThread(fn, true); };
    host.appendOutput = [](const Text& text) {
        if (MainWindow* w = MainWindowForm())
            RtEditAppendText(w->ui.编辑框_输出, text);
    };
    host.showBottomPage = [](int page) {
        if (MainWindow* w = MainWindowForm())
            w->ui.高级选择夹1->setCurrentIndex(page);
    };
    host.messageBox = [](const Text& text, int flags, const Text& title) {
        return RtMessageBox(text, flags, title);
    };
    host.promptSaveIfModified = PromptSaveIfModified;
    host.endProgram = [](int exitCode) { RtEndProgram(exitCode); };
    host.openUrl = [](const Text& url) { return RtOpenUrl(url); };
    host.restartAtExit = [] {
        return RtRestartAtExit(ShortPathOf(RtGetProgramFolder() + "/" + RtGetProgramFileName()));
    };
    return host;
}

void OnUpdateCheckMenu() {
    RtStartThread([] { UpdateCheck(MainWindowUpdateHost(), UpdateSyncSettings::FromBuild()); });
}

void OnDataSyncMenu() {
    RtStartThread([] { DataSync(MainWindowUpdateHost(), UpdateSyncSettings::FromBuild()); });
}
