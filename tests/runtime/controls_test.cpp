// Combo box, list box and edit box operations: 0-based indexes, "" outside
// the items (-1 included), selections, CR LF in multi-line boxes.
#include "GbkLiteral.h"
#include "RtControls.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

// Builds the application on the first call and returns that same object afterwards, because
// widgets need a QApplication before they are constructed and a process may hold only one.
// QApplication keeps references to argc and argv, so these are static and live as long as it does.
QApplication& App() {
    static int argc = 1;
    static char name[] = "controls_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

TEST(ComboBox, IndexesItemsFromZeroAndReadsNothingOutside) {
    App();
    QComboBox box;
    EXPECT_EQ(RtComboSelection(&box), -1);
    EXPECT_EQ(RtComboAddItem(&box, GBK("分类一"), 1), 0);
    EXPECT_EQ(RtComboAddItem(&box, GBK("分类二"), 1), 1);
    EXPECT_EQ(RtComboSelection(&box), -1);  // adding selects nothing
    EXPECT_EQ(RtComboCount(&box), 2);
    EXPECT_EQ(RtComboItemText(&box, 1), GBK("分类二"));
    EXPECT_EQ(RtComboItemValue(&box, 1), 1);
    // With two items the valid indexes are 0 and 1, so 2 is the first one past the end, and -1 is
    // what the selection reads when nothing is selected.
    for (int outside : {-1, 2, 100}) {
        EXPECT_EQ(RtComboItemText(&box, outside), "");
    }
    RtComboSetSelection(&box, 1);
    EXPECT_EQ(RtComboSelection(&box), 1);
    // An index outside the items clears the selection made above instead of leaving it at 1.
    RtComboSetSelection(&box, 5);
    EXPECT_EQ(RtComboSelection(&box), -1);
    RtComboClear(&box);
    EXPECT_EQ(RtComboCount(&box), 0);
    RtComboSetSelection(&box, 0);  // an empty box stays without selection
    EXPECT_EQ(RtComboSelection(&box), -1);
    // The -1 of an empty selection can go straight into the text lookup, so this nesting needs no
    // check in between.
    EXPECT_EQ(RtComboItemText(&box, RtComboSelection(&box)), "");
}

TEST(ComboBox, ATypedTextIsNoSelection) {
    App();
    QComboBox box;
    box.setEditable(true);
    RtComboAddItem(&box, "a");
    // Selects the item first, so that the -1 further down shows the written text dropping a real
    // selection.
    RtComboSetSelection(&box, 0);
    EXPECT_EQ(RtComboSelection(&box), 0);
    RtComboSetContent(&box, "typed");
    EXPECT_EQ(RtComboContent(&box), "typed");
    EXPECT_EQ(RtComboSelection(&box), -1);
}

// The first item added to an editable box (the find history) keeps the text
// typed into it; later items leave it alone too.
TEST(ComboBox, AddingKeepsTheTypedText) {
    App();
    QComboBox box;
    box.setEditable(true);
    for (const char* typed : {GBK("查找").c_str(), "second", ""}) {
        SCOPED_TRACE(typed);
        RtComboSetContent(&box, typed);
        RtComboAddItem(&box, typed);
        EXPECT_EQ(RtComboContent(&box), typed);
        // The new item has the same text as the edit field, yet the match must not count as a
        // selection.
        EXPECT_EQ(RtComboSelection(&box), -1);
    }
    // The box is not cleared between rounds, so the second and third additions meet a box that
    // already holds items.
    EXPECT_EQ(RtComboCount(&box), 3);
}

TEST(ListBox, AddsReadsAndDeletesLines) {
    App();
    QListWidget box;
    EXPECT_EQ(RtListBoxAddItem(&box, GBK("命令一")), 0);
    EXPECT_EQ(RtListBoxAddItem(&box, GBK("命令二"), 7), 1);
    RtListBoxAddItem(&box, GBK("命令三"));
    EXPECT_EQ(RtListBoxSelection(&box), -1);
    EXPECT_EQ(RtListBoxItemText(&box, -1), "");
    EXPECT_EQ(RtListBoxItemText(&box, 3), "");
    EXPECT_EQ(RtListBoxItemValue(&box, 1), 7);
    RtListBoxSetSelection(&box, 1);
    EXPECT_EQ(RtListBoxSelection(&box), 1);
    EXPECT_TRUE(RtListBoxDeleteItem(&box, 1));
    // A QListWidget left to itself moves its current row to a neighbour when that row is removed;
    // here the result must be no selection.
    EXPECT_EQ(RtListBoxSelection(&box), -1);  // the selected line went
    EXPECT_EQ(RtListBoxItemText(&box, 1), GBK("命令三"));
    EXPECT_FALSE(RtListBoxDeleteItem(&box, -1));
    // Two lines remain after the deletion, so index 2, valid before it, is now one past the end.
    EXPECT_FALSE(RtListBoxDeleteItem(&box, 2));
    RtListBoxClear(&box);
    EXPECT_EQ(RtListBoxCount(&box), 0);
}

TEST(EditBox, MultiLineContentKeepsCrLf) {
    App();
    QPlainTextEdit multi;
    const Text comment =
        GBK("调用格式： 【命令内容的内容】\r\n\r\n英文名称： 【命令英文的内容】\r\n\r\n解释：\r\n");
    RtEditSetContent(&multi, comment);
    // QPlainTextEdit hands its text back with bare LF line ends, so equality holds only if the CR
    // LF pairs are restored on reading.
    EXPECT_EQ(RtEditContent(&multi), comment);
    // The addition continues directly after the existing text, with no line break put in between.
    RtEditAppendText(&multi, "x\r\n");
    EXPECT_EQ(RtEditContent(&multi), comment + "x\r\n");
    QLineEdit line;
    RtEditSetContent(&line, GBK("函数名"));
    EXPECT_EQ(RtEditContent(&line), GBK("函数名"));
    EXPECT_EQ(RtEditContent(nullptr), "");
}

TEST(EditBox, OneLineBoxKeepsLongContentWhole) {
    App();
    // A call format or comment read back from a project may be longer than
    // the widget's default input limit; writing it must not cut it.
    QLineEdit line;
    // 40000 characters exceed QLineEdit's default maximum length of 32767, so the limit has to be
    // raised both for this write and for the append, which ends at 40002.
    const Text longText(40000, 'a');
    RtEditSetContent(&line, longText);
    EXPECT_EQ(RtEditContent(&line).size(), longText.size());
    RtEditAppendText(&line, "bc");
    EXPECT_EQ(RtEditContent(&line).size(), longText.size() + 2);
    // Comparing inside EXPECT_TRUE keeps a failure from printing both 40000-character strings.
    EXPECT_TRUE(RtEditContent(&line) == longText + "bc");
    RtEditSetContent(&line, "a\r\nb");
    EXPECT_EQ(RtEditContent(&line), "a\r\nb");
}

}  // namespace

