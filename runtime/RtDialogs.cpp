#include "RtDialogs.h"

#include "RtQtText.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QStringList>

#include <deque>
#include <mutex>
#include <optional>

namespace {

// One queued reply. The kind decides which fields are read: button for a message box, confirmed
// and text for an input box, confirmed and path for a file dialog, text alone for a menu. The path
// is a QString so that a test can queue one without a GBK form.
struct Answer {
    RtDialogKind kind = RtDialogKind::MessageBox;
    int button = 0;
    bool confirmed = false;
    Text text;
    QString path;  // file dialog
};

// The mutex guards the other three members. Answers of all kinds share one queue.
struct Hook {
    std::mutex mutex;
    bool enabled = false;
    std::deque<Answer> answers;
    std::vector<RtDialogRecord> log;
};

Hook& TheHook() {
    static Hook hook;
    return hook;
}

// Under the hook: records the dialog and takes the oldest answer of its kind. False when the hook is off (the
// dialog is shown).
bool Hooked(const RtDialogRecord& record, std::optional<Answer>& answer) {
    Hook& h = TheHook();
    std::lock_guard lock(h.mutex);
    if (!h.enabled) {
        return false;
    }
    // Logged even when no answer fits; the answer then stays empty and the caller treats the
    // dialog as cancelled.
    h.log.push_back(record);
    for (auto it = h.answers.begin(); it != h.answers.end(); ++it) {
        // Order counts only within a kind: with an input box answer queued before a message box
        // answer, a message box takes the second and leaves the first.
        if (it->kind == record.kind) {
            answer = *it;
            h.answers.erase(it);
            // The erase has invalidated the iterator, so the loop must end here.
            break;
        }
    }
    return true;
}

// Queuing an answer also switches the hook on, so a test need not enable it first.
void Queue(Answer a) {
    Hook& h = TheHook();
    std::lock_guard lock(h.mutex);
    h.enabled = true;
    h.answers.push_back(std::move(a));
}

// The result for a box that ends without a choice. The low four bits of the flags name the button
// set: 36 is 32 + 4, so the set is 4 and the result kRtIdNo.
int CancelValueOf(int flags) {
    switch (flags & 0x0F) {
        case 1:
            return kRtIdCancel;
        case 2:
            return kRtIdAbort;
        case 3:
            return kRtIdCancel;
        case 4:
            return kRtIdNo;
        case 5:
            return kRtIdCancel;
        default:
            return kRtIdOk;
    }
}

bool HaveApplication() {
    // The cast also fails for a plain QCoreApplication, which cannot show widgets.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// "desc|pattern|desc|pattern" -> Qt's "desc (pattern pattern)" entries.
QStringList QtFilters(std::string_view filter) {
    QStringList out;
    const QStringList parts = RtQString(filter).split(QLatin1Char('|'));
    // Takes the parts in pairs and drops an odd last one: "Text|*.txt;*.log" gives "Text (*.txt
    // *.log)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << parts[i] + QStringLiteral(" (") + patterns.trimmed() + QLatin1Char(')');
    }
    // A filter without any bar is passed to Qt as it stands; an empty one gives no entry.
    if (out.isEmpty() && parts.size() == 1 && !parts[0].isEmpty()) {
        out << parts[0];
    }
    return out;
}

}  // namespace

namespace {

// A box asked without a title shows the program's file name in its title
// bar, not the window class name that the window system would fall back to.
QString TitleOrProgramName(const QString& title) {
    return title.isEmpty() ? QFileInfo(QCoreApplication::applicationFilePath()).fileName() : title;
}

int ShowMessageBox(const QString& text, int flags, const QString& title, QWidget* owner) {
    RtDialogRecord record;
    record.kind = RtDialogKind::MessageBox;
    record.text = RtFromQString(text);
    record.utf8Text = text.toStdString();
    record.title = RtFromQString(title);
    record.flags = flags;
    std::optional<Answer> answer;
    if (Hooked(record, answer)) {
        return answer ? answer->button : CancelValueOf(flags);
    }
    if (!HaveApplication()) {
        return CancelValueOf(flags);
    }
    QMessageBox box(owner);
    box.setWindowTitle(TitleOrProgramName(title));
    box.setText(text);
    switch (flags & 0xF0) {
        case 16:
            box.setIcon(QMessageBox::Critical);
            break;
        case 32:
            box.setIcon(QMessageBox::Question);
            break;
        case 48:
            box.setIcon(QMessageBox::Warning);
            break;
        case 64:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
    }
    struct Choice {
        QMessageBox::StandardButton button;
        int id;
    };
    std::vector<Choice> choices;
    switch (flags & 0x0F) {
        case 1:
            choices = {{QMessageBox::Ok, kRtIdOk}, {QMessageBox::Cancel, kRtIdCancel}};
            break;
        case 2:
            choices = {{QMessageBox::Abort, kRtIdAbort},
                       {QMessageBox::Retry, kRtIdRetry},
                       {QMessageBox::Ignore, kRtIdIgnore}};
            break;
        case 3:
            choices = {
                {QMessageBox::Yes, kRtIdYes}, {QMessageBox::No, kRtIdNo}, {QMessageBox::Cancel, kRtIdCancel}};
            break;
        case 4:
            choices = {{QMessageBox::Yes, kRtIdYes}, {QMessageBox::No, kRtIdNo}};
            break;
        case 5:
            choices = {{QMessageBox::Retry, kRtIdRetry}, {QMessageBox::Cancel, kRtIdCancel}};
            break;
        default:
            choices = {{QMessageBox::Ok, kRtIdOk}};
            break;
    }
    QMessageBox::StandardButtons buttons;
    for (const Choice& c : choices) {
        buttons |= c.button;
    }
    box.setStandardButtons(buttons);
    const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const Choice& c : choices) {
        if (c.button == pressed) {
            return c.id;
        }
    }
    return CancelValueOf(flags);
}

}  // namespace

