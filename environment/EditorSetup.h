// SetUpEditor: turns a CodeEditor object into the environment's code editor.
//
// It creates the editor window in 窗口_主, sets the look (code page, fonts,
// colours, caret, margins, markers), colours the code with a VbLexer whose
// keyword set 0 holds the command names, and for the main editor also turns
// folding on, binds the editor events and builds the completion index.
//
// User-interface thread only.
#pragma once

#include "RtText.h"

class CodeEditor;

// editor: an object whose window does not exist yet. noEvents: false for the
// main editor, true for the read-only PHP view (no folding, no events, no
// completion index).
void SetUpEditor(CodeEditor& editor, bool noEvents);

// The text of keyword set 0: the command names, the SDK function names and
// the English names, blank-separated, ASCII letters lower-cased (GBK).
Text EditorKeywordText();
