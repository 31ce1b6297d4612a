// The library tool's window driven as a user drives it: right clicks open the
// menus, the dialog hook answers menus, input boxes, file dialogs and the
// question on closing, buttons are clicked, files are dropped.
#include "GbkLiteral.h"
#include "LibraryKeys.h"
#include "LibraryToolWindow.h"
#include "PackedLibrary.h"
#include "ProjectFile.h"
#include "RtCodeSet.h"
#include "RtControls.h"
#include "RtCrypt.h"
#include "RtDialogs.h"
#include "RtFiles.h"
#include "ToolCommands.h"

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs a real LibraryToolWindow through mouse clicks, button clicks and drops, then compares its
// controls, the global gToolCommands, the files written and the log of dialogs. A dialog's answer
// has to be set before the action that opens it, because the hook replies while the action is
// still running. Fixture helpers pair the two steps, and the log is cleared wherever a test counts
// records. Qt takes Unicode and the Rt functions take GBK text, so U() serves the Qt side and
// GBK() the Rt side. Each test has its own window and its own temporary folder.
QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Builds a shown window per test and offers helpers in the user's terms. Tree rows and list lines
// are counted from 0, and tree row 0 is the library item as long as it exists, so the first
// category is row 1.
class ToolWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Answers and records are kept outside the window, so whatever an earlier test left has to
        // go before the hook is used again.
        RtTestClearDialogs();
        RtTestEnableDialogHook(true);
        char pattern[] = "/tmp/zav_tool_XXXXXX";
        // mkdtemp writes the name it chose back into its argument, which is why the pattern is a
        // writable array and not a literal.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        w_ = std::make_unique<LibraryToolWindow>();
        tree_ = Find<QTreeWidget>("树型框1");
        list_ = Find<QListWidget>("列表框1");
        combo_ = Find<QComboBox>("组合框1");
        name_ = Find<QLineEdit>("编辑框_命令名");
        format_ = Find<QLineEdit>("编辑框_命令内容");
        english_ = Find<QLineEdit>("编辑框_命令英文");
        comment_ = Find<QPlainTextEdit>("编辑框_命令注释");
        description_ = Find<QPlainTextEdit>("编辑框_版权");
        w_->show();
        // The right clicks are sent to windowHandle() and use the layout of the views, so the
        // window must really be on the screen before a test starts.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w_.get()));
    }
    void TearDown() override {
        // The window goes first, while the hook is still on, so a dialog raised during its
        // destruction would not wait for a person.
        w_.reset();
        RtTestClearDialogs();
        RtTestEnableDialogHook(false);
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }

    // Looks through all descendants, so controls inside the group box are found too. A missing
    // name or a wrong type is recorded as a failure and gives null; ASSERT cannot be used in a
    // function that returns a value.
    template <typename T>
    T* Find(const char* name) {
        T* w = w_->findChild<T*>(U(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // A real right click at a point of a view's viewport, sent to the window
    // as the platform sends it.
    void RightClickAt(QAbstractScrollArea* view, QPoint pos) {
        QWidget* viewport = view->viewport();
        // A point outside the viewport would land on another widget and make a test that expects
        // no menu pass for the wrong reason.
        ASSERT_TRUE(viewport->rect().contains(pos));
        QTest::mouseClick(w_->windowHandle(), Qt::RightButton, Qt::NoModifier,
                          viewport->mapTo(w_.get(), pos));
    }
    // Walks the tree from top to bottom with children after their parent: with a library holding
    // c1 and c2, row 2 is c2. Past the last row the iterator is empty and null comes back.
    QTreeWidgetItem* TreeRow(int item) {
        QTreeWidgetItemIterator it(tree_);
        for (int i = 0; i < item && *it; ++i) {
            ++it;
        }
        return *it;
    }
    void RightClickTreeItem(int item) {
        QTreeWidgetItem* row = TreeRow(item);
        ASSERT_NE(row, nullptr);
        // Scroll before asking for the rectangle: visualItemRect gives the place in the viewport
        // as it stands now, which scrolling changes.
        tree_->scrollToItem(row);
        RightClickAt(tree_, tree_->visualItemRect(row).center());
    }
    void RightClickListLine(int line) {
        ASSERT_NE(list_->item(line), nullptr);
        list_->scrollToItem(list_->item(line));
        RightClickAt(list_, list_->visualItemRect(list_->item(line)).center());
    }
    // Below the last item of a view that holds only a few.
    void RightClickBelowTheItems(QAbstractScrollArea* view) {
        RightClickAt(view, QPoint(5, view->viewport()->height() - 3));
    }
    // click() presses the button without moving the focus, unlike a mouse press. The test of the
    // focused call format box depends on that difference.
    void Click(const char* button) { Find<QPushButton>(button)->click(); }

    // 分类管理 > caption on a tree item, the menu answered through the hook.
    void CategoryMenu(int item, const Text& caption) {
        RtTestAnswerPopupMenu(caption);
        RightClickTreeItem(item);
    }
    // Sets two answers ahead of one right click, since the input box opens from within the menu's
    // handler. The menu needs a row to open on, so this works only while row onItem exists.
    void AddCategory(const Text& name, int onItem = 0) {
        RtTestAnswerInputBox(true, name);
        CategoryMenu(onItem, GBK("添加分类"));
    }
    void SelectTreeItem(int item) { tree_->setCurrentItem(TreeRow(item)); }
    // The category is not a parameter: the command gets the one selected in the combo box at the
    // moment of the click, or an empty one when nothing is selected. Tests therefore set the combo
    // box first.
    void EnterCommand(const Text& name, const Text& format, const Text& english, const Text& comment) {
        RtEditSetContent(name_, name);
        RtEditSetContent(format_, format);
        RtEditSetContent(english_, english);
        RtEditSetContent(comment_, comment);
        Click("按钮_添加命令");
    }
    // The line only says where to click. Reading and deleting look the command up by the name on
    // that line, which matters once a name occurs twice.
    void CommandMenu(int line, const Text& caption) {
        RtTestAnswerPopupMenu(caption);
        RightClickListLine(line);
    }
    // Copies the records of one kind in the order they were logged, so the result stays usable
    // after the log is cleared. The log grows until then, so counts include earlier steps of the
    // same test.
    std::vector<RtDialogRecord> Logged(RtDialogKind kind) {
        std::vector<RtDialogRecord> out;
        for (const RtDialogRecord& r : RtTestDialogLog()) {
            if (r.kind == kind) {
                out.push_back(r);
            }
        }
        return out;
    }
    // A real drop of local files on the tree's viewport.
    void DropOnTree(const QList<QUrl>& urls) {
        // Lives on the stack while both events point to it; that works because sendEvent returns
        // only after the event is handled.
        QMimeData mime;
        mime.setUrls(urls);
        QWidget* viewport = tree_->viewport();
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        // In a real drag a widget gets the drop only after accepting the enter event, so a refusal
        // here ends the helper before the drop is sent.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
    }
    void DropOnTree(const Text& gbkPath) {
        // The path is GBK like the other Rt paths, while a URL needs Unicode, hence the way
        // through UTF-8.
        DropOnTree({QUrl::fromLocalFile(QString::fromStdString(RtGbkToUtf8Text(gbkPath)))});
    }
    // Gives the rows as a flat list, so a category's depth does not show; tests that care ask
    // RtTreeParent or the item value.
    TextArray TreeTexts() {
        TextArray out;
        for (int i = 0; i < RtTreeItemCount(w_->Tree()); ++i) {
            out.push_back(RtTreeItemText(w_->Tree(), i));
        }
        return out;
    }
    TextArray ComboTexts() {
        TextArray out;
        for (int i = 0; i < RtComboCount(combo_); ++i) {
            out.push_back(RtComboItemText(combo_, i));
        }
        return out;
    }
    TextArray ListTexts() {
        TextArray out;
        for (int i = 0; i < RtListBoxCount(list_); ++i) {
            out.push_back(RtListBoxItemText(list_, i));
        }
        return out;
    }
    // Answers the file dialog first, then clicks the save button. Packing has no helper and uses
    // 按钮2 directly.
    void Save(const Text& path) {
        RtTestAnswerFileDialog(true, path);
        Click("按钮1");
    }
    void Open(const Text& path) {
        RtTestAnswerFileDialog(true, path);
        Click("按钮3");
    }

    std::string dir_;
    std::unique_ptr<LibraryToolWindow> w_;
    // These point to children that the window owns, so they are valid from SetUp until TearDown
    // resets w_.
    QTreeWidget* tree_ = nullptr;
    QListWidget* list_ = nullptr;
    QComboBox* combo_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* format_ = nullptr;
    QLineEdit* english_ = nullptr;
    QPlainTextEdit* comment_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
};

TEST_F(ToolWindowTest, EveryControlIsAtItsPlaceWithItsCaption) {
    EXPECT_EQ(w_->objectName(), U("窗口_库开发"));
    EXPECT_EQ(w_->windowTitle(), U("ZAV中文编程支持库开发工具"));
    // The outer frame is the design's (the offscreen platform's frame is 2 pixels wide).
    EXPECT_EQ(w_->frameGeometry(), QRect(50, 50, 1000, 504));
    // Places are relative to the parent, as geometry() reports them: 标签3 at 17,40 in a group box
    // at 232,2 stands at 249,42 in the window. Names and captions are UTF-8. A height of -1 means
    // that the height depends on the text and gets only a lower bound.
    struct Row {
        const char* name;
        QRect rect;
        const char* caption;  // nullptr: no caption
        const char* parent;
    };
    const Row rows[] = {
        {"树型框1", {0, 0, 224, 176}, nullptr, "窗口_库开发"},
        {"列表框1", {0, 184, 224, 200}, nullptr, "窗口_库开发"},
        {"分组框1", {232, 2, 752, 320}, "添加命令：", "窗口_库开发"},
        {"标签3", {17, 40, 56, 24}, "命令分类：", "分组框1"},
        {"组合框1", {81, 45, 439, 20}, nullptr, "分组框1"},
        {"按钮_添加命令", {616, 34, 112, 32}, "确认添加", "分组框1"},
        {"标签7", {17, 95, 56, 24}, "命令内容：", "分组框1"},
        {"编辑框_命令名", {81, 94, 663, 24}, nullptr, "分组框1"},
        {"标签4", {16, 127, 56, 24}, "命令内容：", "分组框1"},
        {"编辑框_命令内容", {81, 126, 663, 24}, nullptr, "分组框1"},
        {"标签5", {16, 159, 56, 24}, "命令英文：", "分组框1"},
        {"编辑框_命令英文", {81, 158, 663, 24}, nullptr, "分组框1"},
        {"标签6", {16, 191, 56, 24}, "命令注释：", "分组框1"},
        {"编辑框_命令注释", {81, 190, 663, 115}, nullptr, "分组框1"},
        {"标签8", {231, 333, 96, 24}, "支持库说明/版权：", "窗口_库开发"},
        {"按钮4", {8, 392, 80, 24}, "全部删除命令", "窗口_库开发"},
        {"按钮5", {128, 392, 80, 24}, "删除库构架", "窗口_库开发"},
        // As high as its two lines need (at least the design's 24).
        {"标签1",
         {24, 429, 616, -1},
         "注意： 请勿删除 调用格式： 和英文名称：\u3000空格也不行\u3000删除了不能自动识别替换了\u3000"
         "命令内容一失去焦点自动会帮你生成注释",
         "窗口_库开发"},
        {"按钮3", {688, 424, 80, 32}, "打开库文件", "窗口_库开发"},
        {"按钮1", {784, 424, 80, 32}, "保存库文件", "窗口_库开发"},
        {"按钮2", {888, 424, 80, 32}, "打包库文件", "窗口_库开发"},
    };
    for (const Row& r : rows) {
        QWidget* c = Find<QWidget>(r.name);
        ASSERT_NE(c, nullptr);
        // The wrapped label's height follows from the font, so position and width are checked
        // exactly and the height against what its text needs at that width. The 24 is the lower
        // limit even when heightForWidth gives less.
        if (r.rect.height() < 0) {
            EXPECT_EQ(c->geometry().topLeft(), r.rect.topLeft()) << r.name;
            EXPECT_EQ(c->width(), r.rect.width()) << r.name;
            EXPECT_GE(c->height(), std::max(24, c->heightForWidth(c->width()))) << r.name;
        } else {
            EXPECT_EQ(c->geometry(), r.rect) << r.name;
        }
        EXPECT_EQ(c->parentWidget()->objectName(), U(r.parent)) << r.name;
        if (r.caption) {
            EXPECT_EQ(RtCaption(c), RtUtf8ToGbkText(r.caption)) << r.name;
        }
    }
    EXPECT_EQ(Find<QLabel>("标签1")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    // pixelSize() is -1 for a font set in points, so this also checks that the size was given in
    // pixels.
    EXPECT_EQ(list_->font().pixelSize(), 13);
    EXPECT_EQ(list_->font().weight(), QFont::Normal);
    EXPECT_EQ(RtEditContent(name_), GBK("函数名"));
    EXPECT_EQ(RtEditContent(format_), GBK("函数名(参数一 为 文本型 , 参数二 为文本型) 为 [文本型]"));
    EXPECT_EQ(RtEditContent(english_), "if");
    // The two bracketed placeholders are what the focus handlers later replace with the call
    // format and the English name.
    EXPECT_EQ(RtEditContent(comment_),
              GBK("调用格式： 【命令内容的内容】\r\n\r\n英文名称： 【命令英文的内容】\r\n\r\n解释：\r\n"));
}

TEST_F(ToolWindowTest, StartsWithTheLibraryItemAndNothingElse) {
    EXPECT_EQ(TreeTexts(), (TextArray{GBK("支持库名称")}));
    // The item value tells the kinds of row apart: 0 for the library item, 1 for a category.
    EXPECT_EQ(RtTreeItemValue(w_->Tree(), 0), 0);
    EXPECT_TRUE(tree_->topLevelItem(0)->isExpanded());
    EXPECT_EQ(RtComboCount(combo_), 0);
    EXPECT_EQ(RtComboSelection(combo_), -1);
    EXPECT_TRUE(gToolCommands.empty());
    // The example texts that the boxes start with do not count as changes, otherwise closing an
    // untouched window would ask to save.
    EXPECT_FALSE(w_->IsModified());
}

TEST_F(ToolWindowTest, MenusHoldTheirItemsInOrder) {
    auto captions = [](QMenu* m) {
        QStringList out;
        for (QAction* a : m->actions()) {
            // A separator has no text of its own to compare, so a dash stands for it and its place
            // in the order is checked too.
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        }
        return out;
    };
    EXPECT_EQ(captions(w_->CategoryMenu()),
              (QStringList{U("添加分类"), "-", U("删除分类"), "-", U("设置库名")}));
    EXPECT_EQ(captions(w_->CommandMenu()), (QStringList{U("读取命令"), "-", U("删除命令")}));
}

TEST_F(ToolWindowTest, RightClickOverNoItemOpensNoMenu) {
    RightClickBelowTheItems(tree_);
    RightClickBelowTheItems(list_);
    EXPECT_TRUE(RtTestDialogLog().empty());
    // Nor does it act on a selection elsewhere.
    EnterCommand("n", "n()", "e", "c");
    SelectTreeItem(0);
    // Both views now have a selection, so a menu that went by the selection instead of the mouse
    // position would open below.
    RtListBoxSetSelection(list_, 0);
    RightClickBelowTheItems(tree_);
    RightClickBelowTheItems(list_);
    EXPECT_TRUE(RtTestDialogLog().empty());
    // Clicking empty space also leaves the old selection as it was.
    EXPECT_EQ(RtTreeSelection(w_->Tree()), 0);
}

TEST_F(ToolWindowTest, TheFirstRightClickOnAFreshTreeOrListOpensTheMenu) {
    // Shown, the tree takes the focus and with it a current item: start from none.
    RtTreeSetSelection(w_->Tree(), -1);
    RightClickTreeItem(0);
    ASSERT_EQ(Logged(RtDialogKind::PopupMenu).size(), 1u);
    EXPECT_EQ(RtTestDialogLog().back().title, GBK("分类管理"));
    // The log joins the captions with line breaks and leaves the separators out, so three lines
    // stand for the menu's five entries.
    EXPECT_EQ(RtTestDialogLog().back().text,
              GBK("添加分类") + "\n" + GBK("删除分类") + "\n" + GBK("设置库名"));
    // The right click itself selected the row; before it there was no selection.
    EXPECT_EQ(RtTreeSelection(w_->Tree()), 0);

    // A list filled by opening a file has no selection either.
    LibraryProject p{
        "lib", {"c"}, {CommandEntry{"a", "a()", "ea", "ca", "c"}, CommandEntry{"b", "b()", "eb", "cb", "c"}}};
    ASSERT_TRUE(RtWriteFile(dir_ + "/p.zva", SaveProjectText(p)));
    Open(dir_ + "/p.zva");
    ASSERT_EQ(RtListBoxSelection(list_), -1);
    CommandMenu(1, GBK("读取命令"));
    EXPECT_EQ(RtTestDialogLog().back().title, GBK("命令管理"));
    EXPECT_EQ(RtListBoxSelection(list_), 1);
    EXPECT_EQ(RtEditContent(format_), "b()");
}

TEST_F(ToolWindowTest, MenusActOnTheItemUnderTheMouseNotTheOldSelection) {
    AddCategory("c1");
    AddCategory("c2");
    SelectTreeItem(0);  // the library item is selected
    // Row 2 is c2 while row 0 is selected. Going by the old selection would ask about deleting the
    // whole library instead.
    CategoryMenu(2, GBK("删除分类"));
    EXPECT_EQ(TreeTexts(), (TextArray{GBK("支持库名称"), "c1"}));
    EXPECT_EQ(ComboTexts(), (TextArray{"c1"}));
    SelectTreeItem(0);
    RtTestAnswerInputBox(true, "c9");
    // With the same caption, row 1 renames a category and row 0 the library. The library's name
    // staying put shows that the clicked row decided.
    CategoryMenu(1, GBK("设置库名"));
    EXPECT_EQ(TreeTexts(), (TextArray{GBK("支持库名称"), "c9"}));

    EnterCommand("a", "a()", "e", "m");
    EnterCommand("b", "b()", "e", "m");
    EnterCommand("c", "c()", "e", "m");
    RtListBoxSetSelection(list_, 0);
    CommandMenu(2, GBK("删除命令"));
    EXPECT_EQ(ListTexts(), (TextArray{"a", "b"}));
    // The list and gToolCommands are kept apart, so both are checked after a deletion.
    ASSERT_EQ(gToolCommands.size(), 2u);
    EXPECT_EQ(gToolCommands[1].name, "b");
    RtListBoxSetSelection(list_, 0);
    CommandMenu(1, GBK("读取命令"));
    EXPECT_EQ(RtEditContent(format_), "b()");
}

TEST_F(ToolWindowTest, AddsCategoriesUnderTheLibraryWhateverIsSelected) {
    AddCategory(GBK("文本"));
    AddCategory(GBK("文本"), 1);  // on a category: the new one still goes under the library
    EXPECT_EQ(TreeTexts(), (TextArray{GBK("支持库名称"), GBK("文本"), GBK("文本")}));
    for (int i = 1; i <= 2; ++i) {
        // Both categories hang under row 0, though the second was added by a click on the first.
        EXPECT_EQ(RtTreeParent(w_->Tree(), i), 0);
        EXPECT_EQ(RtTreeItemValue(w_->Tree(), i), 1);
    }
    // Two categories may share a name; they stay two rows and two combo box entries.
    EXPECT_EQ(ComboTexts(), (TextArray{GBK("文本"), GBK("文本")}));
    // After both additions the combo box stands on its first entry, not on the category added
    // last.
    EXPECT_EQ(RtComboSelection(combo_), 0);
    const RtDialogRecord input = RtTestDialogLog().back();
    EXPECT_EQ(input.kind, RtDialogKind::InputBox);
    EXPECT_EQ(input.text, GBK("请输入命令分类名"));
    EXPECT_EQ(input.title, GBK("请输入"));
    EXPECT_EQ(input.initialText, "");
    // An empty name is refused with a word: the library file cannot hold it.
    RtTestClearDialogs();
    AddCategory("");
    const std::vector<RtDialogRecord> boxes = Logged(RtDialogKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, GBK("分类名不能为空。"));
    EXPECT_EQ(RtTreeItemCount(w_->Tree()), 3);
    // A cancelled input box adds nothing.
    RtTestAnswerInputBox(false);
    CategoryMenu(0, GBK("添加分类"));
    EXPECT_EQ(RtTreeItemCount(w_->Tree()), 3);
}

TEST_F(ToolWindowTest, AddsCommandsOnlyWhenAllFourBoxesHoldText) {
    // No category yet: the command's category is empty.
    EnterCommand("a", "a()", "ea", "ca");
    AddCategory("c1");
    AddCategory("c2");
    RtComboSetSelection(combo_, 1);
    EnterCommand("b", "b()", "eb", "cb");
    // The empty name and the empty comment are each tried with the other three boxes filled, so of
    // the four attempts two entries remain.
    EnterCommand("", "x()", "ex", "cx");
    EnterCommand("y", "y()", "ey", "");
    ASSERT_EQ(gToolCommands.size(), 2u);
    // The combo box was still empty when "a" was entered, and the categories added afterwards did
    // not change its entry.
    EXPECT_EQ(gToolCommands[0], (CommandEntry{"a", "a()", "ea", "ca", ""}));
    EXPECT_EQ(gToolCommands[1], (CommandEntry{"b", "b()", "eb", "cb", "c2"}));
    EXPECT_EQ(ListTexts(), (TextArray{"a", "b"}));
}

TEST_F(ToolWindowTest, ReadsTheFirstCommandOfANameWhoseCategoryIsListed) {
    AddCategory("c1");
    AddCategory("c2");
    // With no selection the first "n" gets an empty category, which the combo box does not list.
    RtComboSetSelection(combo_, -1);
    EnterCommand("n", "first()", "e1", "m1");  // no category
    RtComboSetSelection(combo_, 1);
    EnterCommand("n", "second()", "e2", "m2");  // c2
    RtComboSetSelection(combo_, 0);
    EnterCommand("n", "third()", "e3", "m3");  // c1
    RtComboSetSelection(combo_, 0);
    CommandMenu(0, GBK("读取命令"));
    EXPECT_EQ(RtEditContent(format_), "second()");
    EXPECT_EQ(RtComboSelection(combo_), 1);

    // When no entry of the name has a listed category, the last one shows and
    // the category box keeps its selection.
    EnterCommand("m", "m1()", "e", "x");  // c1 selected
    RtComboSetSelection(combo_, 1);
    EnterCommand("m", "m2()", "e", "x");
    // Entries 0 to 2 are the three "n", so 3 and 4 are the two "m". Writing to the global directly
    // gives both a category that the combo box does not have.
    gToolCommands[3].category = "gone";
    gToolCommands[4].category = "gone";
    RtComboSetSelection(combo_, 0);
    CommandMenu(3, GBK("读取命令"));
    EXPECT_EQ(RtEditContent(format_), "m2()");
    EXPECT_EQ(RtComboSelection(combo_), 0);
}

TEST_F(ToolWindowTest, DeletesTheFirstEntryOfTheNameAndTheSelectedLine) {
    EnterCommand("n", "1()", "e", "c");
    EnterCommand("x", "x()", "e", "c");
    EnterCommand("n", "2()", "e", "c");
    // The clicked line came from 2(), but the first entry named "n" is 1() and that one goes. The
    // list loses the clicked line, so afterwards the entries read x, n while the lines read n, x.
    CommandMenu(2, GBK("删除命令"));
    ASSERT_EQ(gToolCommands.size(), 2u);
    EXPECT_EQ(gToolCommands[0].callFormat, "x()");
    EXPECT_EQ(gToolCommands[1].callFormat, "2()");
    EXPECT_EQ(ListTexts(), (TextArray{"n", "x"}));
    // No line stays selected after a deletion.
    EXPECT_EQ(RtListBoxSelection(list_), -1);
}

TEST_F(ToolWindowTest, DeleteAllEmptiesTheListButKeepsTheBoxes) {
    EnterCommand("n", "n()", "e", "c");
    // Reading the command first puts known text into the boxes, so that keeping them can be told
    // from their starting text.
    CommandMenu(0, GBK("读取命令"));
    Click("按钮4");
    EXPECT_TRUE(gToolCommands.empty());
    EXPECT_EQ(RtListBoxCount(list_), 0);
    EXPECT_EQ(RtEditContent(name_), "n");
    EXPECT_EQ(RtEditContent(format_), "n()");
}

TEST_F(ToolWindowTest, RenamingACategoryTakesItsCommandsIntoThePackedLibrary) {
    AddCategory("old");
    AddCategory("other");
    RtComboSetSelection(combo_, 0);
    EnterCommand("n", "n()", "e", "c");
    RtComboSetSelection(combo_, 1);
    EnterCommand("m", "m()", "e", "c");
    // This answer is for the input box of the rename; CategoryMenu adds the one for the menu. Row
    // 1 is "old".
    RtTestAnswerInputBox(true, "new");
    CategoryMenu(1, GBK("设置库名"));
    EXPECT_EQ(RtTestDialogLog().back().text, GBK("请输入库名"));
    EXPECT_EQ(TreeTexts(), (TextArray{GBK("支持库名称"), "new", "other"}));
    EXPECT_EQ(ComboTexts(), (TextArray{"new", "other"}));
    // Commands refer to their category by name alone, so a rename has to rewrite that name in each
    // of its commands. A command left at "old" would be missing from the packed file, as one of no
    // listed category is.
    EXPECT_EQ(gToolCommands[0].category, "new");
    EXPECT_EQ(gToolCommands[1].category, "other");

    // The packed library holds the command under its renamed category.
    const Text path = dir_ + "/lib.zvl";
    RtTestAnswerFileDialog(true, path);
    Click("按钮2");
    const Bytes plain = RtCryptDecrypt(RtReadFile(path), LibraryKey(), 1);
    // Laying out the expected names and comparing whole contents shows that the window passed on
    // its tree, its description and its commands. The description is empty because nothing was
    // entered for it.
    EXPECT_EQ(plain, LayOutLibrary(GBK("支持库名称"), "", {"new", "other"}, gToolCommands));
    const Text doc(plain.begin(), plain.end());
    EXPECT_NE(doc.find("<new>"), Text::npos);
    // The command's tag stands two tabs deep, and its English name "e" follows directly.
    EXPECT_NE(doc.find("\r\n\t\t<n>e"), Text::npos);

    // Naming the library item moves no command.
    RtTestAnswerInputBox(true, GBK("核心库"));
    CategoryMenu(0, GBK("设置库名"));
    EXPECT_EQ(RtTreeItemText(w_->Tree(), 0), GBK("核心库"));
    EXPECT_EQ(gToolCommands[0].category, "new");
}

TEST_F(ToolWindowTest, RenamingOneOfTwoCategoriesOfANameLeavesTheCommandsWithTheOther) {
    AddCategory("same");
    AddCategory("same");
    RtComboSetSelection(combo_, 0);
    EnterCommand("n", "n()", "e", "c");
    RtTestAnswerInputBox(true, "renamed");
    // Row 2 is the second "same". The command holds just the text "same", which row 1 still
    // carries, so it stays valid without being rewritten.
    CategoryMenu(2, GBK("设置库名"));
    EXPECT_EQ(TreeTexts(), (TextArray{GBK("支持库名称"), "same", "renamed"}));
    EXPECT_EQ(gToolCommands[0].category, "same");
}

TEST_F(ToolWindowTest, DeletingTheLibraryItemOrACategoryWithCommandsAsksFirst) {
    AddCategory("empty");
    AddCategory("full");
    AddCategory("twice");
    AddCategory("twice");
    // Combo box entries have no library row in front, so entry 1 is "full" and entry 2 the first
    // "twice"; as tree rows they are 2 and 3.
    RtComboSetSelection(combo_, 1);
    EnterCommand("a", "a()", "e", "m");
    EnterCommand("b", "b()", "e", "m");
    RtComboSetSelection(combo_, 2);
    EnterCommand("t", "t()", "e", "m");

    // A category without commands, or one whose commands another category of
    // its name still holds, goes without a question.
    CategoryMenu(1, GBK("删除分类"));
    // With "empty" gone the rows are library, full, twice, twice, so row 3 is the second "twice".
    // Its command "t" still has the first one to belong to.
    CategoryMenu(3, GBK("删除分类"));
    EXPECT_TRUE(Logged(RtDialogKind::MessageBox).empty());
    EXPECT_EQ(TreeTexts(), (TextArray{GBK("支持库名称"), "full", "twice"}));

    // A category with commands: No keeps it.
    RtTestAnswerMessageBox(kRtIdNo);
    CategoryMenu(1, GBK("删除分类"));
    // This is the first message of the test, which confirms again that the two deletions above
    // asked nothing.
    ASSERT_EQ(Logged(RtDialogKind::MessageBox).size(), 1u);
    const RtDialogRecord q = Logged(RtDialogKind::MessageBox).back();
    EXPECT_EQ(q.flags, 4 + 32);
    EXPECT_EQ(q.title, GBK("ZAV中文编程支持库开发工具"));
    // The question names the category and counts its commands: "a" and "b" make 2.
    EXPECT_NE(q.text.find(GBK("分类“full”中有 2 个命令")), Text::npos);
    EXPECT_EQ(TreeTexts(), (TextArray{GBK("支持库名称"), "full", "twice"}));
    // Yes deletes it; the commands stay in the list.
    RtTestAnswerMessageBox(kRtIdYes);
    CategoryMenu(1, GBK("删除分类"));
    EXPECT_EQ(TreeTexts(), (TextArray{GBK("支持库名称"), "twice"}));
    // All three entries are left: "a" and "b" still name "full", which the tree no longer has, and
    // "t" names "twice".
    EXPECT_EQ(gToolCommands.size(), 3u);

    // The library item asks every time.
    RtTestAnswerMessageBox(kRtIdNo);
    CategoryMenu(0, GBK("删除分类"));
    EXPECT_EQ(TreeTexts(), (TextArray{GBK("支持库名称"), "twice"}));
    // The question about the library item has its own wording, which speaks of the whole structure
    // and not of one category.
    EXPECT_NE(Logged(RtDialogKind::MessageBox).back().text.find(GBK("整个库构架")), Text::npos);
    RtTestAnswerMessageBox(kRtIdYes);
    CategoryMenu(0, GBK("删除分类"));
    EXPECT_EQ(RtTreeItemCount(w_->Tree()), 0);
}

TEST_F(ToolWindowTest, DeletingTheLibraryItemEmptiesTheTreeAndTheClearButtonRestoresIt) {
    AddCategory("c");
    // "c" has no commands, so no message box has to be answered here.
    CategoryMenu(1, GBK("删除分类"));
    EXPECT_EQ(TreeTexts(), (TextArray{GBK("支持库名称")}));
    EXPECT_EQ(RtComboCount(combo_), 0);
    RtTestAnswerMessageBox(kRtIdYes);
    CategoryMenu(0, GBK("删除分类"));
    EXPECT_EQ(RtTreeItemCount(w_->Tree()), 0);
    // No item left to click, so the menu does not open; a category added now
    // (as the handler runs it) becomes a top-level item with value 1.
    RightClickBelowTheItems(tree_);
    // The three menus are those of adding "c", deleting "c" and deleting the library item; the
    // click on the empty tree added none.
    EXPECT_EQ(Logged(RtDialogKind::PopupMenu).size(), 3u);
    RtTestAnswerInputBox(true, "top");
    w_->AddCategory();
    EXPECT_EQ(TreeTexts(), (TextArray{"top"}));
    EXPECT_EQ(RtTreeItemValue(w_->Tree(), 0), 1);
    EXPECT_EQ(ComboTexts(), (TextArray{"top"}));
    // This button rebuilds the tree as it is in a new window, with just the library item under its
    // first name, so "top" is gone too.
    Click("按钮5");
    EXPECT_EQ(TreeTexts(), (TextArray{GBK("支持库名称")}));
    EXPECT_EQ(ComboTexts(), (TextArray{"top"}));  // kept until the next refresh
}

TEST_F(ToolWindowTest, LeavingTheBoxesRunsTheCommentTemplate) {
    RtEditSetContent(name_, GBK("取文本"));
    // Calling the handler directly keeps this test independent of real focus changes. Leaving the
    // name box replaces what stands before the bracket in the call format: 函数名(…) becomes 取文本(…).
    // The comment is not touched yet.
    w_->OnNameBoxLostFocus();
    EXPECT_EQ(RtEditContent(format_), GBK("取文本(参数一 为 文本型 , 参数二 为文本型) 为 [文本型]"));
    EXPECT_EQ(RtEditContent(comment_),
              GBK("调用格式： 【命令内容的内容】\r\n\r\n英文名称： 【命令英文的内容】\r\n\r\n解释：\r\n"));
    // Each of these two handlers fills its own line of the comment: the first puts in the call
    // format, the second the English name, which is still the starting "if".
    w_->OnCallFormatBoxLostFocus();
    w_->OnEnglishNameBoxLostFocus();
    EXPECT_EQ(RtEditContent(comment_), GBK("调用格式： 取文本(参数一 为 文本型 , 参数二 为文本型) 为 "
                                           "[文本型]\r\n\r\n英文名称： if\r\n\r\n解释：\r\n"));
}

TEST_F(ToolWindowTest, AddingWhileTheCallFormatBoxHasTheFocusUpdatesTheCommentFirst) {
    w_->show();
    // focusWidget() is null unless the window is active, and activation arrives as an event, so
    // the event loop has to run before the focus is set and checked.
    w_->activateWindow();
    QApplication::processEvents();
    format_->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), format_);
    // Full-width brackets on purpose: leaving the box turns 新（甲） into 新(甲), so the stored command
    // shows whether that handling ran before it was added.
    RtEditSetContent(format_, GBK("新（甲）"));
    // A mouse press moves the focus to the button before the click.
    auto* button = Find<QPushButton>("按钮_添加命令");
    const QPointF pos(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, pos, button->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, button->mapToGlobal(pos), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    // Goes through QApplication and not to the button itself, because moving the focus on a press
    // is part of how QApplication delivers a mouse event. Both events are handled before the
    // checks that follow.
    QApplication::sendEvent(button, &press);
    QApplication::sendEvent(button, &release);
    ASSERT_EQ(gToolCommands.size(), 1u);
    EXPECT_EQ(gToolCommands[0].callFormat, GBK("新(甲)"));
    const Text& stored = gToolCommands[0].comment;
    // Looks at the first line of the comment, up to its first line break: it must hold the
    // normalised call format and not the placeholder.
    EXPECT_EQ(stored.substr(0, stored.find("\r\n")), GBK("调用格式： 新(甲)"));

    // A click that leaves the focus where it is (keyboard, accelerator) runs
    // the handling of the focused box first as well.
    english_->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), english_);
    RtEditSetContent(english_, "substr");
    // The focus stays in the English name box, so no focus change runs its handler; "substr" in
    // the stored comment shows that the button's own handler did.
    button->click();
    ASSERT_EQ(gToolCommands.size(), 2u);
    EXPECT_NE(gToolCommands[1].comment.find(GBK("英文名称： substr\r\n")), Text::npos);
}

