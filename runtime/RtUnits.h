// Unit properties shared by every control: place, size and visibility, and
// the list view's column width and scrolling.
//
// Positions are in the parent's client coordinates, in pixels. A null
// control reads as 0 or hidden and ignores writes. User-interface thread only.
#pragma once

class QListWidget;
class QWidget;

// Moves the unit, keeping its size.
void RtMoveUnit(QWidget* unit, int left, int top);
int RtUnitWidth(const QWidget* unit);
int RtUnitHeight(const QWidget* unit);
// Unit.Visible.
bool RtUnitVisible(const QWidget* unit);
void RtSetUnitVisible(QWidget* unit, bool visible);

// Window.StayOnTop: the window stays above the other windows; a shown
// window stays shown.
void RtSetWindowStayOnTop(QWidget* window, bool on);
bool RtWindowStaysOnTop(const QWidget* window);

// The width of the list view's one column: every row, present and future,
// is that wide.
void RtListViewSetColumnWidth(QListWidget* view, int width);
int RtListViewColumnWidth(const QListWidget* view);
// Scrolls the row into view; a row outside the list changes nothing.
void RtListViewEnsureVisible(QListWidget* view, int row);
