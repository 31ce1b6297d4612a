// Modal dialogs and pop-up menus: message boxes, input boxes, the file dialog
// and pop-up menus, with a test hook that answers them without a person.
//
// Every text in and out is GBK. The dialogs run on the user-interface thread
// only. The test hook (RtTestAnswer..., RtTestDialogLog) may be fed from any
// thread; it is guarded by a mutex.
//
// Test hook: while the hook is on (RtTestEnableDialogHook(true), or implicitly
// by queueing an answer), no dialog or menu is shown. Each one records what it
// would have shown in the dialog log and takes the oldest queued answer for
// its kind (message box, input box, file dialog, menu); without one it answers
// as if cancelled (message box: the value of its Cancel, or No, or OK button;
// input box and file dialog: false; menu: nothing chosen).
#pragma once

#include "RtText.h"

#include <vector>

class QWidget;
class QMenu;
class QString;

// --- message box ---
// flags as the classic message box: buttons 0 OK, 1 OK/Cancel, 2 Abort/Retry/
// Ignore, 3 Yes/No/Cancel, 4 Yes/No, 5 Retry/Cancel; plus an icon 16 error,
// 32 question, 48 warning, 64 information. The result is the button pressed.
constexpr int kRtIdOk = 1;
constexpr int kRtIdCancel = 2;
constexpr int kRtIdAbort = 3;
constexpr int kRtIdRetry = 4;
constexpr int kRtIdIgnore = 5;
constexpr int kRtIdYes = 6;
constexpr int kRtIdNo = 7;
// Without a running application (no QApplication) and without the hook it
// shows nothing and answers as cancelled.
int RtMessageBox(std::string_view text, int flags = 0, std::string_view title = {}, QWidget* owner = nullptr);
// The same with the message in UTF-8, for a message that names characters
// GBK cannot spell (the title stays GBK).
int RtMessageBoxUtf8(std::string_view utf8Text, int flags = 0, std::string_view title = {},
                     QWidget* owner = nullptr);

// --- input box ---
// True with the entered text when confirmed; false (text unchanged) when cancelled.
bool RtInputBox(std::string_view prompt, std::string_view title, std::string_view initialText, Text& text,
                QWidget* owner = nullptr);

// --- file dialog ---
// A file dialog unit. Its properties keep their values from one use to the
// next. Filter: pairs "description|pattern" joined by "|", several patterns of
// one pair separated by ";" (for instance "ZAV库文件（*.zvl）|*.zvl").
struct RtFileDialog {
    int Kind = 0;  // 0 open, 1 save
    Text Title;
    Text Filter;
    Text InitialFolder;
    Text DefaultExtension;  // without the dot; appended on saving when the name has none
    Text FileName;          // in: proposed name; out: the chosen path
};
// True when confirmed; FileName then holds the chosen path (GBK). When
// cancelled, FileName is left as it was. A chosen path that has no GBK form is
// never replaced by another: it is refused with RtRefuseNonGbkPath and the
// answer is false, as if cancelled.
bool RtShowFileDialog(RtFileDialog& dialog, QWidget* owner = nullptr);

// Tells the user in a message box (OK, warning icon, the owner window's
// caption as title) that the path, chosen in a dialog or dropped on a window,
// holds characters that GBK cannot spell, so the program can neither open nor
// save it. The message names the path as it was given.
void RtRefuseNonGbkPath(const QString& path, QWidget* owner = nullptr);

// --- pop-up menu ---
// Shows the menu at the mouse cursor, 3 pixels to the right and down, and
// runs the chosen item (its QAction is triggered). Hidden and disabled items
// cannot be chosen. True when an item was chosen.
bool RtPopupMenu(QWidget* window, QMenu* menu);

// --- test hook ---
enum class RtDialogKind { MessageBox, InputBox, FileDialog, PopupMenu };

// What a dialog would have shown.
struct RtDialogRecord {
    RtDialogKind kind = RtDialogKind::MessageBox;
    Text text;  // message box: message; input box: prompt; menu: the visible captions joined by "\n"
    std::string utf8Text;   // message box: the message as shown, UTF-8 (it may name a path GBK cannot spell)
    Text title;             // message box, input box, file dialog
    int flags = 0;          // message box: flags; file dialog: Kind
    Text initialText;       // input box: initial text; file dialog: FileName before showing
    Text filter;            // file dialog
    Text initialFolder;     // file dialog
    Text defaultExtension;  // file dialog
};

void RtTestEnableDialogHook(bool on);
bool RtTestDialogHookEnabled();
// Answer of the next message box: the button value (kRtIdYes, ...).
void RtTestAnswerMessageBox(int button);
// Answer of the next input box: confirmed with the text, or cancelled.
void RtTestAnswerInputBox(bool confirmed, std::string_view text = {});
// Answer of the next file dialog: confirmed with the file name, or cancelled.
void RtTestAnswerFileDialog(bool confirmed, std::string_view fileName = {});
// The same with the path as the dialog itself gives it (any characters).
void RtTestAnswerFileDialogPath(const QString& path);
// Answer of the next pop-up menu: the caption of the item to choose ("" or a
// caption that is not there: nothing chosen).
void RtTestAnswerPopupMenu(std::string_view caption);
// Number of answers not yet taken.
int RtTestPendingAnswers();
// The records of the dialogs shown under the hook, oldest first; clearing
// empties the log and the queue of answers.
std::vector<RtDialogRecord> RtTestDialogLog();
void RtTestClearDialogs();
