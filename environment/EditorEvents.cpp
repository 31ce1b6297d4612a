#include "EditorEvents.h"

#include "CodeEditor.h"
#include "Globals.h"
#include "MainWindow.h"
#include "RtDialogs.h"
#include "RtMenu.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

constexpr unsigned kSciGetCharacterPointer = 2520;
constexpr unsigned kSciGetLineEndPosition = 2136;
constexpr unsigned kSciSetFoldLevel = 2222;
constexpr unsigned kSciGetCharAt = 2007;
constexpr unsigned kSciSetIndicatorCurrent = 2500;
constexpr unsigned kSciIndicatorFillRange = 2504;
constexpr unsigned kSciIndicatorClearRange = 2505;

// Blanks as the text trim knows them: space, tab and the full-width space
// (U+3000, E3 80 80 in UTF-8). Answers the blank's width at p, 0 for none.
std::size_t BlankAt(std::string_view s, std::size_t p) {
    if (p >= s.size()) {
        return 0;
    }
    if (s[p] == ' ' || s[p] == '\t') {
        return 1;
    }
    if (s.compare(p, 3, "\xE3\x80\x80") == 0) {
        return 3;
    }
    return 0;
}

std::size_t BlankEndingAt(std::string_view s, std::size_t end) {
    if (end == 0) {
        return 0;
    }
    if (s[end - 1] == ' ' || s[end - 1] == '\t') {
        return 1;
    }
    if (end >= 3 && s.compare(end - 3, 3, "\xE3\x80\x80") == 0) {
        return 3;
    }
    return 0;
}

enum class BraceLine { Plain, Opens, Closes };

// How a line (its UTF-8 content without the line end) takes part in folding:
// it opens when the last character of the trimmed line is "{", otherwise it
// closes when the first one is "}". The trim sees the line end, so on a line
// that has one the blanks before it stay and such a line does not open.
BraceLine ClassifyLine(std::string_view content, bool hasLineEnd) {
    std::size_t first = 0;
    while (std::size_t w = BlankAt(content, first)) {
        first += w;
    }
    std::size_t end = content.size();
    if (!hasLineEnd) {
        while (end > first) {
            const std::size_t w = BlankEndingAt(content, end);
            if (w == 0) {
                break;
            }
            end -= w;
        }
    }
    if (end <= first) {
        return BraceLine::Plain;
    }
    if (content[end - 1] == '{') {
        return BraceLine::Opens;
    }
    if (content[first] == '}') {
        return BraceLine::Closes;
    }
    return BraceLine::Plain;
}

}  // namespace

void OnEditorUpdateUi(int updated) {
    (void)updated;
    CodeEditor* e = gMainEditor;
    if (e == nullptr) {
        return;
    }
    const int digits = RtTextLength(RtToText(e->GetLineCount()));
    e->SetMarginWidthN(1, (digits + 1) * 7);
    UpdateEditMenuState();
    ComputeFoldLevels();
    HighlightBraces();
}

void UpdateEditMenuState() {
    MainWindow* w = MainWindowForm();
    CodeEditor* e = gMainEditor;
    if (w == nullptr || e == nullptr) {
        return;
    }
    auto& ui = w->ui;
    int start = 0;
    int end = 0;
    e->GetSelection(&start, &end);
    const bool selected = start != end;
    RtMenuSetDisabled(ui.actionUndo, !e->CanUndo());
    RtMenuSetDisabled(ui.actionRedo, !e->CanRedo());
    RtMenuSetDisabled(ui.actionPaste, !e->CanPaste());
    for (QAction* item : {ui.actionCut, ui.actionCopy, ui.actionDelete}) {
        RtMenuSetDisabled(item, !selected);
    }
    for (QAction* item : {ui.actionSelectAll, ui.actionComment, ui.actionUncomment, ui.actionFoldAll,
                          ui.actionFind, ui.actionToggleBookmark, ui.actionPreviousBookmark,
                          ui.actionNextBookmark, ui.actionClearBookmarks}) {
        RtMenuSetDisabled(item, false);
    }
    RtMenuSetDisabled(ui.actionFindPrevious, !gFindPreviousEnabled);
    RtMenuSetDisabled(ui.actionFindNext, !gFindNextEnabled);
}

