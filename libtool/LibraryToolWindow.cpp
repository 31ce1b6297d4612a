/*
 * The main window of the library tool, where a library's name, categories and commands are edited,
 * saved as a project and packed. The tree holds the name as item 0 (value 0) and the categories as
 * items of value 1; gToolCommands holds the commands, and the list box shows their names. Commands
 * refer to their category by its text, so renaming or deleting a category has to consider them.
 * Edit boxes are brought into step when they lose focus. Saving, packing and the check for changes
 * all gather their data from the tree and gToolCommands afresh.
 */
#include "LibraryToolWindow.h"

#include "CommentTemplate.h"
#include "GbkLiteral.h"
#include "PackedLibrary.h"
#include "ProjectFile.h"
#include "RtControls.h"
#include "RtFiles.h"
#include "RtWindow.h"
#include "RtFonts.h"
#include "ToolCommands.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

namespace {

// For texts handed to Qt directly; the Rt functions take GBK texts, made with GBK(...) instead.
QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The parent owns the new widget and deletes it. Left and top count from the parent's corner, so
// boxes inside the group box are placed relative to it.
template <typename W>
W* Place(QWidget* parent, const char* name, int left, int top, int width, int height) {
    auto* w = new W(parent);
    w->setObjectName(U(name));
    w->setGeometry(left, top, width, height);
    return w;
}

QLabel* PlaceLabel(QWidget* parent, const char* name, int left, int top, int width, int height,
                   const char* caption) {
    auto* label = Place<QLabel>(parent, name, left, top, width, height);
    label->setText(U(caption));
    return label;
}

QPushButton* PlaceButton(QWidget* parent, const char* name, int left, int top, int width, int height,
                         const char* caption) {
    auto* button = Place<QPushButton>(parent, name, left, top, width, height);
    button->setText(U(caption));
    return button;
}

// Sets both colours, so the text stays readable whatever palette the desktop brings.
void BlackOnWhite(QWidget* box) {
    QPalette p = box->palette();
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::Base, Qt::white);
    box->setPalette(p);
}

}  // namespace

LibraryToolWindow::LibraryToolWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(U("窗口_库开发"));
    setWindowTitle(U("ZAV中文编程支持库开发工具"));
    RtPlaceByOuterFrame(this, QRect(50, 50, 1000, 504));
    // The classic dialog font is 12 pixels high; the captions are sized for it.
    QFont windowFont = font();
    windowFont.setPixelSize(12);
    // Set before the controls are made, because CreateControls measures the wrapped note with the
    // font it inherits from here.
    setFont(windowFont);
    CreateControls();
    CreateMenus();
    // Comes last: it reads the tree, fills the category box and registers the drop target on the
    // tree box, all of which must exist.
    OnToolWindowCreated();
}

LibraryToolWindow::~LibraryToolWindow() {
    // The child widgets are deleted only later, by the QWidget destructor, so the tree box still
    // exists while the drop target is taken down.
    OnToolWindowDestroyed();
}

