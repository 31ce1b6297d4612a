#include "Completion.h"

#include "Catalogue.h"
#include "CodeEditor.h"
#include "Encoding.h"
#include "GbkLiteral.h"
#include "Globals.h"
#include "MainWindow.h"
#include "RegexPattern.h"
#include "RegexSearch.h"
#include "RtControls.h"
#include "RtKeys.h"
#include "RtMenu.h"
#include "RtUnits.h"
#include "RtWidgets.h"
#include "RtWindow.h"
#include "TextUtil.h"

#include <algorithm>

namespace {

constexpr int kListOffsetY = 17;
constexpr int kVkBack = 8;
constexpr int kVkReturn = 13;
constexpr int kVkSpace = 32;
constexpr int kVkLeft = 37;
constexpr int kVkUp = 38;
constexpr int kVkRight = 39;
constexpr int kVkDown = 40;
constexpr unsigned kSciGetCharAt = 2007;
constexpr unsigned kSciPointXFromPosition = 2164;
constexpr unsigned kSciPointYFromPosition = 2165;

// The bytes that end the word before the caret.
const Text& Delimiters() {
    return GBK("“+-\t*/><(){}=,; %&#!”\r\n");
}

QListWidget* CompletionList() {
    MainWindow* w = MainWindowForm();
    return w ? w->ui.列表框_智能提示 : nullptr;
}

bool ListShown() {
    return RtUnitVisible(CompletionList());
}

void HideList() {
    RtSetUnitVisible(CompletionList(), false);
}

bool IsWordChar(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Keys the fast search takes: letters, digits and underscores only, so that
// the key means the same as a literal and as a pattern.
bool PlainKey(std::string_view key) {
    return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) { return IsWordChar(c); });
}

// The search of the pattern "\b" key ".*★(.*)\s" (ignoring case) over an
// index whose lines all end in LF, for a plain key: one caption per line that
// has the key at a word start before its last "★"; the caption runs from
// after that "★" to the LF, the line's CR included.
std::vector<Text> PlainSearch(std::string_view key, std::string_view index) {
    std::vector<Text> found;
    const Text& star = GBK("★");
    std::size_t lineStart = 0;
    while (lineStart < index.size()) {
        const std::size_t lf = index.find('\n', lineStart);
        if (lf == std::string_view::npos) {
            break;
        }
        const std::string_view line = index.substr(lineStart, lf - lineStart);
        lineStart = lf + 1;
        // The last "★" of the line, counted in whole characters.
        std::size_t lastStar = std::string_view::npos;
        bool hit = false;
        unsigned char previous = 0;  // 0: line start or a character that is not a word character
        for (std::size_t p = 0; p < line.size();) {
            const auto c = static_cast<unsigned char>(line[p]);
            const std::size_t width = (c >= 0x80 && p + 1 < line.size()) ? 2 : 1;
            if (width == 2 && line.compare(p, 2, star) == 0) {
                lastStar = p;
            }
            if (!hit && width == 1 && IsWordChar(c) && previous == 0 && p + key.size() <= line.size()) {
                bool same = true;
                for (std::size_t k = 0; k < key.size() && same; ++k) {
                    same = Lower(line[p + k]) == key[k];
                }
                if (same) {
                    hit = true;
                    // The key must end before a later "★"; remember where.
                    lastStar = std::string_view::npos;
                    previous = 1;
                    p += key.size();
                    continue;
                }
            }
            previous = (width == 1 && IsWordChar(c)) ? 1 : 0;
            p += width;
        }
        if (hit && lastStar != std::string_view::npos) {
            found.emplace_back(line.substr(lastStar + star.size()));
        }
    }
    return found;
}

std::vector<Text> PatternSearch(std::string_view key, std::string_view index) {
    std::vector<Text> found;
    Text pattern = "\\b" + Text(key) + ".*" + GBK("★") + "(.*)\\s";
    ExpandPlaceholders(pattern);
    RegexPattern regex;
    if (!regex.Compile(pattern, true, false, true)) {
        return found;
    }
    const int n = regex.Execute(index);
    for (int i = 1; i <= n; ++i) {
        found.push_back(regex.SubMatch(i, 1));
    }
    return found;
}

// Moves an editor position that falls inside a UTF-8 character back to that
// character's start.
int CharacterStart(CodeEditor& e, int position) {
    while (position > 0 &&
           (static_cast<unsigned char>(e.SendDirect(kSciGetCharAt, static_cast<std::uintptr_t>(position))) &
            0xC0) == 0x80) {
        --position;
    }
    return position;
}

