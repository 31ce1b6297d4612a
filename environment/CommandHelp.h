// Command help, the command tree's hints and pop-up menu, and the command
// search: the hint box 编辑框_提示 on a click into a word of the editor or a
// selection in the command tree, a call tip while the mouse rests on a word,
// help for the word before the caret on F1, the menu 支持库 of the tree, and
// the search box 编辑框_搜索 listing matching tree items in 列表框1.
//
// All help comes from the command tree and the catalogue lookups
// (Lookups.h). User-interface thread only.
#pragma once

#include "RtText.h"

#include <cstdint>

// The keyboard hook's handler (HotKeys.h): F1 shows help for the word before
// the caret; F7 compiles, unless the main window is in front (its menu
// shortcut compiles then). Other keys and releases do nothing.
void OnHotKey(int modifier, int virtualKey, int event);
// F1's help: the word before the caret of the main editor.
void ShowHelpForCaretWord();

// The main editor's left-button release: the hint for the word at the caret.
// Answers 0, so the editor handles the click as usual.
std::intptr_t ShowHintForCaretWord();
// The main editor's dwell: end 0 shows the call tip for the word at the
// position (-1: none), end 1 takes it away. Answers 0.
std::intptr_t OnEditorDwell(int position, int x, int y, int end);
// The call tip for a word and the end of its highlighted start (in bytes of
// the tip's UTF-8 form); "" with highlightEnd untouched when there is none.
Text CallTipFor(std::string_view word, int& highlightEnd);

void SearchCommands();
void OnSearchBoxGotFocus();
void OnSearchBoxLostFocus();
void OnCommandTreeSelected();
void OnCommandTreeRightDown();
void OnSearchResultDoubleClick();
void CopyCommandName();
void CopyCommandHelp();
void InsertSelectedCommand();