TEST_F(ToolWindowTest, SavingAndReopeningKeepsTheLibrary) {
    RtTestAnswerInputBox(true, GBK("核心库"));
    CategoryMenu(0, GBK("设置库名"));
    AddCategory(GBK("文本操作"));
    AddCategory(GBK("数组"));
    // The first command goes to the second category and the second command to the first, so a
    // loader that regrouped commands by category would change the order.
    RtComboSetSelection(combo_, 1);
    EnterCommand(GBK("取长度"), GBK("取长度(文本)"), "strlen",
                 GBK("调用格式： 取长度(文本)\r\n\r\n解释：\r\n"));
    RtComboSetSelection(combo_, 0);
    EnterCommand(GBK("子串"), GBK("子串(文本)"), "substr", GBK("多行\r\n注释"));
    RtComboSetSelection(combo_, -1);
    EnterCommand("x", "x()", "x", "x");
    RtEditSetContent(description_, GBK("说明"));
    // A copy, because the global is emptied and filled again below.
    const CommandList before = gToolCommands;
    EXPECT_TRUE(w_->IsModified());

    const Text path = dir_ + "/" + GBK("库.zva");
    Save(path);
    // A successful save clears the modified mark; a refused one leaves it, as the test with the
    // Korean path shows.
    EXPECT_FALSE(w_->IsModified());
    const RtDialogRecord save = RtTestDialogLog().back();
    EXPECT_EQ(save.kind, RtDialogKind::FileDialog);
    // Save and pack dialogs are logged with flags 1, the open dialog with 0.
    EXPECT_EQ(save.flags, 1);
    EXPECT_EQ(save.title, GBK("保存库文件"));
    EXPECT_EQ(save.filter, GBK("ZAV库文件（*.zva）|*.zva"));
    EXPECT_EQ(save.defaultExtension, "zva");
    EXPECT_EQ(save.initialFolder, RtSpecialFolder(3));

    // Empties the list and resets the tree, then changes the description. The tree and commands
    // seen after opening must therefore have come from the file.
    Click("按钮4");
    Click("按钮5");
    RtEditSetContent(description_, GBK("别的"));
    Open(path);
    const RtDialogRecord open = RtTestDialogLog().back();
    EXPECT_EQ(open.flags, 0);
    EXPECT_EQ(open.title, GBK("打开库文件"));
    EXPECT_EQ(open.defaultExtension, "zva");  // left as the last dialog set it

    EXPECT_EQ(TreeTexts(), (TextArray{GBK("核心库"), GBK("文本操作"), GBK("数组")}));
    EXPECT_EQ(RtTreeItemValue(w_->Tree(), 0), 0);
    EXPECT_EQ(RtTreeItemValue(w_->Tree(), 2), 1);
    EXPECT_TRUE(tree_->topLevelItem(0)->isExpanded());
    EXPECT_EQ(gToolCommands, before);
    EXPECT_EQ(ListTexts(), (TextArray{GBK("取长度"), GBK("子串"), "x"}));
    EXPECT_EQ(ComboTexts(), (TextArray{GBK("文本操作"), GBK("数组")}));
    // Opening a file selects the first category, although nothing was selected when it was saved.
    EXPECT_EQ(RtComboSelection(combo_), 0);
    EXPECT_EQ(RtEditContent(description_), GBK("别的"));  // not part of the project file
    // Filling the controls from the file would look like editing, so opening has to end with the
    // modified mark cleared.
    EXPECT_FALSE(w_->IsModified());
}

