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
