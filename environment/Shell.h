// The main window's own handlers: closing and ending, the layout, the
// toolbar, the output encoding, the site folder, the product's web site and
// the PHP view beside the main editor.
//
// User-interface thread only, except CurrentOutputEncoding (any thread) and
// the PHP view's worker, which hands every editor access to the
// user-interface thread.
#pragma once

#include "RtText.h"
#include "Translator.h"

// False when the window must stay open (the user asked to save and the save
// did not happen).
bool OnMainWindowQueryClose();
void ExitProgram();
void OnMainWindowResized();
void ToolbarDispatch(int index);
void SelectGbkOutput();
void SelectUtf8Output();
// The encoding the check marks of "GBK" and "UTF-8" choose.
OutputEncoding CurrentOutputEncoding();
// Takes the marks of a new main window (GBK at every start).
void TakeOutputEncodingMarks();
void OpenSiteFolder();
void OpenProductSite();
// The product web site's home page (a build setting); "" when the build has none.
Text ProductSiteUrl();
void SyncPhpView();
void OnPreviewTimer();
// The PHP view's translation, on its worker.
void PhpSyncThread();
// True while a preview translation runs.
bool PreviewRunning();
