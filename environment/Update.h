// The update check and the data synchronisation with the product's web site:
// the handlers of "检测版本" and "同步官方数据", which start UpdateCheck and
// DataSync (UpdateSync.h) on workers with the main window's operations.
//
// User-interface thread only.
#pragma once

#include "RtText.h"
#include "UpdateSync.h"

void OnUpdateCheckMenu();
void OnDataSyncMenu();

// The main window's output pane, bottom panel, message box, ask-to-save,
// browser, end and restart, as the two commands use them.
UpdateSyncHost MainWindowUpdateHost();
