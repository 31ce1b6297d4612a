// Command help, the command tree's hints and pop-up menu, and the command search.
//
// User-interface thread only.
#pragma once

#include "RtText.h"

#include <cstdint>

void SearchCommands();
void OnSearchBoxGotFocus();
void OnSearchBoxLostFocus();
void OnCommandTreeSelected();
void OnCommandTreeRightDown();
void OnSearchResultDoubleClick();
void CopyCommandName();
void CopyCommandHelp();
void InsertSelectedCommand();

// Main editor events (bound by SetUpEditor): the left button released, and
// the mouse coming to rest (end 0) or moving on (end 1). Both answer 0.
std::intptr_t ShowHintForCaretWord();
std::intptr_t OnEditorDwell(int position, int x, int y, int end);
