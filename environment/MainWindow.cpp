/*
 * Builds the main window and connects its menus, toolbar, lists and timer to handler functions,
 * most of which live elsewhere. The constructor sets up the widgets first, then their pictures,
 * then the connections, because each step needs the widgets of the one before. Input for which a
 * signal is not enough, such as focus changes and right clicks, passes through eventFilter. The
 * window's life-cycle overrides hand over to free functions, and those reach the window through
 * MainWindowForm.
 */
#include "MainWindow.h"

#include "BuildMenu.h"
#include "CommandHelp.h"
#include "Completion.h"
#include "FileType.h"
#include "FindCommands.h"
#include "GbkLiteral.h"
#include "Pictures.h"
#include "Projects.h"
#include "RtControls.h"
#include "RtMenu.h"
#include "RtWidgets.h"
#include "Settings.h"
#include "Shell.h"
#include "SmallWindows.h"
#include "Snippets.h"
#include "Startup.h"
#include "Update.h"
#include "VirtualKey.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// The action is also the connection's context object, so the connection ends with it. The lambda
// drops the checked state that triggered carries, since the handlers take no arguments.
void On(QAction* item, void (*handler)()) {
    QObject::connect(item, &QAction::triggered, item, [handler] { handler(); });
}

}  // namespace

MainWindow::MainWindow(QWidget* owner)
    : RtForm(owner), 时钟1(this, "时钟1", 0, [] {}), 时钟2(this, "时钟2", 2000, [] { OnPreviewTimer(); }) {
    RtSetWindowClassName(kMainWindowClassName);
    ui.setupUi(this);
    setObjectName(QStringLiteral("窗口_主"));
    // Closing does not delete the object, so its members stay valid until the owner of the window
    // record lets it go.
    setAttribute(Qt::WA_DeleteOnClose, false);
    ui.separatorHidden->setSeparator(true);
    // The menu ends with a separator, which Qt would otherwise hide.
    ui.menuSettings->setSeparatorsCollapsible(false);
    SetDesignFrame(50, 50, 1100, 700);
    通用对话框1.Kind = 1;
    通用对话框1.Title = GBK("编译");
    通用对话框1.Filter = GBK("PHP工程（*.php）|*.php");
    // The default extension is given without a dot, unlike the filter's pattern.
    通用对话框1.DefaultExtension = "php";
    // The binding made here is undone in the destructor, so the two calls have to stay paired.
    RtBindTreeWidget(树型框1, ui.树型框1);
    RtSetTreeImageList(ui.树型框1, CommandTreePictures());
    RtSetListViewImageList(ui.列表框_智能提示, CompletionListPictures());
    SetPictures();
    // This works on what setupUi has created, so it cannot come earlier.
    RtApplyShortcutRule(this);
    WireEvents();
    ForgetMainWindow(false);
}

MainWindow::~MainWindow() {
    // OnDestroyed makes the same call, so it has to bear being repeated; here it also covers an
    // object deleted without that step.
    ForgetMainWindow(true);
    // The tree widget still exists at this point, because Qt deletes child widgets only after this
    // body, in the base class destructor.
    RtUnbindTreeWidget(ui.树型框1);
}

void MainWindow::SetPictures() {
    setWindowIcon(QIcon(QPixmap::fromImage(ProjectIconImage())));
    // The numbers are picture indexes for PictureOf, not positions in the toolbar. New, open and
    // save use the same picture here and in the menu, while compile has 25 here and 10 there.
    const std::pair<QAction*, int> tools[] = {{ui.toolNew, 0},   {ui.toolOpen, 1},     {ui.toolSave, 2},
                                              {ui.toolClose, 8}, {ui.toolCompile, 25}, {ui.toolOpenFolder, 6},
                                              {ui.toolDebug, 13}};
    for (const auto& [item, picture] : tools) {
        item->setIcon(PictureOf(picture));
    }
    const std::pair<QAction*, int> menus[] = {{ui.actionNew, 0},      {ui.actionOpen, 1},
                                              {ui.actionSave, 2},     {ui.actionFind, 26},
                                              {ui.actionCompile, 10}, {ui.actionToggleBookmark, 29},
                                              {ui.actionAbout, 24}};
    for (const auto& [item, picture] : menus) {
        item->setIcon(PictureOf(picture));
    }
    // Tabs are numbered from 0, so a change in their order needs a change here.
    ui.高级选择夹1->setTabIcon(0, PictureOf(24));
    ui.高级选择夹1->setTabIcon(1, PictureOf(10));
    ui.高级选择夹1->setTabIcon(2, PictureOf(26));
}

