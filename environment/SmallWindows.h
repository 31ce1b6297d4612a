// The examples, about and site-settings windows.
//
// User-interface thread only.
#pragma once

#include "RtText.h"

#include "RtWindow.h"

// The examples window 窗口_例程 (one instance).
RtWindowClass& ExamplesWindowClass();

void OpenExamplesWindow();
void OpenAboutWindow();
void OpenSiteSettingsWindow();
void OpenPhpSetupPage();
