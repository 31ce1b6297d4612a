/*
 * Carries out the main window's commands: it places the panels and editors, turns toolbar indexes
 * into actions, keeps the chosen output encoding and runs the PHP view beside the main editor.
 * Closing and ending both ask the question to save first. A timer tick compares the editor text
 * with the source noted last, stops the timer and starts a worker. The worker copies the text on
 * the user-interface thread, translates it on its own thread, hands the result back and restarts
 * the timer. Two atomics hold the encoding and the running state, so neither needs a widget to be
 * read.
 */
#include "Shell.h"

#include "BuildMenu.h"
#include "CodeEditor.h"
#include "EditorSetup.h"
#include "GbkLiteral.h"
#include "Globals.h"
#include "HotKeys.h"
#include "MainWindow.h"
#include "Projects.h"
#include "RtControls.h"
#include "RtDialogs.h"
#include "RtFiles.h"
#include "RtIni.h"
#include "RtMenu.h"
#include "RtProgram.h"
#include "RtWindow.h"
#include "Settings.h"
#include "SiteSettings.h"

#include <atomic>

namespace {

// Mirrors the check mark of "UTF-8". The translation worker reads it while the menu handlers may
// write it, hence atomic.
std::atomic<bool> gUtf8Output{false};
// True from just before the worker starts until its last step on the user-interface thread;
// meanwhile OnPreviewTimer returns at once.
std::atomic<bool> gPreviewRunning{false};

// Adds no line end of its own, so callers put CR LF into the text. Without a main window the text
// is dropped.
void AppendOutput(std::string_view line) {
    if (MainWindow* w = MainWindowForm()) {
        RtEditAppendText(w->ui.编辑框_输出, line);
    }
}

// The folder that holds the project file (the path keeps its "/" before the
// file name); the program folder for a path without a folder.
Text ProjectFolderOf(const Text& path) {
    // In GBK text a plain byte search is enough: the second byte of a character is 0x40 or higher,
    // so it cannot be mistaken for "/" (0x2F).
    const size_t slash = path.rfind('/');
    if (slash == Text::npos) {
        return RtGetProgramFolder();
    }
    // For "/home/u/a.zav" the last slash is at 7, so 8 characters remain: "/home/u/". For "/a.zav"
    // the result is "/".
    return path.substr(0, slash + 1);
}

}  // namespace

bool OnMainWindowQueryClose() {
    if (!PromptSaveIfModified()) {
        return false;
    }
    // Only after the question has passed: a window that stays open must keep its hot keys.
    RemoveHotKeys();
    return true;
}

void ExitProgram() {
    if (!PromptSaveIfModified()) {
        return;
    }
    RtEndProgram(0);
}

// The order of the steps matters, because later sizes are read from widgets placed earlier. For a
// client area of 1000 by 700 the bottom panel starts at 530 and is 170 high, the left panel is 210
// by 505, and a lone main editor is 789 wide and 505 high.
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
        // Changes only the width. The edit boxes and the list box get their final, slightly
        // narrower width right after the loop.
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
    // The search box takes what the button leaves, and the button then computes its own width
    // back. With a panel 210 wide and a button 50 wide, the box gets 150, the button moves to 155
    // and stays 50 wide, with 5 left over at the right.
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
        // Integer division: 789 free pixels give two editors of 394 each, and the odd pixel stays
        // empty. The PHP view is placed from the main editor's new frame, so the main editor has
        // to move first.
        gMainEditor->Move(210, top, (W - L->width() - 1) / 2, height);
        gPhpViewEditor->Move(gMainEditor->Left() + gMainEditor->Width(), gMainEditor->Top(),
                             gMainEditor->Width(), gMainEditor->Height());
    } else if (gMainEditor) {
        gMainEditor->Move(210, top, W - L->width() - 1, height);
    }
}

// Commands sit on the even indexes 0 to 12; an odd or unknown index does nothing.
void ToolbarDispatch(int index) {
    switch (index) {
        case 0:
            NewProject();
            break;
        case 2:
            OpenProjectDialog();
            break;
        case 4:
            SaveCurrentProject();
            break;
        case 6:
            ExitProgram();
            break;
        case 8:
            CompileToFileCommand();
            break;
        case 10:
            if (gCurrentProjectPath.empty()) {
                RtMessageBox(GBK("当前工程为保存请保存后再试！"), 64, GBK("温馨提示"), MainWindowForm());
            } else {
                RtOpenFolder(ProjectFolderOf(gCurrentProjectPath));
            }
            break;
        case 12:
            DebugRunCommand();
            break;
        default:
            break;
    }
}

// The two marks are set by hand as an exclusive pair, and the flag changes with them. A new
// encoding needs its mark handled in both handlers.
void SelectGbkOutput() {
    MainWindow* w = MainWindowForm();
    RtMenuSetChecked(w->ui.actionOutputUtf8, false);
    RtMenuSetChecked(w->ui.actionOutputGbk, true);
    gUtf8Output = false;
}

void SelectUtf8Output() {
    MainWindow* w = MainWindowForm();
    RtMenuSetChecked(w->ui.actionOutputUtf8, true);
    RtMenuSetChecked(w->ui.actionOutputGbk, false);
    gUtf8Output = true;
}

