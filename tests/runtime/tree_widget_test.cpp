// The tree box shown in a QTreeWidget: the widget follows the model, and a
// selection made in the widget reaches the model.
#include "RtTree.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// QApplication holds on to argc and argv by reference, so both are static and last as long as the
// application. The object is made on the first call and never deleted, so later tests share it.
// Each test calls this before it builds a widget, because Qt allows no widget without an
// application.
QApplication& App() {
    static int argc = 1;
    static char name[] = "tree_widget_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// The iterator goes depth first, an item before its children, so the list can be compared with the
// model's item order.
QStringList WidgetTexts(QTreeWidget& w) {
    QStringList out;
    for (QTreeWidgetItemIterator it(&w); *it; ++it) {
        out << (*it)->text(0);
    }
    return out;
}

TEST(TreeWidget, MirrorsTheModelInItemOrder) {
    App();
    RtTreeBox tree;
    RtTreeAddItem(tree, kRtTreeTopLevel, "\xD6\xA7\xB3\xD6\xBF\xE2", 0);  // GBK of 支持库
    QTreeWidget widget;
    RtBindTreeWidget(tree, &widget);  // filled from what is there
    EXPECT_EQ(RtTreeBoxOf(&widget), &tree);
    RtTreeAddItem(tree, 0, "a", 1);
    RtTreeAddItem(tree, 0, "b", 1);
    // Item 1 is "a", so "a1" goes in right behind it as item 2 and "b" moves from 2 to 3. That is
    // why the rename below addresses 3.
    RtTreeAddItem(tree, 1, "a1", 2);
    EXPECT_EQ(WidgetTexts(widget), (QStringList{QString::fromUtf8("支持库"), "a", "a1", "b"}));
    RtTreeSetItemText(tree, 3, "B");
    // Deleting "a" takes its child "a1" along, leaving two texts.
    RtTreeDeleteItem(tree, 1);
    EXPECT_EQ(WidgetTexts(widget), (QStringList{QString::fromUtf8("支持库"), "B"}));
    RtTreeExpand(tree, 0);
    EXPECT_TRUE(widget.topLevelItem(0)->isExpanded());
    RtTreeClear(tree);
    EXPECT_EQ(widget.topLevelItemCount(), 0);
}

TEST(TreeWidget, KeepsTheSelectionInStepBothWays) {
    App();
    RtTreeBox tree;
    QTreeWidget widget;
    RtBindTreeWidget(tree, &widget);
    RtTreeAddItem(tree, kRtTreeTopLevel, "lib", 0);
    RtTreeAddItem(tree, 0, "a", 1);
    RtTreeAddItem(tree, 0, "b", 1);
    // The second child is "b", item 2 in the model: 0 is "lib", 1 is "a".
    widget.setCurrentItem(widget.topLevelItem(0)->child(1));  // as a click would
    EXPECT_EQ(RtTreeSelection(tree), 2);
    RtTreeSetSelection(tree, 1);
    EXPECT_EQ(widget.currentItem()->text(0), "a");
    RtTreeDeleteItem(tree, 1);
    // Deleting the selected item leaves no selection (-1); it does not pass to a neighbour.
    EXPECT_EQ(RtTreeSelection(tree), -1);
    widget.setCurrentItem(widget.topLevelItem(0));
    EXPECT_EQ(RtTreeSelection(tree), 0);
}

// The widget makes an item current without selecting it when it takes the
// focus with none current (after a menu closes, for one): no selection then.
TEST(TreeWidget, ACurrentItemWithoutSelectionIsNoSelection) {
    App();
    RtTreeBox tree;
    QTreeWidget widget;
    RtBindTreeWidget(tree, &widget);
    RtTreeAddItem(tree, kRtTreeTopLevel, "lib", 0);
    RtTreeAddItem(tree, 0, "a", 1);
    QItemSelectionModel* model = widget.selectionModel();
    const QModelIndex lib = widget.model()->index(0, 0);
    model->setCurrentIndex(lib, QItemSelectionModel::NoUpdate);
    ASSERT_EQ(widget.currentItem(), widget.topLevelItem(0));
    EXPECT_EQ(RtTreeSelection(tree), -1);
    model->select(lib, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(RtTreeSelection(tree), 0);
    widget.clearSelection();  // still current, no longer selected
    EXPECT_EQ(RtTreeSelection(tree), -1);
}

TEST(TreeWidget, ShowsTheImagesOfTheImageList) {
    App();
    RtTreeBox tree;
    QTreeWidget widget;
    RtBindTreeWidget(tree, &widget);
    QPixmap red(16, 16), blue(16, 16);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    RtSetTreeImageList(&widget, {QIcon(red), QIcon(blue)});
    RtTreeAddItem(tree, kRtTreeTopLevel, "lib", 0, 1, -1);
    // One icon carries both pictures: list entry 0 for the normal state, entry 1 for the selected
    // state.
    const QIcon icon = widget.topLevelItem(0)->icon(0);
    EXPECT_EQ(icon.pixmap(16, 16, QIcon::Normal).toImage().pixelColor(8, 8), QColor(Qt::red));
    EXPECT_EQ(icon.pixmap(16, 16, QIcon::Selected).toImage().pixelColor(8, 8), QColor(Qt::blue));
}

TEST(TreeWidget, OutlivesItsModel) {
    App();
    // Declared outside the block so that the model is destroyed first.
    QTreeWidget widget;
    {
        RtTreeBox tree;
        RtBindTreeWidget(tree, &widget);
        RtTreeAddItem(tree, kRtTreeTopLevel, "lib", 0);
    }
    EXPECT_EQ(RtTreeBoxOf(&widget), nullptr);
    widget.setCurrentItem(widget.topLevelItem(0));  // no model to tell: nothing happens
}

}  // namespace
