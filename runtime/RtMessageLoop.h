// The message loop of a program's user-interface thread.
#pragma once

// Runs until the last window has closed (or the program ends the loop);
// returns the loop's exit code. Needs a QApplication; 0 without one.
int RtMessageLoop();

// Removes and dispatches every message waiting for the calling thread, then
// returns. Does nothing without an application object or on a thread other
// than the user-interface thread.
void RtProcessPendingMessages();