void MainWindow::WireEvents() {
    // Toolbar buttons get no connection of their own: the toolbar reports a button's index and
    // ToolbarDispatch chooses the command. The order of the buttons therefore has to match that
    // function.
    RtBindToolbar(ui.工具条1, [](int index) { ToolbarDispatch(index); });
    QObject::connect(ui.按钮_搜索, &QPushButton::clicked, this, [] { SearchCommands(); });
    // The search box has no signals for gaining and losing focus, so eventFilter watches for them.
    ui.编辑框_搜索->installEventFilter(this);
    // A tree view receives its mouse events on its viewport; a filter on the tree itself would
    // miss the right click.
    ui.树型框1->viewport()->installEventFilter(this);
    // The filter sees a key before the list does, which lets the completion code take it first.
    ui.列表框_智能提示->installEventFilter(this);
    // This signal follows changes made with the keyboard as well as with the mouse.
    QObject::connect(ui.树型框1, &QTreeWidget::itemSelectionChanged, this, [] { OnCommandTreeSelected(); });
    QObject::connect(ui.列表框1, &QListWidget::itemDoubleClicked, this, [] { OnSearchResultDoubleClick(); });
    QObject::connect(ui.列表框_智能提示, &QListWidget::itemActivated, this, [] { AcceptCompletion(); });

    // 文件(&F)
    On(ui.actionNew, NewProject);
    On(ui.actionOpen, OpenProjectDialog);
    On(ui.actionSave, SaveCurrentProject);
    On(ui.actionFind, OpenFindWindow);
    On(ui.actionFindPrevious, FindPrevious);
    On(ui.actionFindNext, FindNext);
    On(ui.actionOpenPhpGbk, OpenPhpFileGbkCommand);
    On(ui.actionOpenPhpUtf8, OpenPhpFileUtf8Command);
    On(ui.actionExit, ExitProgram);
    // 插入(I)
    const std::pair<QAction*, Snippet> snippets[] = {
        {ui.actionSymbolRule, Snippet::HorizontalRule}, {ui.actionSymbolCopyright, Snippet::Copyright},
        {ui.actionSymbolSpace, Snippet::Space},         {ui.actionSymbolPermille, Snippet::PerMille},
        {ui.actionSymbolGreater, Snippet::GreaterThan}, {ui.actionSymbolLess, Snippet::LessThan},
        {ui.actionSymbolAmpersand, Snippet::Ampersand}, {ui.actionSymbolQuote, Snippet::Quote},
        {ui.actionInsertComment, Snippet::Comment},     {ui.actionInsertForm, Snippet::Form},
        {ui.actionInsertTable, Snippet::Table},         {ui.actionInsertTextBox, Snippet::TextBox},
        {ui.actionInsertTextArea, Snippet::TextArea},   {ui.actionInsertPassword, Snippet::PasswordBox},
        {ui.actionInsertButton, Snippet::Button},       {ui.actionInsertLink, Snippet::Link}};
    for (const auto& [item, which] : snippets) {
        // The value is copied because the table is local and gone when the menu is clicked. A
        // plain variable is used since not every compiler lets a lambda capture a structured
        // binding.
        const Snippet w = which;
        QObject::connect(item, &QAction::triggered, item, [w] { InsertSnippet(w); });
    }
    // 编译(&C)
    On(ui.actionCompile, CompileToFileCommand);
    On(ui.actionDebugRun, DebugRunCommand);
    On(ui.actionPhpSetupPage, OpenPhpSetupPage);
    On(ui.actionSiteSettings, OpenSiteSettingsWindow);
    On(ui.actionOutputGbk, SelectGbkOutput);
    On(ui.actionOutputUtf8, SelectUtf8Output);
    // 设置(&U)
    On(ui.actionFileAssociation, ToggleFileAssociation);
    On(ui.actionCompletionChinese, UseChineseCompletion);
    On(ui.actionCompletionEnglish, UseEnglishCompletion);
    // 插件(&I)
    On(ui.actionOpenSiteFolder, OpenSiteFolder);
    On(ui.actionDataSync, OnDataSyncMenu);
    QObject::connect(ui.actionHelpSql, &QAction::triggered, this, [] { ShowHelpText(HelpText::CommonSql); });
    QObject::connect(ui.actionHelpVariables, &QAction::triggered, this,
                     [] { ShowHelpText(HelpText::DeclareVariables); });
    QObject::connect(ui.actionHelpLibraries, &QAction::triggered, this,
                     [] { ShowHelpText(HelpText::WriteLibraries); });
    On(ui.actionProductSite, OpenProductSite);
    // 帮助(&H)
    On(ui.actionExamples, OpenExamplesWindow);
    On(ui.actionAbout, OpenAboutWindow);
    On(ui.actionUpdateCheck, OnUpdateCheckMenu);
    // Pop-up menus: 设置书签, 支持库, 编辑 (目录菜单 has no handlers).
    On(ui.actionToggleBookmark, ToggleBookmark);
    On(ui.actionPreviousBookmark, GotoPreviousBookmark);
    On(ui.actionNextBookmark, GotoNextBookmark);
    On(ui.actionClearBookmarks, ClearBookmarks);
    On(ui.actionCopyCommandName, CopyCommandName);
    On(ui.actionCopyCommandHelp, CopyCommandHelp);
    On(ui.actionInsertCommand, InsertSelectedCommand);
    On(ui.actionUndo, EditUndo);
    On(ui.actionRedo, EditRedo);
    On(ui.actionCut, EditCut);
    On(ui.actionCopy, EditCopy);
    On(ui.actionPaste, EditPaste);
    On(ui.actionDelete, EditDelete);
    On(ui.actionSelectAll, EditSelectAll);
    On(ui.actionComment, CommentLines);
    On(ui.actionUncomment, UncommentLines);
    On(ui.actionFoldAll, FoldOrUnfoldAll);
    On(ui.actionSyncPhpView, SyncPhpView);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui.编辑框_搜索) {
        // Focus events are only observed here; they go on to the base class, so the box still gets
        // its caret and its normal handling.
        if (event->type() == QEvent::FocusIn) {
            OnSearchBoxGotFocus();
        } else if (event->type() == QEvent::FocusOut) {
            OnSearchBoxLostFocus();
        }
    } else if (watched == ui.树型框1->viewport()) {
        // Only the right button's press is taken, which keeps the tree from selecting the item
        // under the pointer. Other mouse events pass on, so a left click selects as usual.
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            OnCommandTreeRightDown();
            return true;  // a right click leaves the selection where it is
        }
    } else if (watched == ui.列表框_智能提示 && event->type() == QEvent::KeyPress) {
        // The key is translated to the virtual-key code that the completion code expects. True
        // means it was used there, and the list must not act on it too; any other key goes on to
        // the list.
        if (OnCompletionListKeyDown(VirtualKeyOf(*static_cast<QKeyEvent*>(event)))) {
            return true;
        }
    }
    return RtForm::eventFilter(watched, event);
}