namespace {

TEST(EditBox, TextColourIsBlueGreenRedAndStaysWhenDisabled) {
    App();
    QLineEdit box;
    // Red sits in the lowest byte: 0x123456 means red 0x56, green 0x34 and blue 0x12. Its three
    // different bytes expose swapped channels, which 0x808080 cannot.
    for (int colour : {0x808080, 0x0000FF, 0xFF0000, 0x123456, 0}) {
        RtEditSetTextColor(&box, colour);
        EXPECT_EQ(RtEditTextColor(&box), colour);
        // A Qt palette keeps separate colours for the disabled state, so setting the active one
        // alone would let a disabled box fall back to grey.
        EXPECT_EQ(box.palette().color(QPalette::Disabled, QPalette::Text),
                  QColor(colour & 0xFF, (colour >> 8) & 0xFF, colour >> 16));
    }
    RtEditSetTextColor(&box, 0x0000FF);
    EXPECT_EQ(box.palette().color(QPalette::Active, QPalette::Text), QColor(255, 0, 0));  // red
    EXPECT_EQ(RtEditTextColor(nullptr), 0);
    RtEditSetTextColor(nullptr, 1);
}

TEST(Control, DisabledTakesNoInput) {
    App();
    QLineEdit box;
    EXPECT_FALSE(RtControlDisabled(&box));
    RtSetControlDisabled(&box, true);
    EXPECT_TRUE(RtControlDisabled(&box));
    // Asks the widget itself too, so the setter and getter cannot pass merely by agreeing with
    // each other.
    EXPECT_FALSE(box.isEnabled());
    RtSetControlDisabled(&box, false);
    EXPECT_FALSE(RtControlDisabled(&box));
    EXPECT_FALSE(RtControlDisabled(nullptr));
    RtSetControlDisabled(nullptr, true);
}

}  // namespace
