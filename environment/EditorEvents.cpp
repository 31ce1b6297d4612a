#include "EditorEvents.h"

#include "CodeEditor.h"
#include "Globals.h"
#include "MainWindow.h"
#include "RtDialogs.h"
#include "RtMenu.h"

#include <Qsci/qsciscintillabase.h>
#include <QPointer>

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

namespace {

constexpr int kModInsertText = 0x1;
constexpr int kModDeleteText = 0x2;
constexpr int kUnknown = -1;

// What the fold computation knows between two updates of one editor: each
// line's kind and the level the component holds for it. Text changes splice
// the lines in and out and make the lines around them unknown, so that an
// update reads again only the lines that changed; the running depth is then
// recomputed over all lines from their kinds, and a level is written only
// where it differs from the one the component holds.
class FoldCache : public QObject {
  public:
    void Follow(QsciScintillaBase* editor) {
        if (editor_ == editor) {
            return;
        }
        if (editor_) {
            QObject::disconnect(editor_, nullptr, this, nullptr);
        }
        editor_ = editor;
        Reset(0);
        if (editor) {
            QObject::connect(editor, &QsciScintillaBase::SCN_MODIFIED, this,
                             [this](int position, int type, const char*, int, int linesAdded, int, int, int,
                                    int, int) { OnModified(position, type, linesAdded); });
        }
    }

    void Reset(int lines) {
        kinds.assign(static_cast<std::size_t>(lines), kUnknown);
        levels.assign(static_cast<std::size_t>(lines), kUnknown);
    }

    std::vector<int> kinds;   // BraceLine, or kUnknown
    std::vector<int> levels;  // the component's level, or kUnknown

  private:
    void OnModified(int position, int type, int linesAdded) {
        if ((type & (kModInsertText | kModDeleteText)) == 0 || !editor_) {
            return;
        }
        const auto line = static_cast<std::ptrdiff_t>(editor_->SendScintilla(
            QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position)));
        const auto count = static_cast<std::ptrdiff_t>(kinds.size());
        if (line >= count) {
            Reset(0);  // out of step: everything is read again
            return;
        }
        if (linesAdded > 0) {
            kinds.insert(kinds.begin() + line + 1, static_cast<std::size_t>(linesAdded), kUnknown);
            levels.insert(levels.begin() + line + 1, static_cast<std::size_t>(linesAdded), kUnknown);
        } else if (linesAdded < 0) {
            const std::ptrdiff_t removed = std::min<std::ptrdiff_t>(-linesAdded, count - line - 1);
            kinds.erase(kinds.begin() + line + 1, kinds.begin() + line + 1 + removed);
            levels.erase(levels.begin() + line + 1, levels.begin() + line + 1 + removed);
        }
        // The changed lines, and their neighbours whose levels the component
        // may have touched while splicing its own.
        const std::ptrdiff_t last = std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(kinds.size()) - 1,
                                                             line + std::max(linesAdded, 0) + 1);
        for (std::ptrdiff_t l = std::max<std::ptrdiff_t>(line - 1, 0); l <= last; ++l) {
            kinds[static_cast<std::size_t>(l)] = kUnknown;
            levels[static_cast<std::size_t>(l)] = kUnknown;
        }
    }

    QPointer<QsciScintillaBase> editor_;
};

FoldCache& CacheFor(CodeEditor& e) {
    static FoldCache* cache = new FoldCache;
    cache->Follow(e.GetEditorHandle());
    return *cache;
}

}  // namespace

// Reads in place only the lines that changed since the last update, looking
// at the blanks at each end, and sets a fold level only where it changes.
void ComputeFoldLevels() {
    CodeEditor* e = gMainEditor;
    if (e == nullptr || e->GetEditorHandle() == nullptr) {
        return;
    }
    const int lines = e->GetLineCount();
    const int length = e->GetLength();
    FoldCache& cache = CacheFor(*e);
    // Without the text-change notifications nothing known can be trusted.
    if (static_cast<int>(cache.kinds.size()) != lines ||
        (e->GetModEventMask() & (kModInsertText | kModDeleteText)) != (kModInsertText | kModDeleteText)) {
        cache.Reset(lines);
    }
    const char* text = nullptr;
    for (int line = 0; line < lines; ++line) {
        auto& kind = cache.kinds[static_cast<std::size_t>(line)];
        if (kind != kUnknown) {
            continue;
        }
        if (text == nullptr) {
            text = reinterpret_cast<const char*>(e->SendDirect(kSciGetCharacterPointer));
            if (text == nullptr) {
                return;
            }
        }
        const int start = e->PositionFromLine(line);
        const int contentEnd =
            static_cast<int>(e->SendDirect(kSciGetLineEndPosition, static_cast<std::uintptr_t>(line)));
        const int next = line + 1 < lines ? e->PositionFromLine(line + 1) : length;
        const std::string_view content(text + start,
                                       static_cast<std::size_t>(std::max(0, contentEnd - start)));
        kind = static_cast<int>(ClassifyLine(content, next > contentEnd));
    }
    std::vector<int> wanted(static_cast<std::size_t>(lines));
    gFoldDepth = 0;
    for (int line = 0; line < lines; ++line) {
        int& level = wanted[static_cast<std::size_t>(line)];
        switch (static_cast<BraceLine>(cache.kinds[static_cast<std::size_t>(line)])) {
            case BraceLine::Opens:
                if (gFoldDepth == 0) {
                    level = kFoldBase | kFoldHeader;
                    gFoldDepth = 1;
                } else if (gFoldDepth > 0) {
                    level = kFoldBase + gFoldDepth;
                } else {
                    wanted[static_cast<std::size_t>(line - 1)] = kFoldBase;
                    level = kFoldBase | kFoldHeader;
                    gFoldDepth = 1;
                }
                break;
            case BraceLine::Closes:
                level = kFoldBase + gFoldDepth;
                --gFoldDepth;
                break;
            case BraceLine::Plain:
                level = kFoldBase + gFoldDepth;
                break;
        }
    }
    for (int line = 0; line < lines; ++line) {
        int& held = cache.levels[static_cast<std::size_t>(line)];
        if (held == kUnknown) {
            held = e->GetFoldLevel(line);
        }
        const int level = wanted[static_cast<std::size_t>(line)];
        if (held != level) {
            e->SendDirect(kSciSetFoldLevel, static_cast<std::uintptr_t>(line), level);
            held = level;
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