int RtMessageBox(std::string_view text, int flags, std::string_view title, QWidget* owner) {
    return ShowMessageBox(RtQString(text), flags, RtQString(title), owner);
}

int RtMessageBoxUtf8(std::string_view utf8Text, int flags, std::string_view title, QWidget* owner) {
    return ShowMessageBox(QString::fromUtf8(utf8Text.data(), static_cast<qsizetype>(utf8Text.size())), flags,
                          RtQString(title), owner);
}

void RtRefuseNonGbkPath(const QString& path, QWidget* owner) {
    // Uses the title of the owner's top-level window; without an owner the title is empty.
    const QString title = owner ? owner->window()->windowTitle() : QString();
    // Calls ShowMessageBox directly, as RtMessageBox takes GBK and could not carry the path. The
    // flags 48 mean a warning icon with only an OK button.
    ShowMessageBox(QString::fromUtf8("“%1”\n\n这个路径含有 GBK 编码以外的字符，本程序不能打开或保存它。"
                                     "请换一个文件名或文件夹。")
                       .arg(path),
                   48, title, owner);
}

bool RtInputBox(std::string_view prompt, std::string_view title, std::string_view initialText, Text& text,
                QWidget* owner) {
    RtDialogRecord record;
    record.kind = RtDialogKind::InputBox;
    record.text = Text(prompt);
    record.title = Text(title);
    record.initialText = Text(initialText);
    std::optional<Answer> answer;
    if (Hooked(record, answer)) {
        if (answer && answer->confirmed) {
            text = answer->text;
            return true;
        }
        return false;
    }
    if (!HaveApplication()) {
        return false;
    }
    bool ok = false;
    const QString entered =
        QInputDialog::getText(owner, TitleOrProgramName(RtQString(title)), RtQString(prompt),
                              QLineEdit::Normal, RtQString(initialText), &ok);
    if (!ok) {
        return false;
    }
    text = RtFromQString(entered);
    return true;
}