TEST_F(ToolWindowTest, ARefusedFileChangesNothingAndTheMessageSaysWhichAndWhy) {
    AddCategory("c");
    EnterCommand("n", "n()", "e", "m");
    // The window has content before the refusals, so a reader that clears first and checks later
    // would be caught.
    const TextArray tree = TreeTexts();
    const CommandList commands = gToolCommands;
    RtWriteFile(dir_ + "/garbage.zva", Text("\x01\x02not a project at all"));
    RtWriteFile(dir_ + "/empty.zva", Bytes{});
    LibraryProject other{"lib", {}, {}};
    // Correct content under another key: it decrypts to text without the section separator and
    // gets the same reason as garbage.
    RtWriteFile(dir_ + "/otherkey.zva", EncryptProjectText(ProjectPlainText(other), "abc1234"));
    RtWriteFile(dir_ + "/packed.zvl", PackLibrary("lib", "", {"c"}, {}));
    Bytes random(5000);
    for (size_t i = 0; i < random.size(); ++i) {
        // A fixed formula in place of a random generator, so each run sees the same bytes; i = 1
        // gives 7919 >> 3 = 989, which is stored as 221.
        random[i] = static_cast<std::uint8_t>((i * 7919u) >> 3);
    }
    RtWriteFile(dir_ + "/random.bin", random);
    // Opening a FIFO to read normally blocks until something writes to it. The type has to be
    // checked before the file is opened, or the window would hang here.
    ASSERT_EQ(mkfifo((dir_ + "/pipe.zva").c_str(), 0600), 0);
    ASSERT_TRUE(RtCreateFolder(dir_ + "/folder.zva"));
    const Text huge = dir_ + "/huge.zva";
    // Begins as a proper project file, so after it is stretched the size alone speaks against it.
    ASSERT_TRUE(RtWriteFile(huge, SaveProjectText(LibraryProject{"big", {}, {}})));
    // Stretches the file to 2^40 bytes, one TiB. The cast to off_t matters, since shifting a plain
    // int that far is undefined.
    ASSERT_EQ(truncate(huge.c_str(), off_t(1) << 40), 0);  // sparse: nothing on disk
    const Text notProject = GBK("这不是本工具保存的库项目文件");
    struct Case {
        const char* file;
        Text reason;
    };
    const Case cases[] = {
        {"garbage.zva", notProject},         {"otherkey.zva", notProject},
        {"packed.zvl", notProject},          {"random.bin", notProject},
        {"empty.zva", GBK("文件是空的")},    {"missing.zva", GBK("文件不存在")},
        {"pipe.zva", GBK("这不是一个文件")}, {"folder.zva", GBK("这不是一个文件")},
        {"huge.zva", GBK("文件太大")},
    };
    for (const Case& c : cases) {
        const Text path = dir_ + "/" + c.file;
        // The open dialog and a drop on the tree must refuse in the same words. Clearing the log
        // on each pass makes the count of one message hold for that way alone.
        for (int way = 0; way < 2; ++way) {
            RtTestClearDialogs();
            if (way == 0) {
                Open(path);
            } else {
                DropOnTree(path);
            }
            EXPECT_EQ(TreeTexts(), tree) << c.file;
            EXPECT_EQ(gToolCommands, commands) << c.file;
            EXPECT_EQ(ListTexts(), (TextArray{"n"})) << c.file;
            const std::vector<RtDialogRecord> messages = Logged(RtDialogKind::MessageBox);
            ASSERT_EQ(messages.size(), 1u) << c.file << " " << way;
            EXPECT_EQ(messages[0].flags, 48);
            EXPECT_EQ(messages[0].title, GBK("ZAV中文编程支持库开发工具"));
            // rfind with position 0 matches only at the start, so the message has to begin with
            // the file's full path; the reason may follow anywhere.
            EXPECT_EQ(messages[0].text.rfind(GBK("不能打开“") + path + GBK("”："), 0), 0u)
                << messages[0].text;
            EXPECT_NE(messages[0].text.find(c.reason), Text::npos) << c.file << ": " << messages[0].utf8Text;
        }
    }
    // A cancelled dialog or an empty name opens nothing and says nothing.
    RtTestClearDialogs();
    RtTestAnswerFileDialog(false);
    Click("按钮3");
    // A confirmed dialog with an empty path is treated like a cancelled one and not reported as a
    // missing file.
    RtTestAnswerFileDialog(true, "");
    Click("按钮3");
    EXPECT_EQ(TreeTexts(), tree);
    EXPECT_TRUE(Logged(RtDialogKind::MessageBox).empty());
}