// Puts the selected row in place of the w positions before p; the start of
// that range never falls inside a character.
void Accept(CodeEditor& e, int p, int w) {
    QListWidget* list = CompletionList();
    const int start = CharacterStart(e, std::clamp(p - w, 0, std::max(p, 0)));
    e.SetSel(start, p);
    e.Clear();
    Text caption = RtListViewCaption(list, RtListViewSelection(list));
    // The caption ends in its index line's CR, which the editor does not get.
    if (!caption.empty() && caption.back() == '\r') {
        caption.pop_back();
    }
    if (!caption.empty()) {
        e.AddText(caption);
    }
    HideList();
}

void PlaceList(CodeEditor& e, QListWidget* list) {
    MainWindow* w = MainWindowForm();
    const int caret = e.GetCurrentPos();
    const int cx = static_cast<int>(e.SendDirect(kSciPointXFromPosition, 0, caret));
    const int cy = static_cast<int>(e.SendDirect(kSciPointYFromPosition, 0, caret));
    int x = cx + e.Left();
    const int maxX = RtClientWidth(w) - RtUnitWidth(list);
    if (x > maxX) {
        x = maxX;
    }
    int y = cy + e.Top() + kListOffsetY;
    if (y > RtClientHeight(w) - RtUnitHeight(list)) {
        y = cy + e.Top() - RtUnitHeight(list);
    }
    RtMoveUnit(list, x, y);
}

void SelectRow(QListWidget* list, int row) {
    RtListViewSetSelection(list, row);
}

void UseMode(bool english) {
    if (MainWindow* w = MainWindowForm()) {
        RtMenuSetChecked(w->ui.actionCompletionChinese, !english);
        RtMenuSetChecked(w->ui.actionCompletionEnglish, english);
    }
    gCompletionIndex.clear();
    gCompletionIndex = CompletionIndexOf(CompletionWords(english));
}

}  // namespace

CompletionJoin JoinCompletionNames(bool withSdk) {
    CompletionJoin joined;
    const std::size_t n = std::min(gCommandNames.size(), gEnglishNames.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (joined.chinese.empty()) {
            joined.chinese = gCommandNames[i];
            joined.english = gEnglishNames[i];
        } else {
            joined.chinese += " " + gCommandNames[i];
            joined.english += " " + gEnglishNames[i];
        }
    }
    if (withSdk) {
        for (const Text& name : gSdkFunctionNames) {
            joined.chinese += " " + name;
        }
    }
    return joined;
}

TextArray CompletionWords(bool english) {
    const CompletionJoin joined = JoinCompletionNames(!english);
    return RtSplitText(english ? joined.english : joined.chinese, " ");
}

Text PinyinKey(std::string_view text) {
    Text key;
    const int length = RtTextLength(text);
    int i = 1;
    for (int step = 0; step < length; ++step) {
        if (i > length) {
            continue;
        }
        if (RtCharCodeAt(text, i) < 0) {
            const Text pinyin = RtPinyinOf(RtMidText(text, i, 2), 1);
            key += RtLeftText(pinyin, 1);
            i += 2;
        } else {
            key += RtMidText(text, i, 1);
            i += 1;
        }
    }
    return RtToLower(key);
}

Text CompletionIndexOf(const TextArray& words) {
    Text index;
    const Text& star = GBK("★");
    for (const Text& word : words) {
        index += PinyinKey(word) + star + word + "\r\n";
    }
    return index;
}

std::vector<Text> FindCompletions(std::string_view key, std::string_view index) {
    if (PlainKey(key) && (index.empty() || index.back() == '\n')) {
        Text lowered = RtToLower(key);
        return PlainSearch(lowered, index);
    }
    return PatternSearch(key, index);
}

int Utf8WidthOfGbk(std::string_view text) {
    double width = 0;
    for (char c : text) {
        width += static_cast<unsigned char>(c) >= 0x80 ? 1.5 : 1.0;
    }
    return static_cast<int>(width);
}

void UseChineseCompletion() {
    UseMode(false);
}

void UseEnglishCompletion() {
    UseMode(true);
}

void FillCompletionList(Text& word, std::string_view index) {
    QListWidget* list = CompletionList();
    word = PinyinKey(word);
    for (const Text& caption : FindCompletions(word, index)) {
        RtListViewInsert(list, -1, caption, 0);
    }
    RtListViewSetColumnWidth(list, RtListViewCount(list) > 14 ? 143 : 160);
}

