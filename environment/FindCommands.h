// The find window, find next and previous, bookmarks and the editing commands.
//
// User-interface thread only.
#pragma once

#include "RtText.h"

void OpenFindWindow();
void FindNext();
void FindPrevious();
void ToggleBookmark();
void GotoPreviousBookmark();
void GotoNextBookmark();
void ClearBookmarks();
void CommentLines();
void UncommentLines();
void FoldOrUnfoldAll();
void EditUndo();
void EditRedo();
void EditCut();
void EditCopy();
void EditPaste();
void EditDelete();
void EditSelectAll();
