// The build commands and the PHP file opening of the menus, on the main window.
//
// User-interface thread only.
#pragma once

#include "RtText.h"

void CompileToFileCommand();
void DebugRunCommand();
void OpenPhpFileGbkCommand();
void OpenPhpFileUtf8Command();
