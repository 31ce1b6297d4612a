/*
 * Searches the main editor's text, moves between bookmarks, puts comment marks on lines and folds
 * blocks, acting on gMainEditor and doing nothing while it is null. A search from the find window
 * stores its text and flags in globals, and find next and find previous repeat from those, so they
 * work after the window has closed. Both routes go through SearchAndSelect, whose selection is the
 * starting point of the following search. Editor positions count bytes of UTF-8 text, while the
 * typed text is kept separately in GBK for messages and the history.
 */
#include "FindCommands.h"

#include "CodeEditor.h"
#include "EditorEvents.h"
#include "Encoding.h"
#include "GbkLiteral.h"
#include "Globals.h"
#include "MainWindow.h"
#include "RtControls.h"
#include "RtDialogs.h"
#include "RtMenu.h"
#include "RtProgram.h"
#include "RtTextCut.h"
#include "RtUnits.h"
#include "RtWidgets.h"

#include <QPushButton>

namespace {

// The marker calls take two forms of the same bookmark: adding and deleting take the marker
// number, while MarkerGet, MarkerNext and MarkerPrevious take a bit mask. The mask is 1 << 1 = 2,
// so a change of the number needs a change of the mask.
constexpr int kBookmarkMarker = 1;
constexpr int kBookmarkMask = 2;
constexpr int kHistoryEntryBytes = 100;

// The converted bytes are read as a C string, so they must hold a terminating zero, and the text
// ends at the first one.
Text Utf8Text(std::string_view gbk) {
    const Bytes utf8 = AnsiToUtf8(gbk);
    return Text(reinterpret_cast<const char*>(utf8.data()));
}

enum class Searched { found, notFound, tooCostly };

// Searches with the state of the last search of the find window from `from`
// towards `to`; selects the hit.
Searched SearchAndSelect(int from, int to) {
    CodeEditor* e = gMainEditor;
    // Both ends start at 0, and a result of 0 and 0 counts as a miss. A start of -2 is the
    // editor's sign that the expression was given up, so it is tested before the ends are read as
    // positions.
    int fs = 0;
    int fe = 0;
    e->FindText(gFindFlags, gFindTextUtf8, from, to, &fs, &fe);
    if (fs == -2) {
        return Searched::tooCostly;
    }
    // The end is tested too because a hit at the very beginning has start 0: a three-byte word
    // there gives 0 and 3. An empty match at position 0 is taken as not found.
    if (fs > 0 || fe > 0) {
        e->SetSel(fs, fe);
        return Searched::found;
    }
    return Searched::notFound;
}

// Takes a pointer to a member function so that the pop-up menu commands share one null check;
// whatever the command returns is dropped.
template <class Result>
void OnMainEditor(Result (CodeEditor::*command)()) {
    if (gMainEditor) {
        (gMainEditor->*command)();
    }
}

void SayNotFound() {
    RtMessageBox(GBK("没有找到与“") + gFindTextDisplay + GBK("”匹配的文本"), 0, GBK("查找"));
}

// The regular expression backtracks too much to be searched to its end.
void SayTooCostly() {
    RtMessageBox(GBK("正则表达式“") + gFindTextDisplay + GBK("”太复杂，无法查找完，请改写得简单一些"), 0,
                 GBK("查找"));
}

void SetFindItem(QAction* item, bool enabled) {
    RtMenuSetDisabled(item, !enabled);
}

// Find next (forward) or previous: the other direction's item is enabled
// first; a miss says so and disables this direction's item.
void RepeatSearch(bool forward) {
    MainWindow* w = MainWindowForm();
    CodeEditor* e = gMainEditor;
    if (w == nullptr || e == nullptr) {
        return;
    }
    QAction* same = forward ? w->ui.actionFindNext : w->ui.actionFindPrevious;
    QAction* other = forward ? w->ui.actionFindPrevious : w->ui.actionFindNext;
    bool& sameEnabled = forward ? gFindNextEnabled : gFindPreviousEnabled;
    bool& otherEnabled = forward ? gFindPreviousEnabled : gFindNextEnabled;
    // This comes before the check for an empty search text, so the opposite direction is enabled
    // even when there is nothing to repeat. Each menu item and its global flag are changed
    // together to stay in step.
    SetFindItem(other, true);
    otherEnabled = true;
    if (gFindAgainText.empty()) {
        return;
    }
    int start = 0;
    int end = 0;
    e->GetSelection(&start, &end);
    // Forward starts behind the selection and backward in front of it, so the current hit is not
    // found again. With 10 to 14 selected, forward searches from 14 to the end and backward from
    // 10 down to 0. Neither direction wraps round.
    const Searched searched = forward ? SearchAndSelect(end, e->GetLength()) : SearchAndSelect(start, 0);
    if (searched == Searched::tooCostly) {
        // A search that was given up says nothing about whether the text occurs, so this
        // direction's item stays enabled.
        SayTooCostly();
    } else if (searched == Searched::notFound) {
        SayNotFound();
        SetFindItem(same, false);
        sameEnabled = false;
    }
}

}  // namespace

