// Further control operations: the tab control, check box and radio button,
// and the list view with pictures (a QListWidget whose rows show a picture
// of the view's image list and a caption).
//
// Texts are GBK; indexes are 0-based; a null control reads as empty and
// ignores writes. User-interface thread only.
#pragma once

#include "RtText.h"

#include <vector>

class QAbstractButton;
class QIcon;
class QListWidget;
class QTabWidget;

// TabControl.Page: the index of the page shown (-1 without pages); an index
// outside the pages changes nothing.
int RtTabPage(const QTabWidget* tabs);
void RtSetTabPage(QTabWidget* tabs, int page);

// CheckBox.Checked, RadioButton.Checked.
bool RtButtonChecked(const QAbstractButton* button);
void RtSetButtonChecked(QAbstractButton* button, bool checked);

// --- list view ---
void RtSetListViewImageList(QListWidget* view, const std::vector<QIcon>& images);
void RtListViewClear(QListWidget* view);
// Inserts a row before row `at` (at the end when at < 0 or past the end) with
// the caption and picture `image` of the image list; returns its index.
int RtListViewInsert(QListWidget* view, int at, std::string_view caption, int image = 0);
int RtListViewCount(const QListWidget* view);
Text RtListViewCaption(const QListWidget* view, int index);  // "" outside the rows
// The selected row, -1 when none; setting -1 or an index outside the rows
// selects nothing.
int RtListViewSelection(const QListWidget* view);
void RtListViewSetSelection(QListWidget* view, int index);