std::intptr_t OnEditorCharTyped(int ch) {
    CodeEditor* e = gMainEditor;
    QListWidget* list = CompletionList();
    if (e == nullptr || list == nullptr) {
        return 0;
    }
    const Text typed(1, static_cast<char>(ch & 0xFF));
    AutoIndentOnEnter(typed);
    const int caret = e->GetCurrentPos();
    gCompletionWordStart = caret + 1;
    const Text lineBefore = e->GetTextRange(e->PositionFromLine(e->GetCurrentLine()), caret);
    gCompletionWord.clear();
    Text buffer = lineBefore;
    if (ch != kVkBack) {
        buffer += typed;
    }
    buffer = RtReplaceText(buffer, "\r\n", "");
    for (std::size_t i = buffer.size(); i > 0; --i) {
        const Text byte(1, buffer[i - 1]);
        if (RtFindText(Delimiters(), byte) > 0) {
            break;
        }
        gCompletionWord.insert(0, byte);
    }
    PlaceList(*e, list);
    RtListViewClear(list);
    RegexSearch chinese;
    chinese.Search("[\\u4e00-\\u9fa5]", gCompletionWord);
    if (chinese.MatchCount() > 0) {
        gCompletionWord.clear();
        HideList();
    } else if (!gCompletionWord.empty()) {
        FillCompletionList(gCompletionWord, gCompletionIndex);
        if (RtListViewCount(list) > 0) {
            SelectRow(list, 0);
            RtSetUnitVisible(list, true);
        } else {
            HideList();
        }
    } else {
        HideList();
    }
    return 0;
}

void AutoIndentOnEnter(std::string_view typed) {
    CodeEditor* e = gMainEditor;
    if (e == nullptr || typed != "\r") {
        return;
    }
    const int line = e->GetCurrentLine();
    if (line > 0) {
        const int indent = e->GetLineIndentation(line - 1);
        if (indent > 0) {
            SetLineIndentKeepSelection(line, indent);
        }
    }
}

void SetLineIndentKeepSelection(int line, int indent) {
    CodeEditor* e = gMainEditor;
    if (e == nullptr) {
        return;
    }
    int s = 0;
    int end = 0;
    e->GetSelection(&s, &end);
    const int before = e->GetLineIndentPosition(line);
    e->SetLineIndentation(line, indent);
    const int after = e->GetLineIndentPosition(line);
    const int d = after - before;
    auto shift = [&](int& position) {
        if (after > before) {
            if (position >= before) {
                position += d;
            }
        } else if (after < before) {
            if (position >= after) {
                position = position >= before ? position + d : after;
            }
        }
    };
    shift(s);
    shift(end);
    e->SetSel(s, end);
}

std::intptr_t OnEditorKeyDown(int key, std::intptr_t lParam) {
    (void)lParam;
    CodeEditor* e = gMainEditor;
    QListWidget* list = CompletionList();
    if (e == nullptr || !ListShown()) {
        return 0;
    }
    const int selection = RtListViewSelection(list);
    switch (key) {
        case kVkReturn:
        case kVkSpace:
            Accept(*e, e->GetCurrentPos(), Utf8WidthOfGbk(gCompletionWord));
            RtSimulateKey(kVkBack);
            break;
        case kVkUp:
            if (selection != 0) {
                RtSetFocus(list);
                SelectRow(list, selection - 1);
            }
            break;
        case kVkDown:
            if (selection != RtListViewCount(list) - 1) {
                RtSetFocus(list);
                SelectRow(list, selection + 1);
            }
            break;
        case kVkLeft:
        case kVkRight:
            HideList();
            break;
        default:
            break;
    }
    return 0;
}

bool OnCompletionListKeyDown(int key) {
    CodeEditor* e = gMainEditor;
    QListWidget* list = CompletionList();
    if (e == nullptr || !ListShown()) {
        return false;
    }
    const int selection = RtListViewSelection(list);
    switch (key) {
        case kVkSpace:
        case kVkReturn:
            e->GrabFocus();
            e->SetCurrentPos(gCompletionWordStart);
            Accept(*e, e->GetCurrentPos(), Utf8WidthOfGbk(gCompletionWord));
            break;
        case kVkUp:
            if (selection != 0) {
                SelectRow(list, selection - 1);
                RtListViewEnsureVisible(list, selection - 1);
            }
            break;
        case kVkDown:
            if (selection != RtListViewCount(list) - 1) {
                SelectRow(list, selection + 1);
                RtListViewEnsureVisible(list, selection + 1);
            }
            break;
        case kVkLeft:
        case kVkRight:
        case kVkBack:
            break;
        default:
            e->GrabFocus();
            e->SetCurrentPos(gCompletionWordStart);
            e->SetSel(gCompletionWordStart, gCompletionWordStart);
            RtSimulateKey(key);
            HideList();
            break;
    }
    return true;
}

void AcceptCompletion() {
    CodeEditor* e = gMainEditor;
    if (e == nullptr || !ListShown()) {
        return;
    }
    e->GrabFocus();
    e->SetCurrentPos(gCompletionWordStart);
    Accept(*e, e->GetCurrentPos(), static_cast<int>(gCompletionWord.size()));
}
