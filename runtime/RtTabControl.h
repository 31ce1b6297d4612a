// The tab control whose pages cover the whole control, with the row of tabs
// drawn over their top edge, so that a control placed on a page at (x, y)
// sits at (x, y) of the tab control (the tabs take the first 20-odd pixels;
// designs place their controls below them).
//
// User-interface thread only.
#pragma once

#include <QTabWidget>

class RtTabControl : public QTabWidget {
  public:
    explicit RtTabControl(QWidget* parent = nullptr);

  protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void tabInserted(int index) override;

  private:
    void CoverWithPages();
};