TEST_F(ToolWindowTest, DroppingAProjectFileOnTheTreeOpensIt) {
    LibraryProject p{GBK("拖放库"), {"a", "b"}, {CommandEntry{"n", "f", "e", "m", "a"}}};
    // The name's extension plays no part; the content decides whether the file opens.
    const Text path = dir_ + "/" + GBK("拖放.dat");  // any extension
    ASSERT_TRUE(RtWriteFile(path, SaveProjectText(p)));
    // Several files at once: the first one is opened.
    DropOnTree({QUrl::fromLocalFile(QString::fromStdString(RtGbkToUtf8Text(path))),
                QUrl::fromLocalFile(QStringLiteral("/nonexistent/second.zva"))});
    EXPECT_EQ(TreeTexts(), (TextArray{GBK("拖放库"), "a", "b"}));
    EXPECT_EQ(gToolCommands, p.commands);
    EXPECT_TRUE(Logged(RtDialogKind::MessageBox).empty());
    // Text that is not a file is not taken.
    QMimeData text;
    text.setText("hello");
    QDragEnterEvent enterText(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // Starts the event as refused, so an accepted event afterwards could only come from the
    // window.
    enterText.ignore();
    QApplication::sendEvent(tree_->viewport(), &enterText);
    EXPECT_FALSE(enterText.isAccepted());
    EXPECT_EQ(TreeTexts(), (TextArray{GBK("拖放库"), "a", "b"}));
}

TEST_F(ToolWindowTest, PathsWithoutAGbkFormAreRefusedByNameNeverSubstituted) {
    // "한글.zva" would become "??.zva" in GBK: both exist and must stay as they are.
    const std::string korean = dir_ + "/한글.zva";  // this source is UTF-8
    // The two projects have different names, so opening the wrong file would show in the tree, and
    // saving over it would show in its bytes.
    const Bytes koreanProject = SaveProjectText(LibraryProject{"korean", {}, {}});
    const Bytes questionProject = SaveProjectText(LibraryProject{"question", {}, {}});
    ASSERT_TRUE(RtWriteFile(RtUtf8ToGbkText(dir_) + "/??.zva", questionProject));
    {
        // Written with the standard stream, because the Rt functions take GBK paths and this name
        // has no GBK form. The inner block closes the file before the window is asked to use it.
        std::ofstream out(korean, std::ios::binary);
        out.write(reinterpret_cast<const char*>(koreanProject.data()), std::streamsize(koreanProject.size()));
    }
    EnterCommand("n", "n()", "e", "m");
    const TextArray tree = TreeTexts();
    // Checks one refused command: a single message with the path in its true spelling, the tree as
    // before, both files with their bytes untouched and no further file in the folder. It clears
    // the log at the end, so each command is counted by itself.
    auto expectRefused = [&](const char* what) {
        const std::vector<RtDialogRecord> messages = Logged(RtDialogKind::MessageBox);
        ASSERT_EQ(messages.size(), 1u) << what << ": " << messages.back().utf8Text;
        EXPECT_NE(messages[0].utf8Text.find(korean), std::string::npos)
            << what << ": " << messages[0].utf8Text;
        EXPECT_EQ(messages[0].flags, 48) << what;
        EXPECT_EQ(TreeTexts(), tree) << what;
        EXPECT_EQ(RtReadFile(dir_ + "/??.zva"), questionProject) << what;
        std::ifstream in(korean, std::ios::binary);
        EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), koreanProject)
            << what;
        EXPECT_EQ(RtListFolder(dir_ + "/", "*"), (TextArray{"??.zva"})) << what;  // (names GBK can spell)
        RtTestClearDialogs();
    };
    const QString koreanPath = QString::fromStdString(korean);
    // This answer takes a QString, since the one with GBK text could not carry the Korean name.
    RtTestAnswerFileDialogPath(koreanPath);
    Click("按钮1");  // save
    expectRefused("save");
    // The refused save must not count as saved, or closing the window would drop the work without
    // asking.
    EXPECT_TRUE(w_->IsModified());
    RtTestAnswerFileDialogPath(koreanPath);
    Click("按钮2");  // pack
    expectRefused("pack");
    RtTestAnswerFileDialogPath(koreanPath);
    Click("按钮3");  // open
    expectRefused("open");
    DropOnTree({QUrl::fromLocalFile(koreanPath)});
    expectRefused("drop");
    // A folder GBK cannot spell is refused the same way.
    RtTestAnswerFileDialogPath(QString::fromUtf8("/tmp/한국/lib.zva"));
    Click("按钮1");
    ASSERT_EQ(Logged(RtDialogKind::MessageBox).size(), 1u);
    EXPECT_NE(Logged(RtDialogKind::MessageBox)[0].utf8Text.find("/tmp/한국/lib.zva"), std::string::npos);
}

