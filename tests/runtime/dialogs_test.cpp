// The dialog test hook: queued answers, answers of the wrong kind, the log of
// what each dialog would have shown, pop-up menus choosing their item.
#include "GbkLiteral.h"
#include "RtDialogs.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// One application serves every test in the process, so a test that changes its global settings has
// to put them back. The static argc and argv stay valid for as long as the application refers to
// them.
QApplication& App() {
    static int argc = 1;
    static char name[] = "dialogs_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Queued answers and the log live outside the fixture, so they are cleared both before and after
// each test to keep leftovers from reaching the next one. The hook is on while a test runs,
// because a real modal dialog would wait for a user.
class DialogsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        App();
        RtTestClearDialogs();
        RtTestEnableDialogHook(true);
    }
    void TearDown() override {
        RtTestClearDialogs();
        RtTestEnableDialogHook(false);
    }
};

TEST_F(DialogsTest, MessageBoxTakesTheQueuedButtonAndIsLogged) {
    RtTestAnswerMessageBox(kRtIdYes);
    EXPECT_EQ(RtMessageBox(GBK("保存吗？"), 4 + 32, GBK("标题")), kRtIdYes);
    const auto log = RtTestDialogLog();
    // Stops the test here if the log is empty, since log[0] is read next.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].kind, RtDialogKind::MessageBox);
    EXPECT_EQ(log[0].text, GBK("保存吗？"));
    EXPECT_EQ(log[0].title, GBK("标题"));
    // The flags are logged as the plain sum passed in, 4 + 32 = 36.
    EXPECT_EQ(log[0].flags, 36);
}

// A real box: an empty title shows the program's file name, not the
// application (window class) name; a given title stays as it is.
TEST_F(DialogsTest, UntitledBoxShowsTheProgramsName) {
    // Only a real QMessageBox has a window title to read, so this test switches off the hook that
    // SetUp turned on.
    RtTestEnableDialogHook(false);
    const QString name = QCoreApplication::applicationName();
    // Gives the application a name unlike the program's file name, so a title taken from the wrong
    // one shows up.
    QCoreApplication::setApplicationName(QStringLiteral("ClassName"));
    // The expected title for the empty case is the name of the test executable, so renaming that
    // program means changing it here too.
    for (const auto& [title, shown] : {std::pair<Text, QString>{"", QStringLiteral("runtime_dialogs_test")},
                                       std::pair<Text, QString>{GBK("标题"), QStringLiteral("标题")}}) {
        QString seen;
        // Must be queued before RtMessageBox, which blocks until its box closes. The timer fires
        // inside the box's own event loop, reads the title and rejects the box, and that lets the
        // call return.
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                seen = box->windowTitle();
                box->reject();
            }
        });
        RtMessageBox("x", 0, title);
        EXPECT_EQ(seen, shown);
    }
    QCoreApplication::setApplicationName(name);
}

TEST_F(DialogsTest, UnansweredDialogsAnswerAsCancelled) {
    struct Case {
        int flags;
        int expected;
    };
    // The result depends on the flags: 0 and 64 give OK, 1, 3 and 5 give Cancel, and 4 gives No.
    for (const Case c : {Case{0, kRtIdOk}, Case{64, kRtIdOk}, Case{1, kRtIdCancel}, Case{3, kRtIdCancel},
                         Case{4, kRtIdNo}, Case{5, kRtIdCancel}}) {
        EXPECT_EQ(RtMessageBox("x", c.flags), c.expected) << c.flags;
    }
    // Starting from a known value shows that a cancelled dialog leaves the caller's variable
    // untouched; the file name below is checked the same way.
    Text text = "kept";
    EXPECT_FALSE(RtInputBox("p", "t", "", text));
    EXPECT_EQ(text, "kept");
    RtFileDialog dialog;
    dialog.FileName = "old";
    EXPECT_FALSE(RtShowFileDialog(dialog));
    EXPECT_EQ(dialog.FileName, "old");
}

TEST_F(DialogsTest, EachKindTakesTheOldestAnswerOfItsKind) {
    RtTestAnswerInputBox(true, GBK("分类"));
    // Only an input box answer is waiting. The message box neither uses nor discards it: it falls
    // back to No, and one answer stays pending.
    EXPECT_EQ(RtMessageBox("x", 4), kRtIdNo);
    EXPECT_EQ(RtTestPendingAnswers(), 1);
    Text text;
    EXPECT_TRUE(RtInputBox(GBK("请输入命令分类名"), GBK("请输入"), "", text));
    EXPECT_EQ(text, GBK("分类"));
    EXPECT_EQ(RtTestPendingAnswers(), 0);
    RtTestAnswerInputBox(false);
    RtTestAnswerMessageBox(kRtIdYes);
    RtTestAnswerInputBox(true, "second");
    // The queue now holds input cancelled, message Yes, input "second". The message box passes
    // over the older input answer to reach Yes, and the two input boxes then take theirs in the
    // order queued.
    EXPECT_EQ(RtMessageBox("x", 4), kRtIdYes);
    EXPECT_FALSE(RtInputBox("p", "t", "init", text));
    EXPECT_TRUE(RtInputBox("p", "t", "", text));
    EXPECT_EQ(text, "second");
    // The queue is empty again, so this box counts as cancelled, and text keeps "second" rather
    // than taking the initial "init".
    EXPECT_FALSE(RtInputBox("p", "t", "init", text));
    EXPECT_EQ(text, "second");
    EXPECT_EQ(RtTestDialogLog().back().initialText, "init");
}

