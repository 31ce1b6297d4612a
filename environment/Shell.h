// The main window's own handlers: closing and ending, the layout, the toolbar, the output encoding, the site
// folder and the PHP view.
//
// User-interface thread only.
#pragma once

#include "RtText.h"

bool OnMainWindowQueryClose();
void ExitProgram();
void OnMainWindowResized();
void ToolbarDispatch(int index);
void SelectGbkOutput();
void SelectUtf8Output();
void OpenSiteFolder();
void OpenProductSite();
void SyncPhpView();
void OnPreviewTimer();