FindWindow::FindWindow(QWidget* owner) : RtForm(owner) {
    ui.setupUi(this);
    setObjectName(QStringLiteral("窗口_查找"));
    setWindowFlag(Qt::Dialog, true);
    RtSetWindowStayOnTop(this, true);
    // Closing must not make Qt delete the object; FindWindowForm tells a closed window by
    // IsDestroyed instead.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Centres the window on its owner with integer halves, 213 and 73: an owner centred at (600,
    // 400) gives the corner (387, 327). Without an owner it goes to the screen's origin.
    const QPoint at = owner ? owner->geometry().center() - QPoint(427 / 2, 147 / 2) : QPoint(0, 0);
    SetDesignFrame(at.x(), at.y(), 427, 147);
    QObject::connect(ui.按钮_查找, &QPushButton::clicked, this, [] { OnFindButtonClicked(); });
    QObject::connect(ui.按钮_关闭, &QPushButton::clicked, this, [] { RtCloseWindow(FindWindowClass()); });
    QObject::connect(ui.选择框_正在表达式, &QCheckBox::clicked, this, [] { OnFindRegexClicked(); });
}

void FindWindow::OnCreated() {
    OnFindWindowCreated();
}

// The function's static record is the single one for this window, so opening, closing and
// FindWindowForm all see the same instance.
RtWindowClass& FindWindowClass() {
    static RtWindowClass window{
        "窗口_查找", [](QWidget* owner) -> RtForm* { return new FindWindow(owner); }, {}};
    return window;
}

FindWindow* FindWindowForm() {
    RtForm* form = FindWindowClass().instance.data();
    // An object whose window has been destroyed may still exist, so it is reported as null, just
    // like a window that was never opened.
    return form && !form->IsDestroyed() ? static_cast<FindWindow*>(form) : nullptr;
}

void OpenFindWindow() {
    RtLoadWindow(FindWindowClass(), MainWindowForm(), true);
}

void OnFindWindowCreated() {
    FindWindow* f = FindWindowForm();
    if (f == nullptr) {
        return;
    }
    // The history is global and outlives the window, so a newly created combo box is filled from
    // it again.
    for (std::size_t i = 0; i < gFindHistory.size(); ++i) {
        RtComboAddItem(f->ui.组合框_查找内容, gFindHistory[i], static_cast<int>(i + 1));
    }
    // A long clipboard text is cut to whole characters.
    RtComboSetContent(f->ui.组合框_查找内容, RtLeftTextWhole(RtClipboardText(), kHistoryEntryBytes));
    RtSetButtonChecked(f->ui.单选框_向下, true);
}

void OnFindRegexClicked() {
    FindWindow* f = FindWindowForm();
    if (f == nullptr) {
        return;
    }
    // Whole-word matching is offered only for plain text; the box is enabled again when the
    // expression box is cleared.
    f->ui.选择框_全字匹配->setEnabled(!RtButtonChecked(f->ui.选择框_正在表达式));
}

void OnFindButtonClicked() {
    FindWindow* f = FindWindowForm();
    MainWindow* w = MainWindowForm();
    CodeEditor* e = gMainEditor;
    if (f == nullptr || w == nullptr || e == nullptr) {
        return;
    }
    const Text typed = RtComboContent(f->ui.组合框_查找内容);
    // The search text has to be stored before SearchAndSelect runs, since that reads it from the
    // global and not from a parameter.
    gFindTextUtf8 = Utf8Text(typed);
    // Blank and repeated texts stay out of the history; the comparison is exact, so texts
    // differing only in case are separate entries.
    if (!typed.empty() && std::find(gFindHistory.begin(), gFindHistory.end(), typed) == gFindHistory.end()) {
        gFindHistory.push_back(typed);
        RtComboAddItem(f->ui.组合框_查找内容, typed, 0);
    }
    // A blank text is stored as well, which makes find next and find previous stop without
    // searching.
    gFindAgainText = gFindTextUtf8;
    gFindTextDisplay = typed;
    // The flags are separate bits, so adding them combines them: whole word and match case give 2
    // + 4 = 6. They are kept in gFindFlags so that a repeated search uses the same options.
    int flags = 0;
    if (RtButtonChecked(f->ui.选择框_全字匹配)) {
        flags += kFindWholeWord;
    }
    if (RtButtonChecked(f->ui.选择框_区分大小写)) {
        flags += kFindMatchCase;
    }
    if (RtButtonChecked(f->ui.选择框_正在表达式)) {
        flags += kFindRegex;
    }
    gFindFlags = flags;
    int start = 0;
    int end = 0;
    e->GetSelection(&start, &end);
    const bool down = RtButtonChecked(f->ui.单选框_向下);
    const Searched searched = SearchAndSelect(down ? end : start, down ? e->GetLength() : 0);
    if (searched == Searched::found) {
        SetFindItem(w->ui.actionFindNext, true);
        SetFindItem(w->ui.actionFindPrevious, true);
        gFindPreviousEnabled = true;
        gFindNextEnabled = true;
    } else {
        // The find window gives up its place on top while the message is shown, so that it cannot
        // cover it.
        RtSetWindowStayOnTop(f, false);
        if (searched == Searched::tooCostly) {
            SayTooCostly();
        } else {
            SayNotFound();
        }
        // The find window may have been closed while the message was up, so f is compared with the
        // current form before it is used again.
        if (FindWindowForm() == f) {
            RtSetWindowStayOnTop(f, true);
        }
    }
}

