/*
 * Stretches the page stack over the whole control and keeps the tabs above it. The base class lays
 * the pages out its own way, so each handler lets it finish first and CoverWithPages then sets the
 * geometry again.
 */
#include "RtTabControl.h"

#include <QEvent>
#include <QStackedWidget>
#include <QTabBar>

RtTabControl::RtTabControl(QWidget* parent) : QTabWidget(parent) {
    setDocumentMode(true);
    connect(this, &QTabWidget::currentChanged, this, [this] { CoverWithPages(); });
}

void RtTabControl::CoverWithPages() {
    // Direct children only: a page may hold a QStackedWidget of its own.
    if (auto* pages = findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        pages->setGeometry(rect());
        pages->lower();
    }
    tabBar()->raise();
}

bool RtTabControl::event(QEvent* event) {
    const bool handled = QTabWidget::event(event);
    if (event->type() == QEvent::LayoutRequest) {
        CoverWithPages();
    }
    return handled;
}

void RtTabControl::resizeEvent(QResizeEvent* event) {
    QTabWidget::resizeEvent(event);
    CoverWithPages();
}

void RtTabControl::showEvent(QShowEvent* event) {
    QTabWidget::showEvent(event);
    CoverWithPages();
}

void RtTabControl::tabInserted(int index) {
    QTabWidget::tabInserted(index);
    CoverWithPages();
}
