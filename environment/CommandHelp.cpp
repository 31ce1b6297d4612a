/*
 * Finds help for a word of the editor or an item of the command tree, and shows it in the hint box
 * or as a call tip. Editor lookups cut a word out of the main editor, match it against the texts
 * of the tree and, where no command fits, try the word as a function name with a Chinese
 * counterpart. Item numbers are positions in the tree's snapshot; the search list stores them with
 * its hits so that a double click can lead back to the tree. The sign and size of an item's value
 * decide which kind of help it has. The copy, insert and search commands work on the same tree and
 * the tab pages beside it.
 */
#include "CommandHelp.h"

#include "BuildMenu.h"
#include "Catalogue.h"
#include "CodeEditor.h"
#include "EditorEvents.h"
#include "Encoding.h"
#include "GbkLiteral.h"
#include "Globals.h"
#include "Lookups.h"
#include "MainWindow.h"
#include "RtControls.h"
#include "RtDialogs.h"
#include "RtMenu.h"
#include "RtProgram.h"
#include "RtTree.h"
#include "RtUnits.h"
#include "RtWidgets.h"
#include "RtWindow.h"

#include <cstring>

namespace {

// Function keys are numbered from 0x70 without gaps, as VirtualKeyOf also computes them: F7 is
// 0x70 + 6 = 0x76.
constexpr int kVkF1 = 0x70;
constexpr int kVkF7 = 0x76;
// Page indices of 高级选择夹1, which must follow the order of its tabs. ReportInOutputPane in
// BuildMenu.cpp selects the output page with a plain 1.
constexpr int kPageHint = 0;
constexpr int kPageOutput = 1;
constexpr int kPageSearch = 2;
constexpr int kGreyText = 0x808080;

// The placeholder is recognised by its content alone: both focus handlers and SearchCommands
// compare the box with this text. Typing exactly these words therefore counts as an empty box.
const Text& SearchHintText() {
    static const Text text = GBK("搜索命令");
    return text;
}

void ShowPage(MainWindow* w, int page) {
    RtSetTabPage(w->ui.高级选择夹1, page);
}

void SetHint(MainWindow* w, std::string_view text) {
    RtEditSetContent(w->ui.编辑框_提示, text);
}

// The text between two positions of the editor; "" for an empty range (the
// editor reads an end of 0 as the end of the text).
Text EditorRange(CodeEditor& editor, int start, int end) {
    return end > start ? editor.GetTextRange(start, end) : Text();
}

// The flag true restricts both searches to word characters, so a position that touches none gives
// an empty range and the result is "".
Text WordAt(CodeEditor& editor, int position) {
    return EditorRange(editor, editor.WordStartPosition(position, true),
                       editor.WordEndPosition(position, true));
}

Text CommandCommentOf(const RtTreeBox& tree, int item) {
    Text englishName;
    Text comment;
    ReadCommandHelp(tree, item, englishName, comment);
    return comment;
}

// The help of a tree item found by its text: a command's comment, or the
// call format of an SDK function (any other negative value too).
Text ItemHelp(const RtTreeBox& tree, int item, int value, std::string_view word) {
    // Callers filter out the value 0 first, since it would end up in the SDK branch below.
    if (value > 0) {
        return CommandCommentOf(tree, item);
    }
    return GBK("调用格式\r\n") + SdkDescriptionOf(word);
}

// Item numbers whose text is exactly the word, in tree order.
std::vector<int> ItemsNamed(const RtTreeBox& tree, std::string_view word) {
    // Texts may repeat in the tree, so every match is returned and the caller chooses: F1 takes
    // the first command, the call tip the first item with a nonzero value, the caret hint the last
    // such item.
    std::vector<int> items;
    const std::vector<RtTreeItem> all = tree.Snapshot();
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].text == word) {
            items.push_back(static_cast<int>(i));
        }
    }
    return items;
}

Text EnglishNameHint(std::string_view word, std::string_view chineseName) {
    return GBK("函数  ") + Text(word) + GBK("\r\n\r\n中文命令名：") + Text(chineseName);
}