void LibraryToolWindow::CreateControls() {
    treeBox_ = Place<QTreeWidget>(this, "树型框1", 0, 0, 224, 176);
    RtBindTreeWidget(tree_, treeBox_);
    // The root item is made at once, as the rest of the window takes item 0 for the library name.
    RtTreeAddItem(tree_, kRtTreeTopLevel, GBK("支持库名称"), 0);
    RtTreeExpand(tree_, 0);
    // Mouse presses on an item view arrive at its viewport, not at the view itself, so the filter
    // has to sit there. The same holds for the list box.
    treeBox_->viewport()->installEventFilter(this);

    listBox_ = Place<QListWidget>(this, "列表框1", 0, 184, 224, 200);
    RtUseFontSubstitutes();
    QFont listFont(U("宋体"));
    listFont.setPixelSize(13);
    listFont.setWeight(QFont::Normal);
    listBox_->setFont(listFont);
    listBox_->viewport()->installEventFilter(this);

    groupBox_ = Place<QGroupBox>(this, "分组框1", 232, 2, 752, 320);
    groupBox_->setTitle(U("添加命令："));
    PlaceLabel(groupBox_, "标签3", 17, 40, 56, 24, "命令分类：");
    categoryBox_ = Place<QComboBox>(groupBox_, "组合框1", 81, 45, 439, 20);
    // Only categories present in the box can be chosen, never typed.
    categoryBox_->setEditable(false);
    addButton_ = PlaceButton(groupBox_, "按钮_添加命令", 616, 34, 112, 32, "确认添加");
    PlaceLabel(groupBox_, "标签7", 17, 95, 56, 24, "命令内容：");
    nameBox_ = Place<QLineEdit>(groupBox_, "编辑框_命令名", 81, 94, 663, 24);
    PlaceLabel(groupBox_, "标签4", 16, 127, 56, 24, "命令内容：");
    callFormatBox_ = Place<QLineEdit>(groupBox_, "编辑框_命令内容", 81, 126, 663, 24);
    PlaceLabel(groupBox_, "标签5", 16, 159, 56, 24, "命令英文：");
    englishBox_ = Place<QLineEdit>(groupBox_, "编辑框_命令英文", 81, 158, 663, 24);
    PlaceLabel(groupBox_, "标签6", 16, 191, 56, 24, "命令注释：");
    commentBox_ = Place<QPlainTextEdit>(groupBox_, "编辑框_命令注释", 81, 190, 663, 115);
    commentBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    RtEditSetContent(nameBox_, GBK("函数名"));
    RtEditSetContent(callFormatBox_, GBK("函数名(参数一 为 文本型 , 参数二 为文本型) 为 [文本型]"));
    RtEditSetContent(englishBox_, "if");
    // The two labelled lines are what the comment template looks for. The bracketed samples after
    // them are replaced once the call format box or the English box has been edited and left.
    RtEditSetContent(
        commentBox_,
        GBK("调用格式： 【命令内容的内容】\r\n\r\n英文名称： 【命令英文的内容】\r\n\r\n解释：\r\n"));
    for (QWidget* box : {static_cast<QWidget*>(nameBox_), static_cast<QWidget*>(callFormatBox_),
                         static_cast<QWidget*>(englishBox_), static_cast<QWidget*>(commentBox_)}) {
        BlackOnWhite(box);
    }
    // Only these three boxes feed other boxes, so only they are watched for focus changes. The
    // comment box is just a target.
    nameBox_->installEventFilter(this);
    callFormatBox_->installEventFilter(this);
    englishBox_->installEventFilter(this);

    PlaceLabel(this, "标签8", 231, 333, 96, 24, "支持库说明/版权：");
    // The description box fills the room right of its label, above the buttons.
    descriptionBox_ = Place<QPlainTextEdit>(this, "编辑框_版权", 328, 330, 656, 88);
    BlackOnWhite(descriptionBox_);

    auto* deleteAll = PlaceButton(this, "按钮4", 8, 392, 80, 24, "全部删除命令");
    auto* clearTree = PlaceButton(this, "按钮5", 128, 392, 80, 24, "删除库构架");
    auto* note =
        PlaceLabel(this, "标签1", 24, 429, 616, 24,
                   "注意： 请勿删除 调用格式： 和英文名称：\u3000空格也不行\u3000删除了不能自动识别替换了"
                   "\u3000命令内容一失去焦点自动会帮你生成注释");
    // The note is longer than its line: it goes on in a second line.
    note->setWordWrap(true);
    note->resize(note->width(), std::max(note->height(), note->heightForWidth(note->width())));
    QPalette notePalette = note->palette();
    notePalette.setColor(QPalette::WindowText, QColor(255, 0, 0));
    note->setPalette(notePalette);
    auto* open = PlaceButton(this, "按钮3", 688, 424, 80, 32, "打开库文件");
    auto* save = PlaceButton(this, "按钮1", 784, 424, 80, 32, "保存库文件");
    auto* pack = PlaceButton(this, "按钮2", 888, 424, 80, 32, "打包库文件");

    connect(addButton_, &QPushButton::clicked, this, [this] {
        // A click need not take the focus from the edit box, for example where buttons get no
        // focus by mouse. Without this the command could be added with a call format or comment
        // not yet brought into step. If the box was already left, nothing is pending and this does
        // nothing.
        FlushFocusedBox();
        AddCommand();
    });
    connect(deleteAll, &QPushButton::clicked, this, [this] { DeleteAllCommands(); });
    connect(clearTree, &QPushButton::clicked, this, [this] { ClearLibraryTree(); });
    connect(open, &QPushButton::clicked, this, [this] { OnOpenButton(); });
    connect(save, &QPushButton::clicked, this, [this] { OnSaveButton(); });
    connect(pack, &QPushButton::clicked, this, [this] { OnPackButton(); });

    // Set before OnToolWindowCreated registers the target, so a drop always finds its handler.
    dropTarget_.onFileDropped = [this](const Text& path) { OnTreeFileDropped(path); };
}