void FindNext() {
    RepeatSearch(true);
}

void FindPrevious() {
    RepeatSearch(false);
}

void ToggleBookmark() {
    CodeEditor* e = gMainEditor;
    if (e == nullptr) {
        return;
    }
    const int line = e->GetCurrentLine();
    if (e->MarkerGet(line) == kBookmarkMask) {
        e->MarkerDelete(line, kBookmarkMarker);
    } else {
        e->MarkerAdd(line, kBookmarkMarker);
    }
}

void GotoPreviousBookmark() {
    CodeEditor* e = gMainEditor;
    if (e == nullptr) {
        return;
    }
    int start = e->GetCurrentLine() - 1;
    if (start < 0) {
        start = e->GetLineCount();
    }
    int line = e->MarkerPrevious(start, kBookmarkMask);
    if (line == -1) {
        line = e->MarkerPrevious(e->GetLineCount(), kBookmarkMask);
        if (line == -1) {
            return;
        }
    }
    e->GotoLine(line);
}

void GotoNextBookmark() {
    CodeEditor* e = gMainEditor;
    if (e == nullptr) {
        return;
    }
    int line = e->MarkerNext(e->GetCurrentLine() + 1, kBookmarkMask);
    if (line == -1) {
        line = e->MarkerNext(0, kBookmarkMask);
        if (line == -1) {
            return;
        }
    }
    e->GotoLine(line);
}

void ClearBookmarks() {
    if (gMainEditor) {
        gMainEditor->MarkerDeleteAll(kBookmarkMarker);
    }
}

void CommentLines() {
    CodeEditor* e = gMainEditor;
    if (e == nullptr) {
        return;
    }
    int start = 0;
    int end = 0;
    e->GetSelection(&start, &end);
    const int first = e->LineFromPosition(start);
    // The line holding the selection's end is included, even if the selection stops at its first
    // character. Without a selection, both ends lie on the caret's line.
    const int last = e->LineFromPosition(end);
    const Text& mark = GBK("//'");
    for (int line = first; line <= last; ++line) {
        // The position is asked for afresh for each line, because every mark moves the later lines
        // by three bytes: a line that began at 20 begins at 23 after one insertion above. Line
        // numbers stay valid, as no line is added.
        const int at = e->PositionFromLine(line);
        if (at <= 0) {
            // InsertText reads a position of 0 as the caret's.
            e->SendDirect(2003, 0, reinterpret_cast<std::intptr_t>("//'"));
        } else {
            e->InsertText(mark, at);
        }
    }
}

void UncommentLines() {
    CodeEditor* e = gMainEditor;
    if (e == nullptr) {
        return;
    }
    int start = 0;
    int end = 0;
    e->GetSelection(&start, &end);
    const int first = e->LineFromPosition(start);
    const int last = e->LineFromPosition(end);
    for (int line = first; line <= last; ++line) {
        const int p = e->PositionFromLine(line);
        // The longer mark is tested first, since "//" also matches its beginning and would leave
        // the apostrophe behind. Only a mark in the first column counts, and one mark is taken off
        // per call: "//'//x" becomes "//x".
        if (e->GetTextRange(p, p + 3) == "//'") {
            e->SetSel(p, p + 3);
            e->ReplaceSel("");
        } else if (e->GetTextRange(p, p + 2) == "//") {
            e->SetSel(p, p + 2);
            e->ReplaceSel("");
        }
    }
}

void FoldOrUnfoldAll() {
    CodeEditor* e = gMainEditor;
    if (e == nullptr) {
        return;
    }
    const int lines = e->GetLineCount();
    for (int line = 0; line < lines; ++line) {
        // Only fold headers not yet in the wanted state are toggled; toggling the others would
        // reverse them. While gFoldAllState is false, the expanded headers are folded; while it is
        // true, the folded ones are expanded.
        if ((e->GetFoldLevel(line) & kFoldHeader) != 0 && e->GetFoldExpanded(line) == !gFoldAllState) {
            e->ToggleFold(line);
            MarkFoldedLine(*e, line);
        }
    }
    // The state flips on each call whatever was toggled, so blocks folded by hand do not change
    // which action comes next.
    gFoldAllState = !gFoldAllState;
}

void EditUndo() {
    OnMainEditor(&CodeEditor::Undo);
}

void EditRedo() {
    OnMainEditor(&CodeEditor::Redo);
}

void EditCut() {
    OnMainEditor(&CodeEditor::Cut);
}

void EditCopy() {
    OnMainEditor(&CodeEditor::Copy);
}

void EditPaste() {
    OnMainEditor(&CodeEditor::Paste);
}

void EditDelete() {
    OnMainEditor(&CodeEditor::Clear);
}

void EditSelectAll() {
    OnMainEditor(&CodeEditor::SelectAll);
}