QAction* MainWindow::MenuItem(std::string_view caption) const {
    const QString wanted = RtQString(caption);
    // The search covers nested children and returns the first match, so captions shared by several
    // actions lead to whichever comes first.
    for (QAction* a : findChildren<QAction*>()) {
        if (a->menu()) {
            continue;  // the title of a menu, not an item
        }
        // Qt keeps a shortcut shown in a caption behind a tab, and that part is cut off. A caption
        // "查找(&F)" followed by a tab and a key name is compared as "查找(&F)".
        QString plain = a->text().section(QLatin1Char('\t'), 0, 0);
        if (plain == wanted) {
            return a;
        }
        // The second comparison lets callers leave out the mnemonic sign: the same item is also
        // found as "查找(F)".
        plain.remove(QLatin1Char('&'));
        if (plain == wanted) {
            return a;
        }
    }
    return nullptr;
}

void MainWindow::OnCreated() {
    TakeOutputEncodingMarks();
    OnMainWindowCreated();
}

bool MainWindow::OnQueryClose() {
    return OnMainWindowQueryClose();
}

void MainWindow::OnMoved() {
    OnMainWindowMoved();
}

void MainWindow::OnResized() {
    OnMainWindowResized();
}

void MainWindow::OnDestroyed() {
    ForgetMainWindow(true);
    // An interval of 0 stops a timer. The object can outlive its window, and without this the
    // preview timer would go on firing every 2000 milliseconds.
    时钟1.SetInterval(0);
    时钟2.SetInterval(0);
}

RtWindowClass& MainWindowClass() {
    // Created on the first call and kept until the program ends, so every caller shares one record
    // and its instance.
    static RtWindowClass window{
        "窗口_主", [](QWidget* owner) -> RtForm* { return new MainWindow(owner); }, {}};
    return window;
}

MainWindow* MainWindowForm() {
    // Null while no instance exists. Unlike FindWindowForm, it does not ask IsDestroyed, so a
    // caller may still get the form during or after OnDestroyed.
    return static_cast<MainWindow*>(MainWindowClass().instance.data());
}