TEST_F(ToolWindowTest, EachFileCommandProposesANameOfItsOwnKind) {
    // Opens the button's dialog, cancels it and returns the name it proposed. Cancelling writes
    // and opens nothing, so the checks can follow one another.
    auto proposed = [&](const char* button) {
        RtTestAnswerFileDialog(false);
        Click(button);
        return RtTestDialogLog().back().initialText;
    };
    EXPECT_EQ(proposed("按钮1"), "");
    EXPECT_EQ(proposed("按钮2"), "");
    const Text core = dir_ + "/" + GBK("核心.zvl");
    RtTestAnswerFileDialog(true, core);
    Click("按钮2");
    ASSERT_TRUE(RtFileExists(core));
    EXPECT_EQ(proposed("按钮2"), core);
    // No project path is known yet, so the proposal takes the library's name with the project
    // extension: 核心.zvl gives 核心.zva. Proposing the .zvl itself would invite overwriting the
    // packed library.
    EXPECT_EQ(proposed("按钮1"), dir_ + "/" + GBK("核心.zva"));  // not the library file just written
    EXPECT_EQ(proposed("按钮3"), dir_ + "/" + GBK("核心.zva"));

    // The folder name has a dot too, which a search for the extension over the whole path could
    // take for the file's own.
    const Text project = dir_ + "/work.v2/lib.zva";
    ASSERT_TRUE(RtCreateFolder(dir_ + "/work.v2"));
    Save(project);
    EXPECT_EQ(proposed("按钮1"), project);
    // Saving a project does not touch the remembered library path; once both are set, each kind
    // proposes its own.
    EXPECT_EQ(proposed("按钮2"), core);
    const Text other = dir_ + "/other";  // no extension
    ASSERT_TRUE(RtWriteFile(other, SaveProjectText(LibraryProject{"o", {}, {}})));
    Open(other);
    // A name without an extension is proposed as it is, with nothing added.
    EXPECT_EQ(proposed("按钮1"), other);
    EXPECT_EQ(proposed("按钮3"), other);
    // A failed write proposes nothing new.
    RtTestAnswerFileDialog(true, dir_ + "/missing/x.zvl");
    Click("按钮2");
    EXPECT_EQ(proposed("按钮2"), core);
}

