// Menu items, the menu bar's shortcut rule and the toolbar.
//
// A menu item is a QAction. Only items of the menu bar act on their shortcut
// keys: RtApplyShortcutRule turns the shortcut of every item of a pop-up menu
// (a menu of the window that the bar does not reach) into key text shown
// beside the caption, so that pressing the key chooses nothing. A hidden or
// disabled item of the bar does not act on its key either.
//
// User-interface thread only.
#pragma once

#include "RtText.h"

#include <functional>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;

// MenuItem.Checked, MenuItem.Disabled, MenuItem.Visible and the caption (the
// caption without the key text of a pop-up item).
bool RtMenuChecked(const QAction* item);
void RtMenuSetChecked(QAction* item, bool checked);
bool RtMenuDisabled(const QAction* item);
void RtMenuSetDisabled(QAction* item, bool disabled);
bool RtMenuVisible(const QAction* item);
void RtMenuSetVisible(QAction* item, bool visible);
Text RtMenuCaption(const QAction* item);
void RtMenuSetCaption(QAction* item, std::string_view caption);

// Applies the shortcut rule to every menu that belongs to the window.
void RtApplyShortcutRule(QMainWindow* window);
// The menus of the window that the menu bar does not reach.
std::vector<QMenu*> RtPopupMenusOf(QMainWindow* window);

// The toolbar's clicked event: handler(index of the entry, separators counted).
void RtBindToolbar(QToolBar* toolbar, std::function<void(int)> handler);
// Clicks entry index as the user would (for tests); false when there is no
// such button entry.
bool RtToolbarClick(QToolBar* toolbar, int index);
