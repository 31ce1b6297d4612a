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
#include <cstring>
#include <optional>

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

// Whether the key (not empty) stands at a word start of the ASCII text,
// ignoring case.
bool KeyAtWordStart(std::string_view ascii, std::string_view key) {
    const std::size_t n = key.size();
    if (n == 0 || ascii.size() < n) {
        return false;
    }
    const char first = key[0];
    for (std::size_t q = 0; q + n <= ascii.size(); ++q) {
        if (Lower(ascii[q]) != first || (q > 0 && IsWordChar(static_cast<unsigned char>(ascii[q - 1])))) {
            continue;
        }
        std::size_t k = 1;
        while (k < n && Lower(ascii[q + k]) == key[k]) {
            ++k;
        }
        if (k == n) {
            return true;
        }
    }
    return false;
}

// The caption of one index line for a plain key, walking it character by
// character: the key at a word start, a later "★", and the text after the
// last "★" up to the LF; nullopt when the line does not match.
std::optional<std::string_view> MatchLine(std::string_view line, std::string_view key, const Text& star) {
    std::size_t lastStar = std::string_view::npos;
    bool hit = false;
    bool previousIsWord = false;
    for (std::size_t p = 0; p < line.size();) {
        const auto c = static_cast<unsigned char>(line[p]);
        const std::size_t width = RtCharLengthAt(line, p);
        if (width == 2 && line.compare(p, 2, star) == 0) {
            lastStar = p;
        }
        if (!hit && width == 1 && !previousIsWord && KeyAtWordStart(line.substr(p, key.size()), key)) {
            // Only a "★" after the key counts from here on.
            hit = true;
            lastStar = std::string_view::npos;
            previousIsWord = true;
            p += key.size();
            continue;
        }
        previousIsWord = width == 1 && IsWordChar(c);
        p += width;
    }
    if (!hit || lastStar == std::string_view::npos) {
        return std::nullopt;
    }
    return line.substr(lastStar + star.size());
}

// The lines of an index, parsed once per index text. A line as the index
// builder writes it (an ASCII key, one "★", a word without another "★") is
// plain: whether it matches depends on its key alone. The keys of the plain
// lines, lowered, stand one after the other in `keys`, each followed by an
// LF, so that one substring search finds the lines a key may match.
struct IndexLines {
    struct Line {
        std::size_t start = 0;
        std::size_t length = 0;     // up to the LF
        std::size_t keyLength = 0;  // plain lines: the ASCII key before "★"
        bool plain = false;
    };
    Text text;
    std::vector<Line> lines;
    Text keys;
    std::vector<std::size_t> keyStarts;   // per line: where its key starts in keys
    std::vector<std::size_t> otherLines;  // lines that are not plain
};

const IndexLines& LinesOf(std::string_view index) {
    thread_local IndexLines cache;
    if (cache.text.size() == index.size() &&
        std::memcmp(cache.text.data(), index.data(), index.size()) == 0 &&
        (!cache.lines.empty() || index.empty())) {
        return cache;
    }
    cache = IndexLines();
    cache.text.assign(index);
    const Text& star = GBK("★");
    const auto starLead = static_cast<unsigned char>(star[0]);
    std::size_t lineStart = 0;
    while (lineStart < index.size()) {
        const std::size_t lf = index.find('\n', lineStart);
        if (lf == std::string_view::npos) {
            break;
        }
        const std::string_view line = index.substr(lineStart, lf - lineStart);
        IndexLines::Line parsed;
        parsed.start = lineStart;
        parsed.length = line.size();
        std::size_t ascii = 0;
        while (ascii < line.size() && static_cast<unsigned char>(line[ascii]) < 0x80) {
            ++ascii;
        }
        const std::size_t word = ascii + star.size();
        parsed.keyLength = ascii;
        parsed.plain = line.compare(ascii, star.size(), star) == 0 &&
                       std::memchr(line.data() + word, starLead, line.size() - word) == nullptr;
        cache.keyStarts.push_back(cache.keys.size());
        if (parsed.plain) {
            for (std::size_t k = 0; k < ascii; ++k) {
                cache.keys.push_back(Lower(line[k]) == '\n' ? ' ' : Lower(line[k]));
            }
        } else {
            cache.otherLines.push_back(cache.lines.size());
        }
        cache.keys.push_back('\n');
        cache.lines.push_back(parsed);
        lineStart = lf + 1;
    }
    return cache;
}