TEST_F(DialogsTest, FileDialogRecordsItsPropertiesAndKeepsThem) {
    RtFileDialog dialog;
    dialog.Kind = 1;
    dialog.Title = GBK("保存库文件");
    dialog.Filter = GBK("ZAV库文件（*.zvl）|*.zvl");
    dialog.InitialFolder = "/tmp/";
    dialog.DefaultExtension = "zvl";
    RtTestAnswerFileDialog(true, "/tmp/a.zvl");
    ASSERT_TRUE(RtShowFileDialog(dialog));
    EXPECT_EQ(dialog.FileName, "/tmp/a.zvl");
    EXPECT_EQ(dialog.DefaultExtension, "zvl");
    const RtDialogRecord r = RtTestDialogLog().back();
    EXPECT_EQ(r.kind, RtDialogKind::FileDialog);
    // For a file dialog the record's flags field carries the dialog's Kind.
    EXPECT_EQ(r.flags, 1);
    EXPECT_EQ(r.title, GBK("保存库文件"));
    EXPECT_EQ(r.filter, GBK("ZAV库文件（*.zvl）|*.zvl"));
    EXPECT_EQ(r.initialFolder, "/tmp/");
    EXPECT_EQ(r.defaultExtension, "zvl");
}

TEST_F(DialogsTest, AChosenPathWithoutAGbkFormIsRefusedByName) {
    QWidget owner;
    owner.setWindowTitle(QString::fromUtf8("窗口"));
    RtFileDialog dialog;
    dialog.FileName = "/tmp/old.zva";
    // This answer is a Unicode path, so it still has to be converted to GBK, and GBK has no
    // Hangul. The dialog then reports failure although a file was chosen.
    RtTestAnswerFileDialogPath(QString::fromUtf8("/tmp/한글.zva"));
    EXPECT_FALSE(RtShowFileDialog(dialog, &owner));
    EXPECT_EQ(dialog.FileName, "/tmp/old.zva");  // not "/tmp/??.zva"
    // The refusal is itself shown as a message box, logged after the file dialog and titled like
    // the owner window, so it is the newest record.
    const RtDialogRecord r = RtTestDialogLog().back();
    EXPECT_EQ(r.kind, RtDialogKind::MessageBox);
    EXPECT_EQ(r.flags, 48);
    EXPECT_EQ(r.title, GBK("窗口"));
    // Checked in the UTF-8 text because a GBK string could not spell the path that the message has
    // to name.
    EXPECT_NE(r.utf8Text.find("“/tmp/한글.zva”"), std::string::npos) << r.utf8Text;
    // A path GBK can spell passes, whatever its characters.
    RtTestAnswerFileDialogPath(QString::fromUtf8("/tmp/中文 €.zva"));
    EXPECT_TRUE(RtShowFileDialog(dialog, &owner));
    EXPECT_EQ(dialog.FileName, GBK("/tmp/中文 €.zva"));
}

TEST_F(DialogsTest, PopupMenuRunsTheChosenEnabledItem) {
    QWidget window;
    QMenu menu(&window);
    int added = 0, deleted = 0, hidden = 0;
    QObject::connect(menu.addAction(QString::fromUtf8("添加分类")), &QAction::triggered, [&] { ++added; });
    menu.addSeparator();
    QAction* del = menu.addAction(QString::fromUtf8("删除分类"));
    QObject::connect(del, &QAction::triggered, [&] { ++deleted; });
    QAction* h = menu.addAction(QString::fromUtf8("隐藏"));
    QObject::connect(h, &QAction::triggered, [&] { ++hidden; });
    h->setVisible(false);

    RtTestAnswerPopupMenu(GBK("添加分类"));
    EXPECT_TRUE(RtPopupMenu(&window, &menu));
    EXPECT_EQ(added, 1);
    // The log lists the items on offer, one per line; the separator and the hidden item leave no
    // line.
    EXPECT_EQ(RtTestDialogLog().back().text, GBK("添加分类") + "\n" + GBK("删除分类"));

    del->setEnabled(false);
    RtTestAnswerPopupMenu(GBK("删除分类"));
    // A disabled item is still visible, but choosing it makes the call return false and does not
    // trigger its action.
    EXPECT_FALSE(RtPopupMenu(&window, &menu));
    RtTestAnswerPopupMenu(GBK("隐藏"));
    EXPECT_FALSE(RtPopupMenu(&window, &menu));
    RtTestAnswerPopupMenu("");
    EXPECT_FALSE(RtPopupMenu(&window, &menu));
    // Neither the disabled nor the hidden item's handler ran in any of the calls above.
    EXPECT_EQ(deleted + hidden, 0);
}

}  // namespace
