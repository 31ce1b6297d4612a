// The environment's shared state: the globals every handler of zavide uses,
// with InitGlobals and FreeGlobals.
//
// The catalogue lists (gLibraryPaths, gCommandNames, gEnglishNames,
// gSdkFunctionNames, gSdkDescriptions) live with the catalogue
// (Catalogue.h); the editor's class-wide state with the editor (CodeEditor.h).
//
// Thread rules: the user-interface thread writes them; the catalogue lists and
// gSettingsFilePath are fixed after start-up and read by workers without a
// lock. FreeGlobals runs once, at the end, after every worker has returned.
#pragma once

#include "RtText.h"

class CodeEditor;

extern CodeEditor* gMainEditor;     // the main code editor in 窗口_主
extern CodeEditor* gPhpViewEditor;  // the read-only PHP view; its window is made on first use
extern Text gSettingsFilePath;      // program folder + "/zavck.ini", set by LoadSettings
extern Text gCurrentProjectPath;    // "" = the text has not been saved to a file
extern Text gLastProjectFile;       // the project file last opened or saved, for the file dialog
extern Text gLastPhpFile;           // the PHP file last chosen (compile, open), for the file dialog
extern Text gCompletionIndex;       // the completion word list
extern int gCompletionWordStart;    // caret position + 1 at the last typed character
extern Text gCompletionWord;        // the word being typed
extern int gFoldDepth;              // running brace depth of the fold computation
extern Text gFindAgainText;         // last search text; "" = nothing to repeat
extern Text gFindTextUtf8;          // search text in UTF-8
extern Text gFindTextDisplay;       // search text as typed, for the not-found message
extern int gFindFlags;              // flags of find next and find previous
extern bool gFindNextEnabled;
extern bool gFindPreviousEnabled;
extern TextArray gFindHistory;  // search texts used in the find window
extern bool gFoldAllState;      // toggled by "折叠或展开(&X)"
extern TextArray gExampleProjectPaths;
extern TextArray gExampleProjectNames;
extern bool gPhpViewShown;
extern Text gPhpViewSource;  // main editor text last handed to the PHP view translation

// "ZAV中文开发PHP程序", from which the main window's captions are built (GBK).
const Text& ProductTitle();

// Creates the two editor objects (the first one readies the editor
// component) and empties the lists.
void InitGlobals();
// Releases every global text and array and destroys both editor objects.
// Safe to call more than once.
void FreeGlobals();
