// The find window 窗口_查找, find next and previous, bookmarks, commenting,
// folding or unfolding all blocks, and the clipboard, undo and selection
// commands of the pop-up menu "编辑". All act on gMainEditor.
//
// The find state (gFindTextUtf8, gFindAgainText, gFindTextDisplay,
// gFindFlags, gFindHistory and the two menu flags) lives in Globals.h.
// User-interface thread only.
#pragma once

#include "RtText.h"
#include "RtWindow.h"
#include "ui_FindWindow.h"

class FindWindow : public RtForm {
  public:
    explicit FindWindow(QWidget* owner = nullptr);
    void OnCreated() override;

    Ui::窗口_查找 ui;
};

RtWindowClass& FindWindowClass();
FindWindow* FindWindowForm();  // null while the window is not open

// The editor's find flags.
constexpr int kFindWholeWord = 2;
constexpr int kFindMatchCase = 4;
constexpr int kFindRegex = 0x200000;

void OpenFindWindow();
void OnFindWindowCreated();
void OnFindButtonClicked();
void OnFindRegexClicked();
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
