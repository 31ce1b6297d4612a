// The message loop of a program's user-interface thread.
#pragma once

// Runs until the last window has closed (or the program ends the loop);
// returns the loop's exit code. Needs a QApplication; 0 without one.
int RtMessageLoop();
