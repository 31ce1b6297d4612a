/*
 * Reads and changes menu items, separates the window's pop-up menus from those under its bar, and
 * reports toolbar clicks by position. A tab in an item's text divides caption from key text, and
 * the caption functions and the shortcut rule all rely on it. A null item reads as false or empty,
 * and the setters ignore it.
 */
#include "RtMenu.h"

#include "RtControls.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <set>

namespace {

// The caption part of an item's text (what comes before the key text).
QString CaptionPart(const QString& text) {
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    return tab < 0 ? text : text.left(tab);
}

// Walks the submenus depth first. An action without a submenu passes null; a menu already in the
// set ends the walk, so a shared menu is visited once and a cycle cannot recurse forever.
void CollectBarMenus(QMenu* menu, std::set<QMenu*>& reached) {
    if (!menu || !reached.insert(menu).second) {
        return;
    }
    for (QAction* a : menu->actions()) {
        CollectBarMenus(a->menu(), reached);
    }
}

}  // namespace

bool RtMenuChecked(const QAction* item) {
    return item && item->isChecked();
}

void RtMenuSetChecked(QAction* item, bool checked) {
    if (!item) {
        return;
    }
    // setChecked has no effect on an action that is not checkable, so this must come first.
    item->setCheckable(true);
    item->setChecked(checked);
}

bool RtMenuDisabled(const QAction* item) {
    return item && !item->isEnabled();
}

void RtMenuSetDisabled(QAction* item, bool disabled) {
    if (item) {
        item->setEnabled(!disabled);
    }
}

bool RtMenuVisible(const QAction* item) {
    return item && item->isVisible();
}

void RtMenuSetVisible(QAction* item, bool visible) {
    if (item) {
        item->setVisible(visible);
    }
}

Text RtMenuCaption(const QAction* item) {
    return item ? RtFromQString(CaptionPart(item->text())) : Text();
}

void RtMenuSetCaption(QAction* item, std::string_view caption) {
    if (!item) {
        return;
    }
    const QString text = item->text();
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    // The tail is kept from the tab onwards: "Open\tCtrl+O" given the caption "Load" becomes
    // "Load\tCtrl+O".
    item->setText(RtQString(caption) + (tab < 0 ? QString() : text.mid(tab)));
}

std::vector<QMenu*> RtPopupMenusOf(QMainWindow* window) {
    std::vector<QMenu*> popups;
    if (!window) {
        return popups;
    }
    std::set<QMenu*> reached;
    if (QMenuBar* bar = window->menuBar()) {
        for (QAction* a : bar->actions()) {
            CollectBarMenus(a->menu(), reached);
        }
    }
    for (QMenu* menu : window->findChildren<QMenu*>()) {
        if (!reached.count(menu)) {
            popups.push_back(menu);
        }
    }
    return popups;
}

void RtApplyShortcutRule(QMainWindow* window) {
    for (QMenu* menu : RtPopupMenusOf(window)) {
        for (QAction* a : menu->actions()) {
            if (a->shortcut().isEmpty()) {
                continue;
            }
            // The key text must be taken before the shortcut is cleared. A second run finds the
            // shortcut empty and leaves the item alone.
            const QString keys = a->shortcut().toString(QKeySequence::NativeText);
            a->setShortcut(QKeySequence());
            a->setText(CaptionPart(a->text()) + QLatin1Char('\t') + keys);
        }
    }
}

void RtBindToolbar(QToolBar* toolbar, std::function<void(int)> handler) {
    if (!toolbar) {
        return;
    }
    // With the toolbar as context, the connection ends when the toolbar does. The index is looked
    // up at each click, so entries inserted later shift the numbers passed to the handler.
    QObject::connect(toolbar, &QToolBar::actionTriggered, toolbar, [toolbar, handler](QAction* action) {
        const int index = static_cast<int>(toolbar->actions().indexOf(action));
        if (index >= 0 && handler) {
            handler(index);
        }
    });
}

bool RtToolbarClick(QToolBar* toolbar, int index) {
    if (!toolbar) {
        return false;
    }
    const QList<QAction*> entries = toolbar->actions();
    if (index < 0 || index >= entries.size() || entries[index]->isSeparator()) {
        return false;
    }
    entries[index]->trigger();
    return true;
}
