// Control operations on the widgets that stand for the runtime's controls:
// combo box (QComboBox), list box (QListWidget), edit box (QLineEdit,
// QPlainTextEdit or QTextEdit), label (QLabel), button (QAbstractButton).
//
// Texts in and out are GBK; indexes are 0-based. A multi-line edit box holds
// its lines with CR LF as the text sees them (written CR LF pairs become line
// breaks, read line breaks become CR LF). A null control reads as empty and
// ignores writes. User-interface thread only.
#pragma once

#include "RtQtText.h"
#include "RtText.h"

class QComboBox;
class QListWidget;
class QWidget;

// --- combo box ---
void RtComboClear(QComboBox* box);
// Appends an item; returns its index. Adding never changes the selection.
int RtComboAddItem(QComboBox* box, std::string_view text, int value = 0);
int RtComboCount(QComboBox* box);
Text RtComboItemText(QComboBox* box, int index);  // "" outside the items, -1 included
int RtComboItemValue(QComboBox* box, int index);  // 0 outside the items
// ComboBox.Selection: the selected index, -1 when none; writing an index
// outside the items selects nothing.
int RtComboSelection(QComboBox* box);
void RtComboSetSelection(QComboBox* box, int index);
// ComboBox.Content: the text shown in the box.
Text RtComboContent(QComboBox* box);
void RtComboSetContent(QComboBox* box, std::string_view text);

// --- list box ---
int RtListBoxAddItem(QListWidget* box, std::string_view text, int value = 0);
Text RtListBoxItemText(QListWidget* box, int index);  // "" outside the lines, -1 included
int RtListBoxItemValue(QListWidget* box, int index);  // 0 outside the lines
// Deletes a line; false outside the lines. Deleting the selected line leaves
// no line selected.
bool RtListBoxDeleteItem(QListWidget* box, int index);
void RtListBoxClear(QListWidget* box);
int RtListBoxCount(QListWidget* box);
// ListBox.Selection: -1 when none.
int RtListBoxSelection(QListWidget* box);
void RtListBoxSetSelection(QListWidget* box, int index);

// --- edit box ---
// EditBox.Content, read and written.
Text RtEditContent(QWidget* box);
void RtEditSetContent(QWidget* box, std::string_view text);
// Appends at the end, as typed at the end of the text.
void RtEditAppendText(QWidget* box, std::string_view text);
// EditBox.TextColor: the colour of the text in the box, as 0xBBGGRR.
int RtEditTextColor(QWidget* box);
void RtEditSetTextColor(QWidget* box, int color);

// --- labels, buttons, any control ---
// The caption of a label, button, group box or window.
Text RtCaption(QWidget* control);
void RtSetCaption(QWidget* control, std::string_view text);
void RtSetFocus(QWidget* control);
// Control.Disabled: a disabled control takes no input.
bool RtControlDisabled(QWidget* control);
void RtSetControlDisabled(QWidget* control, bool disabled);
