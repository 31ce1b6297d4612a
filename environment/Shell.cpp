#include "Shell.h"

#include "CodeEditor.h"
#include "Globals.h"
#include "MainWindow.h"
#include "RtWindow.h"
#include "Settings.h"

bool OnMainWindowQueryClose() {
    return true;
}

void ExitProgram() {}

void OnMainWindowResized() {
    MainWindow* w = MainWindowForm();
    if (!w) {
        return;
    }
    auto& ui = w->ui;
    const int W = RtClientWidth(w);
    const int H = RtClientHeight(w);
    QWidget* L = ui.高级选择夹2;
    QWidget* B = ui.高级选择夹1;
    // 1. The bottom panel: its top is the client height less its own (the
    // outer height less the frame, caption and menu bar).
    B->setGeometry(0, H - 170, B->width(), 170);
    // 2. Widths; the two edit boxes keep filling their pages.
    for (QWidget* c : {static_cast<QWidget*>(ui.工具条1), static_cast<QWidget*>(ui.编辑框_输出),
                       static_cast<QWidget*>(ui.编辑框_提示), B, static_cast<QWidget*>(ui.列表框1)}) {
        c->resize(W, c->height());
    }
    ui.编辑框_输出->resize(W - 3, B->height() - 23 - 2);
    ui.编辑框_提示->resize(W - 3, B->height() - 23 - 1);
    ui.列表框1->resize(W - 5, ui.列表框1->height());
    // 3. The left panel.
    L->resize(210, H - B->height() - 25);
    // 4. The page "支持库".
    QWidget* search = ui.编辑框_搜索;
    QWidget* button = ui.按钮_搜索;
    search->move(0, 6);
    button->move(button->x(), 8);
    search->resize(L->width() - button->width() - 10, search->height());
    button->move(search->width() + 5, button->y());
    button->resize(L->width() - search->width() - 10, button->height());
    ui.树型框1->move(ui.树型框1->x(), button->y() + button->height() + 5);
    // 5. The page "目录".
    ui.树型框2->setGeometry(ui.树型框2->x(), 0, L->width(), L->height() - 23);
    // 6. The command tree's height.
    ui.树型框1->resize(ui.树型框1->width(), L->height() - button->y() - button->height() - 28);
    // 7.
    SaveWindowConfig();
    // 8. The editors.
    const int top = L->y();
    const int height = H - B->height() - 25;
    if (gPhpViewShown && gPhpViewEditor) {
        gMainEditor->Move(210, top, (W - L->width() - 1) / 2, height);
        gPhpViewEditor->Move(gMainEditor->Left() + gMainEditor->Width(), gMainEditor->Top(),
                             gMainEditor->Width(), gMainEditor->Height());
    } else if (gMainEditor) {
        gMainEditor->Move(210, top, W - L->width() - 1, height);
    }
}

void ToolbarDispatch(int index) {
    (void)index;
}

void SelectGbkOutput() {}

void SelectUtf8Output() {}

void OpenSiteFolder() {}

void OpenProductSite() {}

void SyncPhpView() {}

void OnPreviewTimer() {}