// The menus are built once and opened by the right-click handling in eventFilter. Their actions
// look up the selected item when they run, not when the menu opens.
void LibraryToolWindow::CreateMenus() {
    categoryMenu_ = new QMenu(this);
    categoryMenu_->setObjectName(U("分类管理"));
    categoryMenu_->setTitle(U("分类管理"));
    connect(categoryMenu_->addAction(U("添加分类")), &QAction::triggered, this, [this] { AddCategory(); });
    categoryMenu_->addSeparator();
    connect(categoryMenu_->addAction(U("删除分类")), &QAction::triggered, this, [this] { DeleteCategory(); });
    categoryMenu_->addSeparator();
    connect(categoryMenu_->addAction(U("设置库名")), &QAction::triggered, this, [this] { SetLibraryName(); });

    commandMenu_ = new QMenu(this);
    commandMenu_->setObjectName(U("命令管理"));
    commandMenu_->setTitle(U("命令管理"));
    connect(commandMenu_->addAction(U("读取命令")), &QAction::triggered, this,
            [this] { ReadSelectedCommand(); });
    commandMenu_->addSeparator();
    connect(commandMenu_->addAction(U("删除命令")), &QAction::triggered, this,
            [this] { DeleteSelectedCommand(); });
}

// --- window events ---

void LibraryToolWindow::OnToolWindowCreated() {
    // The order matters at the end: the command list is global and is emptied to match the new,
    // empty list box, and only then does MarkUnmodified take its snapshot. Taken earlier, it could
    // hold commands left in the global list, and the new window would count as modified.
    RefreshCategoryBox();
    gToolCommands.clear();
    RtRegisterDropTarget(dropTarget_, RtWindowHandle(treeBox_));
    MarkUnmodified();
}

void LibraryToolWindow::OnToolWindowDestroyed() {
    RtDestroyUnit(dropTarget_);
}

