#include "EditorSetup.h"

#include "CodeEditor.h"
#include "MainWindow.h"

void SetUpEditor(CodeEditor& editor, bool noEvents) {
    (void)noEvents;
    // Until the set-up exists: the editor window alone.
    editor.Create(MainWindowForm()->ui.centralwidget);
}
