// 窗口_主, the environment's main window: the design (MainWindow.ui) with
// its timers, file dialog and command-tree model, and the wiring of every
// event to its handler.
//
// The window exists once (MainWindowClass); MainWindowForm() is null before
// it is loaded and after it is destroyed. User-interface thread only, but
// for the geometry getters of RtWindow.h.
#pragma once

#include "RtDialogs.h"
#include "RtTimer.h"
#include "RtTree.h"
#include "RtWindow.h"
#include "ui_MainWindow.h"

class QAction;

class MainWindow : public RtForm {
  public:
    explicit MainWindow(QWidget* owner = nullptr);
    ~MainWindow() override;

    void OnCreated() override;
    bool OnQueryClose() override;
    void OnMoved() override;
    void OnResized() override;
    void OnDestroyed() override;

    Ui::窗口_主 ui;
    RtTreeBox 树型框1;  // the command tree's model, shown by ui.树型框1
    RtTimer 时钟1;
    RtTimer 时钟2;
    RtFileDialog 通用对话框1;

    // The menu item whose caption (without "&" and key text) is caption, in
    // the menu bar or a pop-up menu; null when there is none.
    QAction* MenuItem(std::string_view caption) const;

  private:
    void WireEvents();
    void SetPictures();
    bool eventFilter(QObject* watched, QEvent* event) override;
};

RtWindowClass& MainWindowClass();
// The main window's class name (on X11 its WM_CLASS class).
inline constexpr char kMainWindowClassName[] = "TavoWindow";
MainWindow* MainWindowForm();
