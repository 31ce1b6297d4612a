#include "CommandHelp.h"

void SearchCommands() {}

void OnSearchBoxGotFocus() {}

void OnSearchBoxLostFocus() {}

void OnCommandTreeSelected() {}

void OnCommandTreeRightDown() {}

void OnSearchResultDoubleClick() {}

void CopyCommandName() {}

void CopyCommandHelp() {}

void InsertSelectedCommand() {}

std::intptr_t ShowHintForCaretWord() {
    return 0;
}

std::intptr_t OnEditorDwell(int position, int x, int y, int end) {
    (void)position;
    (void)x;
    (void)y;
    (void)end;
    return 0;
}