// F1's word: the characters before the end of the line back to the first
// delimiter, an ASCII delimiter or a symbol of GBK's first row (“ ” 。 、 and
// the rest, lead byte 0xA1). Characters are found from the line's start, so
// a trail byte 0xA1 (as in 取) is part of its character and ends no word.
Text WordBeforeEnd(std::string_view line) {
    static constexpr std::string_view kAsciiDelimiters = "+-\t*/><(){}=,; %&#!\r\n";
    size_t wordStart = 0;
    for (size_t i = 0; i < line.size();) {
        const auto first = static_cast<unsigned char>(line[i]);
        const size_t length = RtCharLengthAt(line, i);
        // Advancing before the test puts wordStart just behind a delimiter. In "if(strlen" the (
        // is at 2, i is already 3, and the result is "strlen"; a line that ends in a delimiter
        // gives "".
        i += length;
        if (first == 0xA1 ||
            (first < 0x80 && kAsciiDelimiters.find(static_cast<char>(first)) != std::string_view::npos)) {
            wordStart = i;
        }
    }
    return Text(line.substr(wordStart));
}

// The selected item of the command tree when it is a command's; -1 otherwise.
int SelectedCommandItem(MainWindow* w) {
    const int item = RtTreeSelection(w->树型框1);
    return item >= 0 && RtTreeItemValue(w->树型框1, item) > 0 ? item : -1;
}

}  // namespace

// Only virtualKey decides. F1 works whichever window is in front, F7 only while the main window is
// not.
void OnHotKey(int modifier, int virtualKey, int event) {
    (void)modifier;
    (void)event;
    MainWindow* w = MainWindowForm();
    if (!w) {
        return;
    }
    if (virtualKey == kVkF1) {
        ShowHelpForCaretWord();
    } else if (virtualKey == kVkF7 && RtForegroundWindow() != w) {
        // In the main window the menu shortcut compiles.
        CompileToFileCommand();
    }
}

void ShowHelpForCaretWord() {
    MainWindow* w = MainWindowForm();
    if (!w || !gMainEditor) {
        return;
    }
    ShowPage(w, kPageHint);
    CodeEditor& editor = *gMainEditor;
    // The range stops at the caret, so only the part of a word to its left is looked up: with the
    // caret after "str" in "strlen", the word is "str".
    const Text line =
        EditorRange(editor, editor.PositionFromLine(editor.GetCurrentLine()), editor.GetCurrentPos());
    const Text word = WordBeforeEnd(RtReplaceText(line, "\r\n"));
    for (int item : ItemsNamed(w->树型框1, word)) {
        if (RtTreeItemValue(w->树型框1, item) > 0) {
            SetHint(w, CommandCommentOf(w->树型框1, item));
            return;
        }
    }
    // Reached when no command has this name; the word may still be a function name. If that fails
    // too, the hint box keeps its old text, although its page is already in front.
    const Text chineseName = ChineseNameOf(word);
    if (!chineseName.empty()) {
        SetHint(w, EnglishNameHint(word, chineseName));
        ShowPage(w, kPageHint);
    }
}

std::intptr_t ShowHintForCaretWord() {
    MainWindow* w = MainWindowForm();
    if (!w || !gMainEditor) {
        return 0;
    }
    RtSetUnitVisible(w->ui.列表框_智能提示, false);
    const Text word = WordAt(*gMainEditor, gMainEditor->GetCurrentPos());
    // Stands before the early return so that braces are handled even when the caret touches no
    // word.
    HighlightBraces();
    if (word.empty()) {
        return 0;
    }
    Text hint;
    for (int item : ItemsNamed(w->树型框1, word)) {
        const int value = RtTreeItemValue(w->树型框1, item);
        if (value != 0) {
            hint = ItemHelp(w->树型框1, item, value, word);  // the last match wins
        }
    }
    // Without a match both the hint and the visible page stay as they are, so moving through
    // ordinary text does not disturb the output or search page.
    if (!hint.empty()) {
        SetHint(w, hint);
        ShowPage(w, kPageHint);
    }
    return 0;
}