bool LibraryToolWindow::eventFilter(QObject* watched, QEvent* event) {
    // The type is tested before the cast, since only a mouse event may be read as QMouseEvent.
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        // The right button selects the item under the mouse, then opens the
        // menu on it; over no item it opens nothing, so that a menu never acts
        // on an item the mouse is not on.
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (watched == treeBox_->viewport()) {
            if (QTreeWidgetItem* item = treeBox_->itemAt(pos)) {
                treeBox_->setCurrentItem(item);
                OnTreeRightDown();
            }
            // The press is consumed even over no item, so the view does not handle it a second
            // time.
            return true;
        }
        if (watched == listBox_->viewport()) {
            if (QListWidgetItem* item = listBox_->itemAt(pos)) {
                RtListBoxSetSelection(listBox_, listBox_->row(item));
                OnListRightDown();
            }
            return true;
        }
    }
    if (watched == nameBox_ || watched == callFormatBox_ || watched == englishBox_) {
        if (event->type() == QEvent::FocusIn) {
            // Remembers which box has work pending. Focus events are not consumed: they go on to
            // the base class and the box handles them as usual.
            focusedBox_ = static_cast<QWidget*>(watched);
        } else if (event->type() == QEvent::FocusOut) {
            // A pop-up menu takes no focus from the box: its handling waits.
            if (focusedBox_ == watched &&
                static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
                FlushFocusedBox();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The window stays open on Cancel, and also when Yes was chosen but the save was cancelled or
// failed. Any other answer closes it and drops the changes.
void LibraryToolWindow::closeEvent(QCloseEvent* event) {
    // Unsaved work is not dropped without a word: ask first.
    if (IsModified()) {
        const int answer =
            RtMessageBox(GBK("支持库已修改，是否保存？"), 3 + 32, GBK("ZAV中文编程支持库开发工具"), this);
        if (answer == kRtIdCancel || (answer == kRtIdYes && !SaveThroughDialog())) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

// --- category box and tree ---

void LibraryToolWindow::RefreshCategoryBox() {
    // Rebuilds the box from the tree. The filter on value 1 leaves out the library name, whose
    // value is 0. The selection goes back to the first category, whatever was chosen before.
    RtComboClear(categoryBox_);
    const int count = RtTreeItemCount(tree_);
    for (int i = 0; i < count; ++i) {
        if (RtTreeItemValue(tree_, i) == 1) {
            RtComboAddItem(categoryBox_, RtTreeItemText(tree_, i), 1);
        }
    }
    RtComboSetSelection(categoryBox_, 0);
}

void LibraryToolWindow::OnTreeRightDown() {
    if (RtTreeSelection(tree_) != -1) {
        RtPopupMenu(this, categoryMenu_);
    }
}

// Shows the reason itself, so callers just stop on false. The kind is the noun put into the
// message: "a/b" as 分类名 gives “a/b”不能作为分类名：名称中不能有“/”。 while an empty name gives only 分类名不能为空。
bool LibraryToolWindow::AcceptName(const Text& name, const Text& kind) {
    Text reason;
    switch (LibraryNameFaultOf(name)) {
        case LibraryNameFault::None:
            return true;
        case LibraryNameFault::Empty:
            reason = kind + GBK("不能为空。");
            break;
        case LibraryNameFault::Slash:
            reason = GBK("名称中不能有“/”。");
            break;
        case LibraryNameFault::LeadingAt:
            reason = GBK("名称不能以“@”开头。");
            break;
        case LibraryNameFault::NotAnElementName:
            reason =
                GBK("库文件中的名称要以字母、“_”、“:”或汉字（非ASCII字符）开头，后面只能是这些字符、"
                    "数字、“-”和“.”，不能有空格和其他符号。");
            break;
    }
    const Text message =
        name.empty() ? reason : GBK("“") + name + GBK("”不能作为") + kind + GBK("：") + reason;
    RtMessageBox(message, 48, GBK("ZAV中文编程支持库开发工具"), this);
    return false;
}

// Names typed in this window were checked on entry, but those from an opened project go into the
// tree and the command list unchecked, so all that will be packed is tested here. The first bad
// name is reported and ends the check.
bool LibraryToolWindow::AcceptNamesForPacking() {
    const Text library = RtTreeItemText(tree_, 0);
    // Handled apart from AcceptName to tell the user how to give the library a name.
    if (library.empty()) {
        RtMessageBox(GBK("支持库需要一个名称才能打包：请右击树中的库名，选择“设置库名”"
                         "（树中没有库名时，先按“删除库构架”）。"),
                     48, GBK("ZAV中文编程支持库开发工具"), this);
        return false;
    }
    if (!AcceptName(library, GBK("支持库名"))) {
        return false;
    }
    const int count = RtTreeItemCount(tree_);
    for (int i = 1; i < count; ++i) {
        const Text category = RtTreeItemText(tree_, i);
        if (!AcceptName(category, GBK("分类名"))) {
            return false;
        }
        for (const CommandEntry& entry : gToolCommands) {
            // Commands of no category in the tree are not written to the library file, so their
            // names do not matter here.
            if (entry.category == category && !AcceptName(entry.name, GBK("命令名"))) {
                return false;
            }
        }
    }
    return true;
}

void LibraryToolWindow::AddCategory() {
    Text name;
    // The tests run in order: a cancelled input box ends it silently, and only an entered name is
    // judged and complained about.
    if (!RtInputBox(GBK("请输入命令分类名"), GBK("请输入"), "", name, this) ||
        !AcceptName(name, GBK("分类名"))) {
        return;
    }
    RtTreeAddItem(tree_, 0, name, 1);
    RefreshCategoryBox();
}

// Counts the commands that would lose their category if the item ignoredItem no longer carried
// this text. With three commands in "A", the answer is 3 when that item is the only "A", and 0
// when a second "A" remains in the tree.
int LibraryToolWindow::OrphanedCommandCount(const Text& category, int ignoredItem) const {
    const int count = RtTreeItemCount(tree_);
    for (int i = 0; i < count; ++i) {
        if (i != ignoredItem && RtTreeItemValue(tree_, i) == 1 && RtTreeItemText(tree_, i) == category) {
            return 0;  // another category of that text still holds them
        }
    }
    return static_cast<int>(std::count_if(gToolCommands.begin(), gToolCommands.end(),
                                          [&](const CommandEntry& e) { return e.category == category; }));
}

// Asks only when something is at stake: for the library name every time, for a category only if
// commands would be left without one. Returns true when the deletion may go on.
bool LibraryToolWindow::ConfirmDeletion(int item) {
    Text question;
    if (item == 0) {
        question = GBK("删除库名会删除整个库构架（库名和所有分类）。是否删除？");
    } else if (RtTreeItemValue(tree_, item) == 1) {
        const Text category = RtTreeItemText(tree_, item);
        const int commands = OrphanedCommandCount(category, item);
        if (commands == 0) {
            return true;
        }
        question = GBK("分类“") + category + GBK("”中有 ") + RtToText(commands) +
                   GBK(" 个命令，删除分类后它们不再打包进库文件。是否删除？");
    } else {
        return true;
    }
    return RtMessageBox(question, 4 + 32, GBK("ZAV中文编程支持库开发工具"), this) == kRtIdYes;
}

void LibraryToolWindow::DeleteCategory() {
    const int item = RtTreeSelection(tree_);
    if (item == -1 || !ConfirmDeletion(item)) {
        return;
    }
    // The commands of a deleted category stay in gToolCommands with its text. They are merely left
    // out when packing, and a new category of the same text takes them up again.
    RtTreeDeleteItem(tree_, item);
    RefreshCategoryBox();
}

// Serves both kinds of item: with a category selected it renames that category, with the root
// selected the library.
void LibraryToolWindow::SetLibraryName() {
    Text name;
    if (!RtInputBox(GBK("请输入库名"), GBK("请输入"), "", name, this)) {
        return;
    }
    const int item = RtTreeSelection(tree_);
    // The old text and the kind have to be read before the item is renamed; the commands are
    // searched by the old text afterwards.
    const Text old = RtTreeItemText(tree_, item);
    const bool category = RtTreeItemValue(tree_, item) == 1;
    if (item == -1 || !AcceptName(name, category ? GBK("分类名") : GBK("支持库名")) ||
        !RtTreeSetItemText(tree_, item, name)) {
        return;
    }
    // A renamed category takes its commands with it, unless another category
    // of the old text still holds them.
    if (category && OrphanedCommandCount(old, item) > 0) {
        for (CommandEntry& entry : gToolCommands) {
            if (entry.category == old) {
                entry.category = name;
            }
        }
    }
    RefreshCategoryBox();
}

void LibraryToolWindow::ClearLibraryTree() {
    RtTreeClear(tree_);
    // The root is put back at once, with the same placeholder name as at the start, so that item 0
    // exists again. The commands are not touched.
    RtTreeAddItem(tree_, kRtTreeTopLevel, GBK("支持库名称"), 0);
}

// --- commands ---

void LibraryToolWindow::AddCommand() {
    CommandEntry entry;
    entry.name = RtEditContent(nameBox_);
    entry.callFormat = RtEditContent(callFormatBox_);
    entry.englishName = RtEditContent(englishBox_);
    entry.comment = RtEditContent(commentBox_);
    // An empty box ends this without a message; a name the library file cannot hold is explained
    // by AcceptName.
    if (entry.name.empty() || entry.callFormat.empty() || entry.englishName.empty() ||
        entry.comment.empty() || !AcceptName(entry.name, GBK("命令名"))) {
        return;
    }
    entry.category = RtComboItemText(categoryBox_, RtComboSelection(categoryBox_));
    // The list box gets its row before the entry is moved into gToolCommands, since the name is
    // gone from entry after the move. Rows and entries are added together to keep the two in the
    // same order.
    RtListBoxAddItem(listBox_, entry.name);
    gToolCommands.push_back(std::move(entry));
}

void LibraryToolWindow::OnListRightDown() {
    if (RtListBoxSelection(listBox_) != -1) {
        RtPopupMenu(this, commandMenu_);
    }
}

void LibraryToolWindow::ReadSelectedCommand() {
    // Looks the command up by the text of the selected row, not by its position, and copies it
    // into the edit boxes. If its category is not in the category box, the selection there stays
    // as it was.
    const Text s = RtListBoxItemText(listBox_, RtListBoxSelection(listBox_));
    for (const CommandEntry& entry : gToolCommands) {
        if (entry.name != s) {
            continue;
        }
        RtEditSetContent(nameBox_, entry.name);
        RtEditSetContent(callFormatBox_, entry.callFormat);
        RtEditSetContent(englishBox_, entry.englishName);
        RtEditSetContent(commentBox_, entry.comment);
        const int count = RtComboCount(categoryBox_);
        for (int i = 0; i < count; ++i) {
            if (RtComboItemText(categoryBox_, i) == entry.category) {
                RtComboSetSelection(categoryBox_, i);
                return;
            }
        }
    }
}

void LibraryToolWindow::DeleteSelectedCommand() {
    const int line = RtListBoxSelection(listBox_);
    const Text s = RtListBoxItemText(listBox_, line);
    for (auto it = gToolCommands.begin(); it != gToolCommands.end(); ++it) {
        if (it->name == s) {
            // Erasing invalidates the iterator, so the function has to return instead of going on
            // with the loop.
            gToolCommands.erase(it);
            RtListBoxDeleteItem(listBox_, line);
            return;
        }
    }
}

void LibraryToolWindow::DeleteAllCommands() {
    // Both are emptied together, because the list box only mirrors the names in gToolCommands.
    gToolCommands.clear();
    RtListBoxClear(listBox_);
}

// --- comment template on lost focus ---

void LibraryToolWindow::FlushFocusedBox() {
    QWidget* box = focusedBox_;
    // Cleared before the handler runs, so that one edit is handled once: a focus-out that comes
    // later, or while the handler works, finds nothing pending. With no box pending none of the
    // branches applies.
    focusedBox_ = nullptr;
    if (box == nameBox_) {
        OnNameBoxLostFocus();
    } else if (box == callFormatBox_) {
        OnCallFormatBoxLostFocus();
    } else if (box == englishBox_) {
        OnEnglishNameBoxLostFocus();
    }
}

void LibraryToolWindow::OnNameBoxLostFocus() {
    // With the name "求和", a call format "函数名(参数一)" becomes "求和(参数一)". The comment is not changed
    // here; it follows when the call format box is next left.
    RtEditSetContent(callFormatBox_,
                     SyncCallFormatWithName(RtEditContent(callFormatBox_), RtEditContent(nameBox_)));
}

void LibraryToolWindow::OnCallFormatBoxLostFocus() {
    // The normalised format goes back into its own box as well, so "f（a，b）" shows as "f(a,b)"
    // there and in the comment. Both results are computed before either box is written.
    const CallFormatAndComment r =
        SyncCommentWithCallFormat(RtEditContent(callFormatBox_), RtEditContent(commentBox_));
    RtEditSetContent(callFormatBox_, r.callFormat);
    RtEditSetContent(commentBox_, r.comment);
}

void LibraryToolWindow::OnEnglishNameBoxLostFocus() {
    // The call format takes part here too and comes back normalised, although only the English
    // name was edited.
    const CallFormatAndComment r = SyncCommentWithEnglishName(
        RtEditContent(callFormatBox_), RtEditContent(englishBox_), RtEditContent(commentBox_));
    RtEditSetContent(callFormatBox_, r.callFormat);
    RtEditSetContent(commentBox_, r.comment);
}

// --- files ---

Text LibraryToolWindow::ProposedFileName(const char* extension) const {
    // Prefers the last file of the same kind. Failing that, it takes the last one of the other
    // kind with its extension changed: after opening /w/lib.zva, packing proposes /w/lib.zvl.
    // Extensions are given without the dot.
    const bool project = Text(extension) == "zva";
    const Text& own = project ? lastProjectFile_ : lastLibraryFile_;
    if (!own.empty()) {
        return own;
    }
    return RtWithExtension(project ? lastLibraryFile_ : lastProjectFile_, extension);
}

bool LibraryToolWindow::AskSaveFileName(const char* extension, const Text& filter) {
    // The one dialog object serves saving, packing and opening, so its fields are set anew before
    // it is shown. On true the chosen path is in fileDialog_.FileName, where the callers pick it
    // up; cancelling or an empty name gives false.
    fileDialog_.FileName = ProposedFileName(extension);
    fileDialog_.Kind = 1;
    fileDialog_.DefaultExtension = extension;
    fileDialog_.Title = GBK("保存库文件");
    fileDialog_.InitialFolder = RtSpecialFolder(3);
    fileDialog_.Filter = filter;
    return RtShowFileDialog(fileDialog_, this) && !fileDialog_.FileName.empty();
}

void LibraryToolWindow::OnPackButton() {
    // The names are checked first, so nobody is asked for a file name when the library cannot be
    // packed.
    if (!AcceptNamesForPacking() || !AskSaveFileName("zvl", GBK("ZAV库文件（*.zvl）|*.zvl"))) {
        return;
    }
    TextArray categories;
    const int count = RtTreeItemCount(tree_);
    // Starts at 1, because item 0 is the library name and is passed on its own.
    for (int i = 1; i < count; ++i) {
        categories.push_back(RtTreeItemText(tree_, i));
    }
    const Bytes bytes =
        PackLibrary(RtTreeItemText(tree_, 0), RtEditContent(descriptionBox_), categories, gToolCommands);
    // Nothing to pack (no library name): an existing file is not overwritten with nothing.
    if (bytes.empty()) {
        return;
    }
    // Only a file really written is remembered as the proposal for next time.
    if (RtWriteFile(fileDialog_.FileName, bytes)) {
        lastLibraryFile_ = fileDialog_.FileName;
    }
}

LibraryProject LibraryToolWindow::CurrentProject() const {
    // Gathers a copy of the state from the tree and gToolCommands, for saving as well as for the
    // comparison with the last saved state. Items of value 0, the library name among them, are not
    // categories.
    LibraryProject project;
    project.libraryName = RtTreeItemText(tree_, 0);
    const int count = RtTreeItemCount(tree_);
    for (int i = 0; i < count; ++i) {
        if (RtTreeItemValue(tree_, i) > 0) {
            project.categories.push_back(RtTreeItemText(tree_, i));
        }
    }
    project.commands = gToolCommands;
    return project;
}

void LibraryToolWindow::MarkUnmodified() {
    // Keeps the whole project as text instead of a flag set by each edit. A change taken back by
    // hand, such as a category added and deleted again, therefore does not count as modified.
    savedPlainText_ = ProjectPlainText(CurrentProject());
}

bool LibraryToolWindow::IsModified() const {
    return ProjectPlainText(CurrentProject()) != savedPlainText_;
}

// True only when the file is written. closeEvent relies on this: after a cancelled dialog, an
// empty result or a failed write the window must not close. The path and the snapshot are updated
// only after the write, so a failed save leaves the project modified.
bool LibraryToolWindow::SaveThroughDialog() {
    if (!AskSaveFileName("zva", GBK("ZAV库文件（*.zva）|*.zva"))) {
        return false;
    }
    const Bytes bytes = SaveProjectText(CurrentProject());
    if (bytes.empty() || !RtWriteFile(fileDialog_.FileName, bytes)) {
        return false;
    }
    lastProjectFile_ = fileDialog_.FileName;
    MarkUnmodified();
    return true;
}

void LibraryToolWindow::OnSaveButton() {
    SaveThroughDialog();
}

void LibraryToolWindow::OnOpenButton() {
    fileDialog_.FileName = ProposedFileName("zva");
    fileDialog_.Kind = 0;
    fileDialog_.Title = GBK("打开库文件");
    fileDialog_.InitialFolder = RtSpecialFolder(3);
    fileDialog_.Filter = GBK("ZAV库文件（*.zva）|*.zva");
    if (!RtShowFileDialog(fileDialog_, this) || fileDialog_.FileName.empty()) {
        return;
    }
    OpenProjectFile(fileDialog_.FileName);
}

void LibraryToolWindow::OnTreeFileDropped(const Text& path) {
    OpenProjectFile(path);
}

// Shared by the open button and by files dropped on the tree. The path is remembered only if the
// project loads; otherwise one message gives the reason.
bool LibraryToolWindow::OpenProjectFile(const Text& path) {
    // A file too large to be a project is refused before it is read.
    RtReadFailure failure = RtReadFailure::None;
    const Bytes bytes = RtReadFile(path, kMaxProjectFileBytes, failure);
    // The content is tried first, and the read failure is looked at only once it has been refused,
    // to choose the message.
    if (OpenProjectBytes(bytes)) {
        lastProjectFile_ = path;
        return true;
    }
    Text reason;
    switch (failure) {
        case RtReadFailure::Missing:
            reason = GBK("文件不存在。");
            break;
        case RtReadFailure::NotAFile:
            reason = GBK("这不是一个文件（是文件夹、管道或设备）。");
            break;
        case RtReadFailure::TooLarge:
            // The shift turns bytes into whole megabytes: 3145728 >> 20 is 3.
            reason = GBK("文件太大，不会是库项目文件（最大 ") + RtToText(int(kMaxProjectFileBytes >> 20)) +
                     " MB" + GBK("）。");
            break;
        case RtReadFailure::Unreadable:
            reason = GBK("没有读取权限，或读取时出错。");
            break;
        case RtReadFailure::None:
            // Reading went well, so the content itself was refused, either as empty or as no
            // project.
            reason = bytes.empty()
                         ? GBK("文件是空的。")
                         : GBK("这不是本工具保存的库项目文件（*.zva），或是用别的密钥保存的，或已损坏。");
            break;
    }
    RtMessageBox(GBK("不能打开“") + path + GBK("”：") + reason, 48, GBK("ZAV中文编程支持库开发工具"), this);
    return false;
}

// The bytes are parsed completely before anything is cleared, so a refused file leaves the tree,
// the commands and the list box as they were.
bool LibraryToolWindow::OpenProjectBytes(const Bytes& bytes) {
    const std::optional<LibraryProject> p = LoadProjectText(bytes);
    if (!p) {
        return false;
    }
    RtTreeClear(tree_);
    // Returns the root's index, under which the categories are then added. Names are taken over
    // without a check; packing tests them later.
    const int r = RtTreeAddItem(tree_, kRtTreeTopLevel, p->libraryName, 0);
    for (const Text& category : p->categories) {
        RtTreeAddItem(tree_, r, category, 1);
    }
    gToolCommands.clear();
    RtListBoxClear(listBox_);
    for (const CommandEntry& entry : p->commands) {
        RtListBoxAddItem(listBox_, entry.name);
        gToolCommands.push_back(entry);
    }
    RtTreeExpand(tree_, 0);
    // Needs the finished tree, as it reads the categories from there. MarkUnmodified comes last,
    // so that its snapshot is the project just loaded.
    RefreshCategoryBox();
    MarkUnmodified();
    return true;
}
