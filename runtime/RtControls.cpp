#include "RtControls.h"

#include <QAbstractButton>
#include <QColor>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextEdit>

namespace {

// CR LF and lone CR become the widget's line break; back, line breaks become CR LF.
QString ToMultiLine(std::string_view gbk) {
    QString s = RtQString(gbk);
    // The pairs must go first: if lone CRs were replaced before them, one CR LF would turn into
    // two line breaks.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

// A one-line box cuts a text at its input limit; a written text stays whole.
void SetLineText(QLineEdit* line, const QString& s) {
    // Raises the limit to the text's length, and it stays raised: with a limit of 5, writing 8
    // characters leaves a limit of 8 for later typing.
    if (s.size() > line->maxLength()) {
        line->setMaxLength(static_cast<int>(s.size()));
    }
    line->setText(s);
}

// Brings Qt's paragraph and line separators to LF before the last step, so that each kind of break
// ends up as one CR LF.
Text FromMultiLine(QString s) {
    s.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    s.replace(QChar::LineSeparator, QLatin1Char('\n'));
    s.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return RtFromQString(s);
}

}  // namespace

// --- combo box ---

void RtComboClear(QComboBox* box) {
    if (box) {
        box->clear();
    }
}

int RtComboAddItem(QComboBox* box, std::string_view text, int value) {
    if (!box) {
        return -1;
    }
    const int before = box->currentIndex();
    const QString typed = box->currentText();
    box->addItem(RtQString(text), value);
    if (before < 0 && box->currentIndex() >= 0) {
        // A box selects its first item by itself; keep "none", and in an
        // editable box the text the user typed, which "none" would clear.
        box->setCurrentIndex(-1);
        if (box->isEditable()) {
            box->setEditText(typed);
        }
    }
    return box->count() - 1;
}

int RtComboCount(QComboBox* box) {
    return box ? box->count() : 0;
}

Text RtComboItemText(QComboBox* box, int index) {
    if (!box || index < 0 || index >= box->count()) {
        return {};
    }
    return RtFromQString(box->itemText(index));
}

// The value is the item's user data, stored by RtComboAddItem; data that is no number reads as 0.
int RtComboItemValue(QComboBox* box, int index) {
    if (!box || index < 0 || index >= box->count()) {
        return 0;
    }
    return box->itemData(index).toInt();
}

int RtComboSelection(QComboBox* box) {
    if (!box) {
        return -1;
    }
    const int index = box->currentIndex();
    if (index < 0 || index >= box->count()) {
        return -1;
    }
    // An editable box whose typed text is not its item's text has no selection.
    if (box->isEditable() && box->currentText() != box->itemText(index)) {
        return -1;
    }
    return index;
}

void RtComboSetSelection(QComboBox* box, int index) {
    if (!box) {
        return;
    }
    // Folds an index outside the items into -1, Qt's value for no current item.
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

Text RtComboContent(QComboBox* box) {
    return box ? RtFromQString(box->currentText()) : Text();
}

void RtComboSetContent(QComboBox* box, std::string_view text) {
    if (!box) {
        return;
    }
    if (box->isEditable()) {
        // This leaves the current index as it was, which is why RtComboSelection also compares the
        // texts.
        box->setEditText(RtQString(text));
    } else {
        // A list-style box can only show one of its items. A text that matches none makes findText
        // return -1, which clears the selection.
        box->setCurrentIndex(box->findText(RtQString(text), Qt::MatchExactly));
    }
}

// --- list box ---

int RtListBoxAddItem(QListWidget* box, std::string_view text, int value) {
    if (!box) {
        return -1;
    }
    // Created without a parent; addItem hands ownership to the list.
    auto* item = new QListWidgetItem(RtQString(text));
    item->setData(Qt::UserRole, value);
    box->addItem(item);
    return box->count() - 1;
}

Text RtListBoxItemText(QListWidget* box, int index) {
    if (!box || index < 0 || index >= box->count()) {
        return {};
    }
    return RtFromQString(box->item(index)->text());
}

int RtListBoxItemValue(QListWidget* box, int index) {
    if (!box || index < 0 || index >= box->count()) {
        return 0;
    }
    return box->item(index)->data(Qt::UserRole).toInt();
}

bool RtListBoxDeleteItem(QListWidget* box, int index) {
    if (!box || index < 0 || index >= box->count()) {
        return false;
    }
    // Asked before the removal, because afterwards the rows below have moved up by one.
    const bool wasSelected = RtListBoxSelection(box) == index;
    // takeItem only detaches the item and leaves the caller to delete it.
    delete box->takeItem(index);
    if (wasSelected) {
        // Qt may have moved the selection to a neighbouring line, so it is cleared explicitly.
        RtListBoxSetSelection(box, -1);
    }
    return true;
}

void RtListBoxClear(QListWidget* box) {
    if (box) {
        box->clear();
    }
}

int RtListBoxCount(QListWidget* box) {
    return box ? box->count() : 0;
}

int RtListBoxSelection(QListWidget* box) {
    if (!box) {
        return -1;
    }
    // Goes by the selected items, not the current row, since a row can be current without being
    // selected.
    const QList<QListWidgetItem*> selected = box->selectedItems();
    if (selected.isEmpty()) {
        return -1;
    }
    return box->row(selected.first());
}

void RtListBoxSetSelection(QListWidget* box, int index) {
    if (!box) {
        return;
    }
    if (index < 0 || index >= box->count()) {
        // Both calls are needed: clearSelection leaves the current row in place, and
        // setCurrentRow(-1) drops that too.
        box->clearSelection();
        box->setCurrentRow(-1);
        return;
    }
    box->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

// --- edit box ---

Text RtEditContent(QWidget* box) {
    if (auto* line = qobject_cast<QLineEdit*>(box)) {
        return RtFromQString(line->text());
    }
    // QPlainTextEdit does not derive from QTextEdit, so each needs its own test.
    if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) {
        return FromMultiLine(plain->toPlainText());
    }
    if (auto* rich = qobject_cast<QTextEdit*>(box)) {
        return FromMultiLine(rich->toPlainText());
    }
    return {};
}

void RtEditSetContent(QWidget* box, std::string_view text) {
    if (auto* line = qobject_cast<QLineEdit*>(box)) {
        SetLineText(line, RtQString(text));
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) {
        plain->setPlainText(ToMultiLine(text));
    } else if (auto* rich = qobject_cast<QTextEdit*>(box)) {
        rich->setPlainText(ToMultiLine(text));
    }
}

void RtEditAppendText(QWidget* box, std::string_view text) {
    if (auto* line = qobject_cast<QLineEdit*>(box)) {
        SetLineText(line, line->text() + RtQString(text));
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) {
        // textCursor returns a copy. Moving it to the end drops any selection, so the insertion
        // replaces nothing; setting it back leaves the visible cursor behind the new text.
        QTextCursor c = plain->textCursor();
        c.movePosition(QTextCursor::End);
        c.insertText(ToMultiLine(text));
        plain->setTextCursor(c);
    } else if (auto* rich = qobject_cast<QTextEdit*>(box)) {
        QTextCursor c = rich->textCursor();
        c.movePosition(QTextCursor::End);
        c.insertText(ToMultiLine(text));
        rich->setTextCursor(c);
    }
}

// --- labels, buttons, any control ---

int RtEditTextColor(QWidget* box) {
    if (!box) {
        return 0;
    }
    const QColor c = box->palette().color(QPalette::Active, QPalette::Text);
    // Red sits in the low byte: red 255, green 128, blue 0 gives 0x0080FF, or 33023.
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

void RtEditSetTextColor(QWidget* box, int color) {
    if (!box) {
        return;
    }
    // The masks drop the top byte, so any int gives a valid colour.
    const QColor c(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    QPalette palette = box->palette();
    // Sets all three groups, so the colour stays when the window loses focus or the box is
    // disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Text, c);
    }
    box->setPalette(palette);
}

Text RtCaption(QWidget* control) {
    if (auto* label = qobject_cast<QLabel*>(control)) {
        return RtFromQString(label->text());
    }
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        return RtFromQString(button->text());
    }
    if (auto* group = qobject_cast<QGroupBox*>(control)) {
        return RtFromQString(group->title());
    }
    // Tested last, so a label or button shown as a window of its own gives its text and not a
    // window title. RtSetCaption keeps the same order, so a caption is read from where it was
    // written.
    if (control && control->isWindow()) {
        return RtFromQString(control->windowTitle());
    }
    return {};
}

void RtSetCaption(QWidget* control, std::string_view text) {
    if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(RtQString(text));
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(RtQString(text));
    } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
        group->setTitle(RtQString(text));
    } else if (control && control->isWindow()) {
        control->setWindowTitle(RtQString(text));
    }
}

void RtSetFocus(QWidget* control) {
    if (control) {
        control->setFocus(Qt::OtherFocusReason);
    }
}

bool RtControlDisabled(QWidget* control) {
    // Also true when a parent is disabled, because isEnabled takes the parents into account. A
    // null control counts as not disabled.
    return control && !control->isEnabled();
}

void RtSetControlDisabled(QWidget* control, bool disabled) {
    if (control) {
        // Enabling a control inside a disabled parent has no visible effect until the parent is
        // enabled.
        control->setEnabled(!disabled);
    }
}