// Sets highlightEnd only when it returns a tip, so the caller must start it at 0 and test it
// afterwards. A matching tree item comes first, then the Chinese name of the word.
Text CallTipFor(std::string_view word, int& highlightEnd) {
    MainWindow* w = MainWindowForm();
    if (!w) {
        return {};
    }
    for (int item : ItemsNamed(w->树型框1, word)) {
        const int value = RtTreeItemValue(w->树型框1, item);
        if (value != 0) {
            // Counted in bytes of the UTF-8 text that OnEditorDwell shows, not of the GBK text
            // built here: four characters of three bytes give 12, where GBK would give 8. The 6
            // below is two such characters.
            highlightEnd = 12;  // "调用格式", the start of a comment and of an SDK tip
            return ItemHelp(w->树型框1, item, value, word);
        }
    }
    if (word.empty()) {
        return {};
    }
    highlightEnd = 6;  // "函数"
    const Text chineseName = ChineseNameOf(word);
    // A word known nowhere still gets a tip, with itself as the explanation.
    if (chineseName.empty()) {
        return GBK("函数  ") + Text(word) + GBK("\r\n\r\n解释：") + Text(word);
    }
    return EnglishNameHint(word, chineseName);
}

std::intptr_t OnEditorDwell(int position, int x, int y, int end) {
    (void)x;
    (void)y;
    if (!gMainEditor || position == -1) {
        return 0;
    }
    CodeEditor& editor = *gMainEditor;
    // A nonzero end reports that the pointer's rest is over and takes the tip down; 0 reports its
    // start.
    if (end != 0) {
        editor.CallTipCancel();
        return 0;
    }
    int highlightEnd = 0;
    const Text tip = CallTipFor(WordAt(editor, position), highlightEnd);
    if (highlightEnd != 0) {
        const Bytes utf8 = AnsiToUtf8(tip);
        const char* text = reinterpret_cast<const char*>(utf8.data());
        // The view ends at the first zero byte, so the converted text has to contain one. It
        // points into utf8, which must live until the call is done.
        editor.CallTipShow(position, std::string_view(text, std::strlen(text)));
        // Must follow CallTipShow, as the highlight applies to the tip on display.
        editor.CallTipSetHlt(0, highlightEnd);
    }
    return 0;
}

void OnCommandTreeSelected() {
    MainWindow* w = MainWindowForm();
    if (!w) {
        return;
    }
    const RtTreeBox& tree = w->树型框1;
    const int item = RtTreeSelection(tree);
    if (item < 0) {
        return;  // the selection went away; no item was selected
    }
    ShowPage(w, kPageHint);
    // Besides the category value, negative values above kItemValueSdkRoot are libraries, the root
    // value is the SDK's heading and lower ones are its functions; what remains is read as a
    // command.
    const int value = RtTreeItemValue(tree, item);
    Text hint;
    if (value == kItemValueCategory) {
        hint = GBK("命令分类：") + RtTreeItemText(tree, item);
    } else if (value > kItemValueSdkRoot && value < 0) {
        // Libraries count from -1 downwards: -1 is gLibraryPaths[0], -3 is gLibraryPaths[2]. A
        // number beyond the list leaves the hint empty, which clears the box.
        const size_t library = static_cast<size_t>(-value);
        if (library <= gLibraryPaths.size()) {
            hint = ReadLibraryDescription(gLibraryPaths[library - 1]);
        }
    } else if (value == kItemValueSdkRoot) {
        hint = GBK("ZAV内置SDK命令库\r\n    使用SDK的命令必须引用SDK");
    } else if (value < kItemValueSdkRoot) {
        hint = SdkDescriptionOf(RtTreeItemText(tree, item));
    } else {
        hint = CommandCommentOf(tree, item);
    }
    SetHint(w, hint);
}