void TakeOutputEncodingMarks() {
    MainWindow* w = MainWindowForm();
    // Without a window the flag falls back to false, which means GBK.
    gUtf8Output = w && RtMenuChecked(w->ui.actionOutputUtf8);
}

OutputEncoding CurrentOutputEncoding() {
    return gUtf8Output ? OutputEncoding::Utf8 : OutputEncoding::Gbk;
}

void OpenSiteFolder() {
    // Read afresh at each call, so a folder just saved in the site settings window counts at once.
    // Section and key must stay equal to those SaveSiteSettings writes.
    const Text folder = RtIniRead(RtGetProgramFolder() + "/zavck.ini", GBK("环境设置"), GBK("站点目录"));
    // Only an existing folder is opened, and only as a folder: the setting
    // never reaches a shell or names a program to run.
    if (folder.empty()) {
        AppendOutput(GBK("站点目录没有设置，请在“编译”菜单的“站点配置”中设置。\r\n"));
        return;
    }
    if (!RtIsFolder(folder)) {
        AppendOutput(GBK("站点目录不存在：") + folder + "\r\n");
        return;
    }
    RtOpenFolder(folder);
}

Text ProductSiteUrl() {
    return SiteUrl();
}

void OpenProductSite() {
    const Text url = ProductSiteUrl();
    if (url.empty()) {
        RtMessageBox(GBK("本程序没有设置官方网站地址。"), 64, GBK("温馨提示"), MainWindowForm());
        return;
    }
    RtOpenUrl(url);
}

// A toggle: one call shows the PHP view and halves the main editor, the next hides it and gives
// the width back. The sizes repeat the formulas of OnMainWindowResized, so change both together or
// the editors jump at the next resize.
void SyncPhpView() {
    MainWindow* w = MainWindowForm();
    if (!w || !gPhpViewEditor || !gMainEditor) {
        return;
    }
    // The view's editor is set up on first use. If it still has no container afterwards, the view
    // stays hidden and the main editor keeps its full width.
    if (!gPhpViewEditor->GetContainerHandle()) {
        SetUpEditor(*gPhpViewEditor, true);
        if (!gPhpViewEditor->GetContainerHandle()) {
            return;
        }
        gPhpViewEditor->SetReadOnly(true);
    }
    QWidget* L = w->ui.高级选择夹2;
    QWidget* B = w->ui.高级选择夹1;
    const int W = RtClientWidth(w);
    const int H = RtClientHeight(w);
    if (gPhpViewShown) {
        gPhpViewShown = false;
        gPhpViewEditor->SetVisible(false);
        gMainEditor->Move(210, L->y(), W - L->width() - 1, H - B->height() - 25);
        return;
    }
    gPhpViewEditor->SetVisible(true);
    gPhpViewShown = true;
    gMainEditor->Move(210, L->y(), (W - L->width() - 1) / 2, H - B->height() - 25);
    gPhpViewEditor->Move(gMainEditor->Left() + gMainEditor->Width(), gMainEditor->Top(), gMainEditor->Width(),
                         gMainEditor->Height());
}

void OnPreviewTimer() {
    MainWindow* w = MainWindowForm();
    if (!w || !gMainEditor || gPreviewRunning) {
        return;
    }
    const Text text = gMainEditor->GetText(gMainEditor->GetTextLength() + 1);
    if (!gPhpViewShown || text == gPhpViewSource) {
        return;
    }
    // Noted before the worker reads the editor again. An edit made in between differs from this
    // copy, so a later tick translates once more.
    gPhpViewSource = text;
    // Stopped here, before the worker starts: one translation at a time even
    // when a translation takes longer than a tick.
    w->时钟2.SetInterval(0);
    gPreviewRunning = true;
    RtStartThread(PhpSyncThread);
}

// Runs on the worker, with each editor or window access handed over. The calls must wait (true),
// because their lambdas use locals of this function by reference and the next step needs their
// result.
void PhpSyncThread() {
    RtRunOnUiThread(
        [] {
            if (MainWindow* form = MainWindowForm()) {
                form->时钟2.SetInterval(0);
            }
        },
        true);
    Text source;
    RtRunOnUiThread(
        [&] { source = gMainEditor ? gMainEditor->GetText(gMainEditor->GetTextLength() + 1) : Text(); },
        true);
    // When the program is ending the translation is skipped, but the last step below still runs
    // and clears the running flag.
    if (!RtEndRequested()) {
        const PhpTranslation php = TranslateToPhp(source, CurrentOutputEncoding());
        RtRunOnUiThread(
            [&] {
                if (gPhpViewEditor) {
                    // Read-only is lifted for the new text and restored within the same call on
                    // the user-interface thread, so no typing can slip in between.
                    gPhpViewEditor->SetReadOnly(false);
                    gPhpViewEditor->SetText(php.php);
                    gPhpViewEditor->SetReadOnly(true);
                }
            },
            true);
    }
    // Must run on every path: without it the timer stays stopped and the flag stays set, and no
    // further preview would start.
    RtRunOnUiThread(
        [] {
            if (MainWindow* form = MainWindowForm()) {
                form->时钟2.SetInterval(10000);
            }
            gPreviewRunning = false;
        },
        true);
}

bool PreviewRunning() {
    return gPreviewRunning;
}
