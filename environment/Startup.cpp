#include "Startup.h"

#include "Catalogue.h"
#include "CodeEditor.h"
#include "EditorSetup.h"
#include "GbkLiteral.h"
#include "Globals.h"
#include "HotKeys.h"
#include "MainWindow.h"
#include "Projects.h"
#include "RtControls.h"
#include "RtFiles.h"
#include "RtMessageLoop.h"
#include "RtProgram.h"
#include "RtZip.h"
#include "SdkLoader.h"
#include "Settings.h"
#include "SmallWindows.h"

#include <QCoreApplication>

int ZavideMain() {
    InitGlobals();
    RtRegisterExitRoutine(FreeGlobals);
    LoadMainWindow();
    // Without a window the loop is skipped, as nothing would ever end it, but the exit routines
    // still run.
    if (MainWindow* w = MainWindowForm()) {
        // The program ends with its main window, whatever other windows are open.
        QObject::connect(w, &QObject::destroyed, QCoreApplication::instance(), &QCoreApplication::quit);
        RtMessageLoop();
    }
    RtRunExitRoutines();
    return 0;
}

void LoadMainWindow() {
    RtLoadWindow(MainWindowClass(), nullptr, false);
}

Text MainCaptionFor(std::string_view projectPath) {
    if (projectPath.empty()) {
        return ProductTitle() + GBK(" - 未保存工程文件");
    }
    return ProductTitle() + "-" + Text(projectPath);
}

void UpdateMainCaption() {
    RtSetCaption(MainWindowForm(), MainCaptionFor(gCurrentProjectPath));
}

void OnMainWindowCreated() {
    MainWindow* w = MainWindowForm();
    LoadSettings();
    // A data synchronisation cut short is undone before its files are read.
    RtZipRecoverInstall(RtGetProgramFolder());
    LoadLibraries(w, w->树型框1);
    LoadSdk(w, w->树型框1);
    SetUpEditor(*gMainEditor, false);
    w->通用对话框1.InitialFolder = RtSpecialFolder(3);
    gCurrentProjectPath.clear();
    const TextArray args = RtGetCommandLine();
    if (!args.empty()) {
        if (RtWindowExists(ExamplesWindowClass())) {
            RtCloseWindow(ExamplesWindowClass());
        }
        // OpenProject takes the path over only when it opens the file.
        OpenProject(args[0]);
    } else {
        gMainEditor->SetText("");
    }
    UpdateMainCaption();
    InstallHotKeys();
}
