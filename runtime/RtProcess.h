// Starting the program again after it has ended.
//
// RtRestartAtExit arranges that, when this process ends through its normal
// end (RtEndProgram, or main running the exit routines), the program at the
// absolute path starts again by argument vector: no shell and no search of
// the current folder. It starts from an exit routine registered on the first
// call, so the routines registered before it (the program's own clean-up)
// have run by then. The new process shares no descriptor with the old one
// beyond standard input, output and error. Any thread may call; the last
// call wins.
#pragma once

#include "RtText.h"

// False (and nothing arranged) when the path is not absolute or names no
// executable file.
bool RtRestartAtExit(std::string_view programPath, const TextArray& arguments = {});
void RtCancelRestart();
// The path that RtRestartAtExit will start; "" when none is arranged.
Text RtPendingRestart();

// The short form of a path: this platform has none, so the path itself.
Text ShortPathOf(std::string_view path);
