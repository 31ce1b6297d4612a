/*
 * Gives handlers index-based, null-tolerant access to tabs, checkable buttons and picture lists. A
 * list view's pictures are kept in a dynamic property on the view, from which RtListViewInsert
 * takes a row's icon, so the image list must be set before rows are inserted.
 */
#include "RtWidgets.h"

#include "RtControls.h"

#include <QAbstractButton>
#include <QIcon>
#include <QListWidget>
#include <QTabWidget>
#include <QVariant>

namespace {
constexpr const char* kImagesProperty = "rtImageList";
}

int RtTabPage(const QTabWidget* tabs) {
    return tabs ? tabs->currentIndex() : -1;
}

void RtSetTabPage(QTabWidget* tabs, int page) {
    if (tabs && page >= 0 && page < tabs->count()) {
        tabs->setCurrentIndex(page);
    }
}

bool RtButtonChecked(const QAbstractButton* button) {
    return button && button->isChecked();
}

void RtSetButtonChecked(QAbstractButton* button, bool checked) {
    if (button) {
        // Qt ignores setChecked on a button that is not checkable.
        button->setCheckable(true);
        button->setChecked(checked);
    }
}

void RtSetListViewImageList(QListWidget* view, const std::vector<QIcon>& images) {
    if (!view) {
        return;
    }
    // The property lives and dies with the view. Rows already inserted keep the icon they were
    // given.
    QVariantList list;
    for (const QIcon& icon : images) {
        list.push_back(QVariant::fromValue(icon));
    }
    view->setProperty(kImagesProperty, list);
}

void RtListViewClear(QListWidget* view) {
    if (view) {
        view->clear();
    }
}

int RtListViewInsert(QListWidget* view, int at, std::string_view caption, int image) {
    if (!view) {
        return -1;
    }
    const int count = view->count();
    // With 3 rows, both -1 and 5 become 3, which appends.
    const int row = at < 0 || at > count ? count : at;
    auto* item = new QListWidgetItem(RtQString(caption));
    const QVariantList images = view->property(kImagesProperty).toList();
    // An index outside the image list still inserts the row, just without an icon.
    if (image >= 0 && image < images.size()) {
        item->setIcon(images[image].value<QIcon>());
    }
    view->insertItem(row, item);
    return row;
}

int RtListViewCount(const QListWidget* view) {
    return view ? view->count() : 0;
}

Text RtListViewCaption(const QListWidget* view, int index) {
    if (!view || index < 0 || index >= view->count()) {
        return {};
    }
    return RtFromQString(view->item(index)->text());
}

int RtListViewSelection(const QListWidget* view) {
    if (!view) {
        return -1;
    }
    const QListWidgetItem* item = view->currentItem();
    // In Qt the current row need not be selected; such a row is reported as no selection.
    return item && item->isSelected() ? view->row(item) : -1;
}

void RtListViewSetSelection(QListWidget* view, int index) {
    if (!view) {
        return;
    }
    if (index < 0 || index >= view->count()) {
        view->clearSelection();
        view->setCurrentRow(-1);
        return;
    }
    view->setCurrentRow(index);
}
