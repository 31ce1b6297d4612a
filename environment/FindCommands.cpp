#include "FindCommands.h"

void OpenFindWindow() {}

void FindNext() {}

void FindPrevious() {}

void ToggleBookmark() {}

void GotoPreviousBookmark() {}

void GotoNextBookmark() {}

void ClearBookmarks() {}

void CommentLines() {}

void UncommentLines() {}

void FoldOrUnfoldAll() {}

void EditUndo() {}

void EditRedo() {}

void EditCut() {}

void EditCopy() {}

void EditPaste() {}

void EditDelete() {}

void EditSelectAll() {}