TEST_F(ToolWindowTest, PackingWritesTheLibraryFile) {
    RtTestAnswerInputBox(true, GBK("核心库"));
    CategoryMenu(0, GBK("设置库名"));
    AddCategory(GBK("文本"));
    AddCategory(GBK("空"));
    RtComboSetSelection(combo_, 0);
    EnterCommand(GBK("取长度"), GBK("取长度(文本)"), "strlen", GBK("调用格式： 取长度(文本)\r\n"));
    RtComboSetSelection(combo_, -1);
    // "x" is entered with no category selected. It stays in gToolCommands but has no place in the
    // packed file, where commands stand inside their category.
    EnterCommand("x", "x()", "x", "x");
    RtEditSetContent(description_, GBK("说明\r\n第二行"));
    const Text path = dir_ + "/core.zvl";
    RtTestAnswerFileDialog(true, path);
    Click("按钮2");
    const RtDialogRecord pack = RtTestDialogLog().back();
    EXPECT_EQ(pack.flags, 1);
    EXPECT_EQ(pack.title, GBK("保存库文件"));
    EXPECT_EQ(pack.filter, GBK("ZAV库文件（*.zvl）|*.zvl"));
    EXPECT_EQ(pack.defaultExtension, "zvl");
    EXPECT_EQ(pack.initialFolder, RtSpecialFolder(3));

    const Bytes file = RtReadFile(path);
    ASSERT_FALSE(file.empty());
    // The encrypted library comes in whole blocks of eight bytes with the padding included, unlike
    // the project file, which is as long as its text.
    EXPECT_EQ(file.size() % 8, 0u);
    const Bytes plain = RtCryptDecrypt(file, LibraryKey(), 1);
    EXPECT_EQ(plain,
              LayOutLibrary(GBK("核心库"), GBK("说明\r\n第二行"), {GBK("文本"), GBK("空")}, gToolCommands));
    const Text doc(plain.begin(), plain.end());
    // A search that can match only at position 0: the file has to begin with the declaration, the
    // root tag named after the library and the description in front of the categories.
    EXPECT_EQ(doc.rfind("<?xml version=\"1.0\" encoding=\"gb18030\"?>\r\n<" + GBK("核心库") + ">\r\n" +
                            GBK("说明\r\n第二行"),
                        0),
              0u);
    EXPECT_NE(doc.find("\r\n\t\t<" + GBK("取长度") + ">strlen"), Text::npos);
    EXPECT_EQ(doc.find("<x>"), Text::npos);  // of no listed category

    // The open dialog that follows keeps the default extension the pack set.
    RtTestAnswerFileDialog(false);
    // The default extension is shared by the dialogs, and the open dialog does not set its own, so
    // it shows the one from the last save or pack.
    Click("按钮3");
    EXPECT_EQ(RtTestDialogLog().back().defaultExtension, "zvl");
}

