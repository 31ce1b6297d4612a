// gToolCommands: every command of the library being edited, in the order in
// which it was added or loaded. The tool's only global; user-interface thread.
#pragma once

#include "CommandEntry.h"

extern CommandList gToolCommands;
