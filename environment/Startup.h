// The program's start and the main window's created handler, which brings
// the environment up: settings, the undoing of a data synchronisation that
// was cut short, libraries, SDKs, the editor, the command line and the
// caption.
//
// User-interface thread only.
#pragma once

#include "RtText.h"

// The whole program after the application object exists: globals, the main
// window, the message loop and the end. Returns the exit code (0).
int ZavideMain();

void LoadMainWindow();
void OnMainWindowCreated();

// The caption of 窗口_主 for the current project path: the product title and
// " - 未保存工程文件" without a path, else the title, "-" and the path.
Text MainCaptionFor(std::string_view projectPath);
void UpdateMainCaption();
