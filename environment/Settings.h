// The settings file zavck.ini in the program folder: the main window's
// geometry and state, whether the examples window opens at start, and the
// local web site of debug run (read and written by their own commands).
//
// LoadSettings runs once at start-up on the user-interface thread.
// SaveWindowConfig runs on the user-interface thread after a resize and on a
// worker after a move; it runs whole under one settings lock, so the five
// window entries of two saves never mix.
#pragma once

#include "RtText.h"

#include <mutex>

void LoadSettings();
void SaveWindowConfig();
void OnMainWindowMoved();

// Told by the main window when it is made (false) and when it goes (true).
void ForgetMainWindow(bool gone);

// The entry that opens the examples window at start: section "例程提示",
// key "是否启动", value "真" or "假".
const Text& ExamplesSection();
const Text& RunAtStartKey();

// The lock of the window entries (recursive: a resize made while it is held
// may save again on the same thread).
std::recursive_mutex& SettingsLock();

// Where the first run puts the project icon: the user's icon folder
// ($XDG_DATA_HOME/icons, by default ~/.local/share/icons) + "/ZAV.png".
Text ProjectIconFile();