void OnCommandTreeRightDown() {
    MainWindow* w = MainWindowForm();
    if (!w) {
        return;
    }
    const int item = RtTreeSelection(w->树型框1);
    if (item == -1) {
        return;
    }
    // Only positive values are commands. The menu still opens for other items, with these three
    // entries disabled.
    const bool disabled = RtTreeItemValue(w->树型框1, item) <= 0;
    for (QAction* menuItem :
         {w->ui.actionCopyCommandName, w->ui.actionCopyCommandHelp, w->ui.actionInsertCommand}) {
        RtMenuSetDisabled(menuItem, disabled);
    }
    RtPopupMenu(w, w->ui.menuLibrary);
}

void CopyCommandHelp() {
    MainWindow* w = MainWindowForm();
    if (!w || SelectedCommandItem(w) == -1) {
        return;
    }
    // The text is taken from the hint box as it stands; the selected item only has to be a command
    // for the copy to happen.
    RtSetClipboardText(RtEditContent(w->ui.编辑框_提示));
    ShowPage(w, kPageOutput);
    RtEditAppendText(w->ui.编辑框_输出, GBK("已复制到剪辑版请粘贴..\r\n"));
}

void CopyCommandName() {
    MainWindow* w = MainWindowForm();
    if (!w) {
        return;
    }
    const int item = SelectedCommandItem(w);
    if (item == -1) {
        return;
    }
    RtSetClipboardText(RtTreeItemText(w->树型框1, item));
    ShowPage(w, kPageOutput);
    RtEditAppendText(w->ui.编辑框_输出, GBK("以复制到剪辑版请粘贴..\r\n"));
}

void InsertSelectedCommand() {
    MainWindow* w = MainWindowForm();
    if (!w || !gMainEditor) {
        return;
    }
    // Position -1 is the component's way of saying the current position.
    gMainEditor->InsertText(RtTreeItemText(w->树型框1, RtTreeSelection(w->树型框1)), -1);
}

void OnSearchBoxGotFocus() {
    MainWindow* w = MainWindowForm();
    if (w && RtEditContent(w->ui.编辑框_搜索) == SearchHintText()) {
        RtEditSetContent(w->ui.编辑框_搜索, "");
        RtEditSetTextColor(w->ui.编辑框_搜索, 0);
    }
}

void OnSearchBoxLostFocus() {
    MainWindow* w = MainWindowForm();
    if (w && RtEditContent(w->ui.编辑框_搜索).empty()) {
        RtEditSetTextColor(w->ui.编辑框_搜索, kGreyText);
        RtEditSetContent(w->ui.编辑框_搜索, SearchHintText());
    }
}

void SearchCommands() {
    MainWindow* w = MainWindowForm();
    if (!w) {
        return;
    }
    const Text q = RtEditContent(w->ui.编辑框_搜索);
    if (q.empty() || q == SearchHintText()) {
        return;
    }
    QListWidget* list = w->ui.列表框1;
    RtSetControlDisabled(w->ui.编辑框_搜索, true);
    RtListBoxClear(list);
    RtListBoxAddItem(list, GBK("------正在搜索有关\"") + q + GBK("\"的命令------"));
    ShowPage(w, kPageSearch);
    const std::vector<RtTreeItem> items = w->树型框1.Snapshot();
    for (size_t i = 0; i < items.size(); ++i) {
        if (RtFindText(items[i].text, q) != -1) {
            // The snapshot index goes along as the entry's value, and OnSearchResultDoubleClick
            // selects that tree item. It holds only as long as the tree's items keep their order.
            RtListBoxAddItem(list, items[i].text, static_cast<int>(i));
        }
    }
    // Subtracts the heading line; the closing line is not in the list yet. Three hits make a count
    // of 4 here.
    const int hits = RtListBoxCount(list) - 1;
    RtListBoxAddItem(list,
                     GBK("------共找到有关\"") + q + GBK("\"的命令有") + RtToText(hits) + GBK("条------"));
    RtSetControlDisabled(w->ui.编辑框_搜索, false);
}

void OnSearchResultDoubleClick() {
    MainWindow* w = MainWindowForm();
    if (!w) {
        return;
    }
    const int value = RtListBoxItemValue(w->ui.列表框1, RtListBoxSelection(w->ui.列表框1));
    if (value != -1) {
        RtTreeSetSelection(w->树型框1, value);
        RtSetFocus(w->ui.树型框1);
    }
}
