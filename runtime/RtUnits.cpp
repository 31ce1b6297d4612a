/*
 * Wraps QWidget geometry, visibility and stacking in null-tolerant functions, and keeps a list
 * view's column width as a dynamic property on the view.
 */
#include "RtUnits.h"

#include <QListWidget>

#include <algorithm>

namespace {

constexpr char kColumnWidthProperty[] = "rtColumnWidth";

}  // namespace

void RtMoveUnit(QWidget* unit, int left, int top) {
    if (unit) {
        unit->move(left, top);
    }
}

int RtUnitWidth(const QWidget* unit) {
    return unit ? unit->width() : 0;
}

int RtUnitHeight(const QWidget* unit) {
    return unit ? unit->height() : 0;
}

bool RtUnitVisible(const QWidget* unit) {
    // Reads the unit's own hidden flag, so a shown unit inside a hidden parent still counts as
    // visible.
    return unit && !unit->isHidden();
}

void RtSetUnitVisible(QWidget* unit, bool visible) {
    if (unit) {
        unit->setVisible(visible);
        if (visible) {
            unit->raise();
        }
    }
}

void RtSetWindowStayOnTop(QWidget* window, bool on) {
    if (!window || RtWindowStaysOnTop(window) == on) {
        return;
    }
    // Changing a window flag hides a shown window, so its state is read beforehand and the window
    // is shown again afterwards.
    const bool shown = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (shown) {
        window->show();
    }
}

bool RtWindowStaysOnTop(const QWidget* window) {
    return window && (window->windowFlags() & Qt::WindowStaysOnTopHint) != 0;
}

void RtListViewSetColumnWidth(QListWidget* view, int width) {
    if (!view || width < 0) {
        return;
    }
    view->setProperty(kColumnWidthProperty, width);
    // A row fits the taller of icon and text plus 2 pixels: a 16 pixel icon and 14 pixel text give
    // 18.
    const int height = std::max(view->iconSize().height(), view->fontMetrics().height()) + 2;
    for (int i = 0; i < view->count(); ++i) {
        view->item(i)->setSizeHint(QSize(width, height));
    }
}

int RtListViewColumnWidth(const QListWidget* view) {
    return view ? view->property(kColumnWidthProperty).toInt() : 0;
}

void RtListViewEnsureVisible(QListWidget* view, int row) {
    if (view && row >= 0 && row < view->count()) {
        view->scrollToItem(view->item(row));
    }
}