namespace {

bool ShowQtFileDialog(const RtFileDialog& dialog, QWidget* owner, QString& chosen) {
    QFileDialog fd(owner, RtQString(dialog.Title));
    fd.setOption(QFileDialog::DontUseNativeDialog, true);
    fd.setAcceptMode(dialog.Kind == 1 ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving may name a file that does not exist yet; opening requires an existing one.
    fd.setFileMode(dialog.Kind == 1 ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList filters = QtFilters(dialog.Filter);
    if (!filters.isEmpty()) {
        fd.setNameFilters(filters);
    }
    if (!dialog.InitialFolder.empty()) {
        fd.setDirectory(RtQString(dialog.InitialFolder));
    }
    if (!dialog.DefaultExtension.empty()) {
        fd.setDefaultSuffix(RtQString(dialog.DefaultExtension));
    }
    if (!dialog.FileName.empty()) {
        // Comes after setDirectory, because a file name with a full path of its own moves the
        // dialog to that folder.
        fd.selectFile(RtQString(dialog.FileName));
    }
    if (fd.exec() != QDialog::Accepted || fd.selectedFiles().isEmpty()) {
        return false;
    }
    chosen = fd.selectedFiles().first();
    return true;
}

}  // namespace

// Fills FileName with the chosen path and returns true; in all other cases the dialog data stays
// unchanged.
bool RtShowFileDialog(RtFileDialog& dialog, QWidget* owner) {
    RtDialogRecord record;
    record.kind = RtDialogKind::FileDialog;
    record.title = dialog.Title;
    record.flags = dialog.Kind;
    record.initialText = dialog.FileName;
    record.filter = dialog.Filter;
    record.initialFolder = dialog.InitialFolder;
    record.defaultExtension = dialog.DefaultExtension;
    QString chosen;
    std::optional<Answer> answer;
    if (Hooked(record, answer)) {
        if (!answer || !answer->confirmed) {
            return false;
        }
        chosen = answer->path;
    } else if (!HaveApplication() || !ShowQtFileDialog(dialog, owner, chosen)) {
        return false;
    }
    // Queued paths pass through the same strict conversion as chosen ones.
    const std::optional<Text> path = RtFromQStringStrict(chosen);
    if (!path) {
        // The refusal is a message box of its own, so under the hook it adds a second record and
        // takes a message box answer if one is queued.
        RtRefuseNonGbkPath(chosen, owner);
        return false;
    }
    dialog.FileName = *path;
    return true;
}

bool RtPopupMenu(QWidget* window, QMenu* menu) {
    if (!menu) {
        return false;
    }
    RtDialogRecord record;
    record.kind = RtDialogKind::PopupMenu;
    QStringList captions;
    for (QAction* a : menu->actions()) {
        // Disabled items are recorded here too, though an answer cannot pick them below.
        if (a->isVisible() && !a->isSeparator()) {
            captions << a->text();
        }
    }
    record.text = RtFromQString(captions.join(QLatin1Char('\n')));
    record.title = RtFromQString(menu->title());
    std::optional<Answer> answer;
    if (Hooked(record, answer)) {
        // An empty caption stands for a menu closed without a choice.
        if (!answer || answer->text.empty()) {
            return false;
        }
        const QString wanted = RtQString(answer->text);
        for (QAction* a : menu->actions()) {
            if (!a->isVisible() || !a->isEnabled() || a->isSeparator()) {
                continue;
            }
            // The caption without the key text a pop-up item shows after a tab.
            const QString caption = a->text().section(QLatin1Char('\t'), 0, 0);
            QString plain = caption;
            plain.remove(QLatin1Char('&'));
            // An item "&Open" followed by a tab and its key matches both "&Open" and "Open".
            if (caption == wanted || plain == wanted) {
                // Runs whatever is connected to the action, as a click would.
                a->trigger();
                return true;
            }
        }
        // No usable item has this caption; the answer is used up all the same.
        return false;
    }
    if (!HaveApplication()) {
        return false;
    }
    (void)window;
    // Blocks until the menu closes; a null action means nothing was chosen.
    return menu->exec(QCursor::pos() + QPoint(3, 3)) != nullptr;
}

// Switching the hook off keeps the queued answers and the log; RtTestClearDialogs empties both but
// leaves the switch alone.
void RtTestEnableDialogHook(bool on) {
    Hook& h = TheHook();
    std::lock_guard lock(h.mutex);
    h.enabled = on;
}

bool RtTestDialogHookEnabled() {
    Hook& h = TheHook();
    std::lock_guard lock(h.mutex);
    return h.enabled;
}

void RtTestAnswerMessageBox(int button) {
    Answer a;
    a.kind = RtDialogKind::MessageBox;
    a.button = button;
    Queue(std::move(a));
}

void RtTestAnswerInputBox(bool confirmed, std::string_view text) {
    Answer a;
    a.kind = RtDialogKind::InputBox;
    a.confirmed = confirmed;
    a.text = Text(text);
    Queue(std::move(a));
}

void RtTestAnswerFileDialog(bool confirmed, std::string_view fileName) {
    Answer a;
    a.kind = RtDialogKind::FileDialog;
    a.confirmed = confirmed;
    a.path = RtQString(fileName);
    Queue(std::move(a));
}

// Takes the path as a QString, so a test can reach the refusal in RtShowFileDialog.
void RtTestAnswerFileDialogPath(const QString& path) {
    Answer a;
    a.kind = RtDialogKind::FileDialog;
    a.confirmed = true;
    a.path = path;
    Queue(std::move(a));
}

void RtTestAnswerPopupMenu(std::string_view caption) {
    Answer a;
    a.kind = RtDialogKind::PopupMenu;
    a.confirmed = true;
    a.text = Text(caption);
    Queue(std::move(a));
}

// A count above zero after a test means that an expected dialog never came up.
int RtTestPendingAnswers() {
    Hook& h = TheHook();
    std::lock_guard lock(h.mutex);
    return static_cast<int>(h.answers.size());
}

// Returns a copy made under the lock, so later dialogs do not change it.
std::vector<RtDialogRecord> RtTestDialogLog() {
    Hook& h = TheHook();
    std::lock_guard lock(h.mutex);
    return h.log;
}

void RtTestClearDialogs() {
    Hook& h = TheHook();
    std::lock_guard lock(h.mutex);
    h.log.clear();
    h.answers.clear();
}
