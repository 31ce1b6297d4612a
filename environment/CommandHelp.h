// Command help, the command tree's hints and pop-up menu, and the command search.
//
// User-interface thread only.
#pragma once

#include "RtText.h"

void SearchCommands();
void OnSearchBoxGotFocus();
void OnSearchBoxLostFocus();
void OnCommandTreeSelected();
void OnCommandTreeRightDown();
void OnSearchResultDoubleClick();
void CopyCommandName();
void CopyCommandHelp();
void InsertSelectedCommand();
