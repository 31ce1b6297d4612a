#include "BuildMenu.h"

void CompileToFileCommand() {}

void DebugRunCommand() {}

void OpenPhpFileGbkCommand() {}

void OpenPhpFileUtf8Command() {}