// Reads the document in place: one pass over the lines, looking only at the
// blanks at each end, and a fold level set only where it changes.
void ComputeFoldLevels() {
    CodeEditor* e = gMainEditor;
    if (e == nullptr) {
        return;
    }
    const int lines = e->GetLineCount();
    const int length = e->GetLength();
    const auto* text = reinterpret_cast<const char*>(e->SendDirect(kSciGetCharacterPointer));
    if (text == nullptr && length > 0) {
        return;
    }
    const std::string_view doc(text == nullptr ? "" : text, static_cast<std::size_t>(length));
    auto set = [e](int l, int level) {
        if (e->GetFoldLevel(l) != level) {
            e->SendDirect(kSciSetFoldLevel, static_cast<std::uintptr_t>(l), level);
        }
    };
    gFoldDepth = 0;
    int next = 0;
    for (int line = 0; line < lines; ++line) {
        const int start = next;
        const int contentEnd =
            static_cast<int>(e->SendDirect(kSciGetLineEndPosition, static_cast<std::uintptr_t>(line)));
        next = line + 1 < lines ? e->PositionFromLine(line + 1) : length;
        const std::string_view content = doc.substr(
            static_cast<std::size_t>(start), static_cast<std::size_t>(std::max(0, contentEnd - start)));
        switch (ClassifyLine(content, next > contentEnd)) {
            case BraceLine::Opens:
                if (gFoldDepth == 0) {
                    set(line, kFoldBase | kFoldHeader);
                    gFoldDepth = 1;
                } else if (gFoldDepth > 0) {
                    set(line, kFoldBase + gFoldDepth);
                } else {
                    set(line - 1, kFoldBase);
                    set(line, kFoldBase | kFoldHeader);
                    gFoldDepth = 1;
                }
                break;
            case BraceLine::Closes:
                set(line, kFoldBase + gFoldDepth);
                --gFoldDepth;
                break;
            case BraceLine::Plain:
                set(line, kFoldBase + gFoldDepth);
                break;
        }
    }
}

void HighlightBraces() {
    CodeEditor* e = gMainEditor;
    if (e == nullptr) {
        return;
    }
    const int caret = e->GetCurrentPos();
    const int lineStart = e->PositionFromLine(e->LineFromPosition(caret));
    std::vector<int> partners;
    for (int k = 1; k <= caret - lineStart; ++k) {
        const int p = caret - k;
        // "(" and ")" are single bytes in UTF-8 and never part of another character.
        const auto c = static_cast<char>(e->SendDirect(kSciGetCharAt, static_cast<std::uintptr_t>(p)));
        if (c == ')') {
            partners.push_back(e->BraceMatch(p));
        } else if (c == '(' && std::find(partners.begin(), partners.end(), p) == partners.end()) {
            e->BraceHighlight(p, e->BraceMatch(p));
            return;
        }
    }
    e->BraceHighlight(-2, -1);
}

void MarkFoldedLine(CodeEditor& editor, int line) {
    editor.IndicSetStyle(1, 6);
    editor.IndicSetFore(1, 0);
    editor.SendDirect(kSciSetIndicatorCurrent, 1);
    const int start = editor.PositionFromLine(line);
    const int length = editor.LineLength(line);
    editor.SendDirect(editor.GetFoldExpanded(line) ? kSciIndicatorClearRange : kSciIndicatorFillRange,
                      static_cast<std::uintptr_t>(start), length);
}

void OnEditorMarginClick(int margin, int position, int modifiers) {
    (void)modifiers;
    CodeEditor* e = gMainEditor;
    if (e == nullptr) {
        return;
    }
    const int line = e->LineFromPosition(position);
    if (margin == 2) {
        e->ToggleFold(line);
        MarkFoldedLine(*e, line);
    } else if (margin == 0) {
        if (e->MarkerGet(line) == 2) {
            e->MarkerDelete(line, 1);
        } else {
            e->MarkerAdd(line, 1);
        }
    }
}

std::intptr_t OnEditorRightButtonUp(std::intptr_t wParam, std::intptr_t lParam) {
    (void)wParam;
    (void)lParam;
    if (MainWindow* w = MainWindowForm()) {
        RtPopupMenu(w, w->ui.menuEdit);
    }
    return 0;
}