TEST_F(ToolWindowTest, PackingWithoutALibraryNameLeavesAnExistingFileAloneAndSaysWhy) {
    const Text path = dir_ + "/keep.zvl";
    ASSERT_TRUE(RtWriteFile(path, Text("existing library")));
    // Deleting the library item asks first, so Yes has to be ready. The tree is empty afterwards
    // and there is no library name to pack under.
    RtTestAnswerMessageBox(kRtIdYes);
    CategoryMenu(0, GBK("删除分类"));
    RtTestClearDialogs();
    RtTestAnswerFileDialog(true, path);
    Click("按钮2");
    EXPECT_EQ(RtReadFile(path), RtToBytes("existing library"));
    // The user is told, before any file is asked for.
    const std::vector<RtDialogRecord> log = RtTestDialogLog();
    // The single record is the message, so the file answer set above was not used: the name is
    // checked before the dialog opens.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].kind, RtDialogKind::MessageBox);
    EXPECT_EQ(log[0].flags, 48);
    EXPECT_EQ(log[0].text.find(GBK("支持库需要一个名称才能打包")), 0u);
    // Cancelled: nothing written.
    RtTestClearDialogs();
    RtTestAnswerFileDialog(false);
    Click("按钮2");
    EXPECT_FALSE(RtFileExists(dir_ + "/core.zvl"));
}

