// SetUpEditor: turns a CodeEditor object into the environment's code editor.
//
// User-interface thread only.
#pragma once

#include "RtText.h"

class CodeEditor;

void SetUpEditor(CodeEditor& editor, bool noEvents);
