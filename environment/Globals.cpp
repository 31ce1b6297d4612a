/*
 * Defines the environment's shared variables and gives them a beginning and an end. InitGlobals
 * creates both editors and has to run before code that needs them; FreeGlobals undoes it and puts
 * the variables back to their initial values.
 */
#include "Globals.h"

#include "Catalogue.h"
#include "CodeEditor.h"
#include "GbkLiteral.h"

CodeEditor* gMainEditor = nullptr;
CodeEditor* gPhpViewEditor = nullptr;
Text gSettingsFilePath;
Text gCurrentProjectPath;
Text gLastProjectFile;
Text gLastPhpFile;
Text gCompletionIndex;
int gCompletionWordStart = 0;
Text gCompletionWord;
int gFoldDepth = 0;
Text gFindAgainText;
Text gFindTextUtf8;
Text gFindTextDisplay;
int gFindFlags = 0;
bool gFindNextEnabled = false;
bool gFindPreviousEnabled = false;
TextArray gFindHistory;
bool gFoldAllState = false;
TextArray gExampleProjectPaths;
TextArray gExampleProjectNames;
bool gPhpViewShown = false;
Text gPhpViewSource;

const Text& ProductTitle() {
    return GBK("ZAV中文开发PHP程序");
}

void InitGlobals() {
    // The old pointer is not deleted here, so a repeated start needs FreeGlobals first.
    gMainEditor = new CodeEditor();
    gMainEditor->Initialize();
    gLibraryPaths.clear();
    gCommandNames.clear();
    gEnglishNames.clear();
    gSdkFunctionNames.clear();
    gSdkDescriptions.clear();
    gExampleProjectPaths.clear();
    gPhpViewEditor = new CodeEditor();
    gPhpViewEditor->Initialize();
    gExampleProjectNames.clear();
    gFindHistory.clear();
}

void FreeGlobals() {
    delete gMainEditor;
    // Nulling the pointer makes a second call harmless and lets commands that test gMainEditor
    // stop.
    gMainEditor = nullptr;
    delete gPhpViewEditor;
    gPhpViewEditor = nullptr;
    for (Text* t :
         {&gSettingsFilePath, &gCurrentProjectPath, &gLastProjectFile, &gLastPhpFile, &gCompletionIndex,
          &gCompletionWord, &gFindAgainText, &gFindTextUtf8, &gFindTextDisplay, &gPhpViewSource}) {
        // Swapping with an empty temporary gives the memory back at once, whereas clear may keep
        // the capacity.
        Text().swap(*t);
    }
    ResetCatalogue();
    for (TextArray* a : {&gFindHistory, &gExampleProjectPaths, &gExampleProjectNames}) {
        TextArray().swap(*a);
    }
    gCompletionWordStart = 0;
    gFoldDepth = 0;
    gFindFlags = 0;
    gFindNextEnabled = gFindPreviousEnabled = gFoldAllState = gPhpViewShown = false;
}