// Every name the library file cannot hold is refused where it is entered,
// with the reason; nothing changes. The rule is the packer's.
TEST_F(ToolWindowTest, NamesTheLibraryFileCannotHoldAreRefusedWhenEntered) {
    // Gives row 1 a valid category, so renaming a category can be tried as well as adding one.
    AddCategory(GBK("文本"));
    // The first three names break the rule about allowed characters in different ways: a leading
    // digit, a space and an ampersand. The slash and the leading @ have reasons of their own,
    // because both mean something in the paths the readers use, as in "@1" or "root/category".
    const struct {
        const char* name;  // UTF-8
        const char* reason;
    } refused[] = {
        {"2倍", "库文件中的名称要以字母"}, {"a b", "库文件中的名称要以字母"},
        {"a&b", "库文件中的名称要以字母"}, {"a/b", "名称中不能有“/”"},
        {"@1", "名称不能以“@”开头"},
    };
    const TextArray tree = TreeTexts();
    for (const auto& r : refused) {
        const Text name = RtUtf8ToGbkText(r.name);
        SCOPED_TRACE(r.name);
        // Asks the packer's own check first, so the window and the packer are seen to agree on the
        // same names.
        EXPECT_NE(LibraryNameFaultOf(name), LibraryNameFault::None);
        // Expects one message that begins with the quoted name and the kind of thing it was meant
        // to name, then clears the log for the next way of entering it.
        auto expectRefused = [&](const Text& kind) {
            const std::vector<RtDialogRecord> boxes = Logged(RtDialogKind::MessageBox);
            ASSERT_EQ(boxes.size(), 1u) << RtGbkToUtf8Text(kind);
            EXPECT_EQ(boxes[0].text.find(GBK("“") + name + GBK("”不能作为") + kind), 0u);
            EXPECT_NE(boxes[0].text.find(RtUtf8ToGbkText(r.reason)), Text::npos);
            EXPECT_EQ(boxes[0].flags, 48);
            RtTestClearDialogs();
        };
        RtTestClearDialogs();
        RtTestAnswerInputBox(true, name);
        CategoryMenu(0, GBK("设置库名"));
        expectRefused(GBK("支持库名"));
        AddCategory(name);
        expectRefused(GBK("分类名"));
        RtTestAnswerInputBox(true, name);
        // The same menu caption as for the library, but on row 1, so the message has to speak of a
        // category name.
        CategoryMenu(1, GBK("设置库名"));
        expectRefused(GBK("分类名"));
        // The other three boxes hold text, so the name alone can be the reason for the refusal.
        EnterCommand(name, "f()", "f", "c");
        expectRefused(GBK("命令名"));
        EXPECT_EQ(TreeTexts(), tree);
        EXPECT_TRUE(ListTexts().empty());
        EXPECT_TRUE(gToolCommands.empty());
    }
    // Names it can hold go in without a word.
    RtTestClearDialogs();
    // A digit is allowed after the first character: 倍数2 goes in, while 2倍 above was refused.
    EnterCommand(GBK("倍数2"), "f()", "f", "c");
    RtTestAnswerInputBox(true, GBK("核心库"));
    CategoryMenu(0, GBK("设置库名"));
    EXPECT_TRUE(Logged(RtDialogKind::MessageBox).empty());
    EXPECT_EQ(ListTexts(), TextArray{GBK("倍数2")});
    EXPECT_EQ(TreeTexts(), (TextArray{GBK("核心库"), GBK("文本")}));
}

// A project file from elsewhere may hold a name the library file cannot: the
// pack is refused with that name, and the old library file stays.
TEST_F(ToolWindowTest, PackingAProjectWithANameTheFileCannotHoldIsRefused) {
    CommandEntry bad{GBK("2倍"), "f()", "f", "c", GBK("文本")};
    const Text project = dir_ + "/old.zva";
    ASSERT_TRUE(RtWriteFile(project, SaveProjectText(LibraryProject{GBK("核心库"), {GBK("文本")}, {bad}})));
    Open(project);
    // Opening takes the name as it is, so the check at entry cannot be relied on later and the
    // packer has to check again.
    ASSERT_EQ(ListTexts(), TextArray{GBK("2倍")});
    const Text path = dir_ + "/keep.zvl";
    ASSERT_TRUE(RtWriteFile(path, Text("existing library")));
    RtTestClearDialogs();
    RtTestAnswerFileDialog(true, path);
    Click("按钮2");
    const std::vector<RtDialogRecord> log = RtTestDialogLog();
    // One record again: the message appears in place of the file dialog, and the existing library
    // is not opened for writing.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].kind, RtDialogKind::MessageBox);
    EXPECT_EQ(log[0].text.find(GBK("“2倍”不能作为命令名")), 0u);
    EXPECT_EQ(RtReadFile(path), RtToBytes("existing library"));
}

TEST_F(ToolWindowTest, ClosingWithoutChangesAsksNothing) {
    w_->show();
    EXPECT_TRUE(w_->close());
    // Showing and closing a new window leaves the whole log empty, not just free of message boxes.
    EXPECT_TRUE(RtTestDialogLog().empty());
}

TEST_F(ToolWindowTest, ClosingWithUnsavedWorkAsksToSave) {
    w_->show();
    EnterCommand("n", "n()", "e", "m");
    RtTestAnswerMessageBox(kRtIdCancel);
    // close() returns false when the window refuses, and the unsaved command is still there for
    // the next two attempts.
    EXPECT_FALSE(w_->close());
    const RtDialogRecord q = RtTestDialogLog().back();
    EXPECT_EQ(q.kind, RtDialogKind::MessageBox);
    EXPECT_EQ(q.flags, 3 + 32);
    EXPECT_EQ(q.title, GBK("ZAV中文编程支持库开发工具"));

    // Yes, then the save dialog is cancelled: the window stays.
    RtTestAnswerMessageBox(kRtIdYes);
    // Yes leads on to the save dialog, so both answers are set before close(). Cancelling the
    // second must stop the closing too, or the work would be lost after the user asked to keep it.
    RtTestAnswerFileDialog(false);
    EXPECT_FALSE(w_->close());

    // Yes and saved: the window closes and the file holds the work.
    const Text path = dir_ + "/closing.zva";
    RtTestAnswerMessageBox(kRtIdYes);
    RtTestAnswerFileDialog(true, path);
    EXPECT_TRUE(w_->close());
    // Reads the file back through the loader and compares it with the global list, which still
    // holds the commands after the window has closed.
    const auto p = LoadProjectText(RtReadFile(path));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->commands, gToolCommands);
}

TEST_F(ToolWindowTest, ClosingAndAnsweringNoDropsTheWork) {
    w_->show();
    EnterCommand("n", "n()", "e", "m");
    // No closes the window at once, so no answer for a file dialog is set.
    RtTestAnswerMessageBox(kRtIdNo);
    EXPECT_TRUE(w_->close());
}

}  // namespace