// The search of the pattern "\b" key ".*★(.*)\s" (ignoring case) over an
// index whose lines all end in LF, for a plain (lowered) key.
std::vector<Text> PlainSearch(std::string_view key, std::string_view index) {
    const Text& star = GBK("★");
    const IndexLines& parsed = LinesOf(index);
    const std::string_view keys = parsed.keys;
    // Plain lines whose key holds the key at a word start, in order.
    std::vector<std::size_t> matched;
    const std::vector<std::size_t>& starts = parsed.keyStarts;
    std::size_t line = 0;  // the hits come in order: the line only moves on
    for (std::size_t at = keys.find(key); at != std::string_view::npos; at = keys.find(key, at + 1)) {
        if (at > 0 && IsWordChar(static_cast<unsigned char>(keys[at - 1]))) {
            continue;
        }
        while (line + 1 < starts.size() && starts[line + 1] <= at) {
            ++line;
        }
        matched.push_back(line);
        if (line + 1 == starts.size()) {
            break;
        }
        at = starts[line + 1] - 1;  // one match per line
    }
    // The other lines, walked in full, in their places.
    for (std::size_t line : parsed.otherLines) {
        const IndexLines::Line& l = parsed.lines[line];
        if (MatchLine(std::string_view(parsed.text).substr(l.start, l.length), key, star)) {
            matched.push_back(line);
        }
    }
    std::sort(matched.begin(), matched.end());
    std::vector<Text> found;
    found.reserve(matched.size());
    for (std::size_t line : matched) {
        const IndexLines::Line& l = parsed.lines[line];
        const std::string_view text = std::string_view(parsed.text).substr(l.start, l.length);
        if (l.plain) {
            found.emplace_back(text.substr(l.keyLength + star.size()));
        } else {
            found.emplace_back(*MatchLine(text, key, star));
        }
    }
    return found;
}

// The key as a literal part of the pattern: a typed "." or "(" would
// otherwise match any word (". " in "$a . $b" would put the first command in
// place of the dot) or make the pattern fail.
Text LiteralKey(std::string_view key) {
    Text literal;
    for (char c : key) {
        if (std::strchr("\\^$.|?*+()[]{}/", c) != nullptr && c != '\0') {
            literal += '\\';
        }
        literal += c;
    }
    return literal;
}

std::vector<Text> PatternSearch(std::string_view key, std::string_view index) {
    std::vector<Text> found;
    Text pattern = "\\b" + LiteralKey(key) + ".*" + GBK("★") + "(.*)\\s";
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

// Whether the word holds a Chinese character: one of U+4E00 to U+9FA5, or
// any other double-byte character with a pronunciation (such as "〇"), which
// would otherwise stand for its initial alone.
bool HasChineseCharacter(const Text& word) {
    RegexSearch chinese;
    chinese.Search("[\\u4e00-\\u9fa5]", word);
    if (chinese.MatchCount() > 0) {
        return true;
    }
    for (std::size_t i = 0; i + 1 < word.size(); ++i) {
        const auto lead = static_cast<unsigned char>(word[i]);
        if (lead >= 0x81 && lead <= 0xFE) {
            if (!RtPinyinOf(word.substr(i, 2), 1).empty()) {
                return true;
            }
            ++i;
        }
    }
    return false;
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
        if (RtIsLeadByte(static_cast<unsigned char>(text[static_cast<std::size_t>(i) - 1]))) {
            // A double-byte character; "€" (0x80) and 0xFF are of one byte.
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
    for (std::size_t p = 0; p < text.size();) {
        const auto c = static_cast<unsigned char>(text[p]);
        if (RtIsLeadByte(c)) {
            const std::size_t length = RtCharLengthAt(text, p);
            for (std::size_t k = 0; k < length; ++k) {
                width += static_cast<unsigned char>(text[p + k]) >= 0x80 ? 1.5 : 1.0;
            }
            p += length;
        } else {
            // 0x80 ("€") and 0xFF (U+FFFD) are characters of one byte with
            // three bytes in UTF-8.
            width += c >= 0x80 ? 3.0 : 1.0;
            ++p;
        }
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
    if (word.empty()) {
        // Nothing typed gave a letter (a symbol without pronunciation such as
        // "①"): an empty key would offer every word.
        return;
    }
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
    const Text typed = GbkCharacterText(static_cast<std::uintptr_t>(ch) & 0xFFFF);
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
    if (HasChineseCharacter(gCompletionWord)) {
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
