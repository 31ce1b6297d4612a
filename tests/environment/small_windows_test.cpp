// The examples, about and site-settings windows: their designs, the example
// list and how an example is opened, the run-at-start check box, the modal
// about window, the site settings stored in zavck.ini; the PHP setup page.
#include "EnvironmentFixture.h"

#include "CodeEditor.h"
#include "Encoding.h"
#include "GbkLiteral.h"
#include "Projects.h"
#include "RtControls.h"
#include "RtIni.h"
#include "RtWidgets.h"

#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QTimer>

namespace {

// Gives each test an examples folder with known content. Start has to come first, because it fills
// examples_ and starts the main window that OpenExamples and EditorGbk use.
class SmallWindowsTest : public EnvironmentTest {
  protected:
    // zavide with zav_l holding a.zav, b.zav and notes.txt.
    MainWindow* Start(const char* runAtStart = "假") {
        examples_ = ProgramFolder() + "/zav_l";
        // Removes an ordinary file of that name, which would make mkpath fail; an existing folder
        // is left as it is.
        QFile::remove(QString::fromStdString(examples_));
        QDir().mkpath(QString::fromStdString(examples_));
        RtWriteFile(examples_ + "/a.zav", EncodeProjectFile("A"));
        RtWriteFile(examples_ + "/b.zav", EncodeProjectFile("B"));
        RtWriteFile(examples_ + "/notes.txt", std::string_view("notes"));
        // The option is stored as GBK while the argument is UTF-8, hence the conversion. It has to
        // be in the file before the start reads it.
        RtIniWrite(SettingsFile(), GBK("例程提示"), GBK("是否启动"), Utf8ToGbk(runAtStart));
        MainWindow* w = StartEnvironment();
        gMainEditor->SetUtf8Mode(true);
        // Boxes from the start are dropped, so the log later holds only what the test caused.
        RtTestClearDialogs();
        return w;
    }
    // Goes through the menu entry as a user would. The result is null when no examples window is
    // open, so callers assert it before using it.
    ExamplesWindow* OpenExamples() {
        MainWindowForm()->ui.actionExamples->trigger();
        QApplication::processEvents();
        return dynamic_cast<ExamplesWindow*>(ExamplesWindowClass().instance.data());
    }
    static void DoubleClickRow(QListWidget* list, int row) {
        // The rectangle is in viewport coordinates, so the clicks must go to the viewport and not
        // to the list itself. A single click comes first, as with a real mouse.
        const QRect r = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }
    static Text EditorGbk() { return Utf8ToGbk(gMainEditor->GetText(gMainEditor->GetTextLength())); }
    // Deferred deletions are sent explicitly because processEvents alone does not deliver them.
    // Call it after closing a window; pointers to that window are invalid from then on.
    static void Settle() {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    std::string examples_;
};

TEST_F(SmallWindowsTest, ExamplesWindowDesign) {
    Start();
    ExamplesWindow* e = OpenExamples();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(RtCaption(e), GBK("例程："));
    EXPECT_EQ(e->parentWidget(), MainWindowForm());
    EXPECT_FALSE(e->isModal());
    EXPECT_EQ(RtWindowWidth(e), 402);
    EXPECT_EQ(RtWindowHeight(e), 363);
    EXPECT_EQ(e->minimumSize(), e->maximumSize());  // a fixed border
    const struct {
        const char* name;
        QRect rect;
    } controls[] = {{"图片框1", {0, 0, 394, 60}},
                    {"高级选择夹1", {0, 64, 394, 235}},
                    {"选择框1", {24, 307, 120, 14}},
                    {"按钮1", {317, 303, 57, 24}}};
    for (const auto& c : controls) {
        // The names are the designer's object names, so renaming a control breaks this lookup even
        // when its position stays the same.
        QWidget* control = e->findChild<QWidget*>(QString::fromUtf8(c.name));
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_EQ(control->geometry(), c.rect) << c.name;
    }
    // The list sits on a tab page, so its position is converted to the coordinates of the tab
    // control.
    EXPECT_EQ(e->ui.超级列表框1->mapTo(e->ui.高级选择夹1, QPoint(0, 0)), QPoint(2, 24));
    EXPECT_EQ(e->ui.高级选择夹1->tabText(0), QStringLiteral("例程"));
    EXPECT_EQ(RtCaption(e->ui.选择框1), GBK("在启动的时候运行"));
    EXPECT_EQ(RtCaption(e->ui.按钮1), GBK("确定"));
    // The picture keeps its own width of 400 and is not scaled to the control's 394.
    EXPECT_EQ(e->ui.图片框1->pixmap().size(), QSize(400, 60));
}

TEST_F(SmallWindowsTest, ListShowsOnlyProjectFilesAndADoubleClickOpensOne) {
    Start();
    ExamplesWindow* e = OpenExamples();
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(RtListViewCount(e->ui.超级列表框1), 2);
    EXPECT_EQ(RtListViewCaption(e->ui.超级列表框1, 0), "a.zav");
    EXPECT_EQ(RtListViewCaption(e->ui.超级列表框1, 1), "b.zav");
    EXPECT_EQ(gExampleProjectNames, (TextArray{"a.zav", "b.zav"}));
    // Names and paths run in parallel with the rows: the double click on row 1 below must load the
    // path at index 1, b.zav, whose content is B.
    EXPECT_EQ(gExampleProjectPaths, (TextArray{examples_ + "/a.zav", examples_ + "/b.zav"}));
    DoubleClickRow(e->ui.超级列表框1, 1);
    Settle();
    EXPECT_FALSE(RtWindowExists(ExamplesWindowClass()));
    EXPECT_EQ(EditorGbk(), "B");
    EXPECT_EQ(gCurrentProjectPath, examples_ + "/b.zav");
    EXPECT_EQ(RtCaption(MainWindowForm()), GBK("ZAV中文开发PHP程序 - ") + examples_ + "/b.zav");
}

TEST_F(SmallWindowsTest, OkWithoutASelectionOnlyCloses) {
    Start();
    gMainEditor->SetText("mine");
    ExamplesWindow* e = OpenExamples();
    ASSERT_NE(e, nullptr);
    QTest::mouseClick(e->ui.按钮1, Qt::LeftButton);
    Settle();
    EXPECT_FALSE(RtWindowExists(ExamplesWindowClass()));
    EXPECT_EQ(EditorGbk(), "mine");
    EXPECT_TRUE(RtTestDialogLog().empty());
}

TEST_F(SmallWindowsTest, AnEmptyExamplesFolderGivesAnEmptyList) {
    Start();
    // The files go after the start but before the window opens, so the list has to be read when
    // the window opens. notes.txt stays behind and must not appear.
    for (const char* f : {"/a.zav", "/b.zav"}) {
        RtDeleteFile(examples_ + f);
    }
    ExamplesWindow* e = OpenExamples();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(RtListViewCount(e->ui.超级列表框1), 0);
    QTest::mouseClick(e->ui.按钮1, Qt::LeftButton);
    Settle();
    EXPECT_FALSE(RtWindowExists(ExamplesWindowClass()));
}

TEST_F(SmallWindowsTest, ExampleAsksToSaveFirstAndStaysWhenTheSaveDidNotHappen) {
    Start();
    gMainEditor->SetText("unsaved work");
    ExamplesWindow* e = OpenExamples();
    ASSERT_NE(e, nullptr);
    RtListViewSetSelection(e->ui.超级列表框1, 0);
    // Yes to saving, but the file dialog is then cancelled, so nothing was saved. Loading the
    // example now would lose the text, so the window and the editor must stay as they were.
    RtTestAnswerMessageBox(kRtIdYes);
    RtTestAnswerFileDialog(false);
    QTest::mouseClick(e->ui.按钮1, Qt::LeftButton);
    Settle();
    ASSERT_FALSE(RtTestDialogLog().empty());
    EXPECT_EQ(RtTestDialogLog()[0].text, GBK("是否保存文件-以便下次开发？"));
    EXPECT_TRUE(RtWindowExists(ExamplesWindowClass()));
    EXPECT_EQ(EditorGbk(), "unsaved work");
    // 取消 stops as well; 否 goes on without saving.
    RtTestClearDialogs();
    RtTestAnswerMessageBox(kRtIdCancel);
    QTest::mouseClick(e->ui.按钮1, Qt::LeftButton);
    Settle();
    EXPECT_TRUE(RtWindowExists(ExamplesWindowClass()));
    EXPECT_EQ(EditorGbk(), "unsaved work");
    // The selection from the beginning is still in place, so No now loads row 0, a.zav, with the
    // content A.
    RtTestAnswerMessageBox(kRtIdNo);
    QTest::mouseClick(e->ui.按钮1, Qt::LeftButton);
    Settle();
    EXPECT_FALSE(RtWindowExists(ExamplesWindowClass()));
    EXPECT_EQ(EditorGbk(), "A");
}

TEST_F(SmallWindowsTest, RunAtStartCheckBoxFollowsAndWritesTheSetting) {
    Start("假");
    ExamplesWindow* e = OpenExamples();
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(RtButtonChecked(e->ui.选择框1));
    QTest::mouseClick(e->ui.选择框1, Qt::LeftButton);
    EXPECT_EQ(RtIniRead(SettingsFile(), GBK("例程提示"), GBK("是否启动")), GBK("真"));
    QTest::mouseClick(e->ui.选择框1, Qt::LeftButton);
    EXPECT_EQ(RtIniRead(SettingsFile(), GBK("例程提示"), GBK("是否启动")), GBK("假"));
    // An odd number of clicks leaves the box checked, so the reopened window can show it only by
    // reading the stored 真.
    QTest::mouseClick(e->ui.选择框1, Qt::LeftButton);
    RtCloseWindow(ExamplesWindowClass());
    Settle();
    // The old window has been destroyed, so the pointer has to be fetched again.
    e = OpenExamples();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(RtButtonChecked(e->ui.选择框1));
}

TEST_F(SmallWindowsTest, AboutWindowIsModalShowsTheVersionAndClosesOnItsButton) {
    Start();
    bool checked = false;
    // Must be queued before the menu entry is triggered: that call does not return until the
    // window closes, and this function runs inside its event loop.
    QTimer::singleShot(0, [&] {
        auto* a = dynamic_cast<AboutWindow*>(AboutWindowClass().instance.data());
        ASSERT_NE(a, nullptr);
        // A failed ASSERT leaves only this function and not the test, so the flag tells the outer
        // code that the window was really found.
        checked = true;
        EXPECT_EQ(RtCaption(a), GBK("关于-ZAV"));
        EXPECT_EQ(a->parentWidget(), nullptr);
        EXPECT_EQ(RtWindowWidth(a), 400);
        EXPECT_EQ(RtWindowHeight(a), 250);
        EXPECT_EQ(a->ui.按钮1->geometry(), QRect(168, 181, 72, 29));
        EXPECT_EQ(a->ui.编辑框1->geometry(), QRect(0, 60, 394, 110));
        EXPECT_TRUE(a->ui.编辑框1->isReadOnly());
        EXPECT_EQ(RtEditContent(a->ui.编辑框1), GBK("    本软件为记不住PHP命令者提供快速开发PHP "
                                                    "HTML，使用本软件必须有一点点HTML和PHP基础者才上手快"
                                                    "\r\n\r\n名称：ZAV快速开发框架\r\n版本：2.0\r\n"));
        EXPECT_EQ(RtCaption(a->ui.按钮1), GBK("确认"));
        EXPECT_EQ(a->focusWidget(), a->ui.按钮1);
        QTest::mouseClick(a->ui.按钮1, Qt::LeftButton);
    });
    // Without it, a button that fails to close the window would leave the test stuck in the modal
    // call.
    QTimer::singleShot(5000, [] { RtCloseWindow(AboutWindowClass()); });  // a safety net only
    MainWindowForm()->ui.actionAbout->trigger();
    EXPECT_TRUE(checked);
    Settle();
    EXPECT_FALSE(RtWindowExists(AboutWindowClass()));
}

TEST_F(SmallWindowsTest, SiteSettingsAreShownStoredAndShownAgain) {
    MainWindow* w = Start();
    // Written after the start and before the window opens, so the boxes must be filled from the
    // file on opening.
    RtIniWrite(SettingsFile(), GBK("环境设置"), GBK("站点目录"), "/var/www/old");
    RtIniWrite(SettingsFile(), GBK("环境设置"), GBK("站点域名"), "old.test");
    w->ui.actionSiteSettings->trigger();
    QApplication::processEvents();
    auto* s = dynamic_cast<SiteSettingsWindow*>(SiteSettingsWindowClass().instance.data());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(RtCaption(s), GBK("配置站点"));
    EXPECT_EQ(s->parentWidget(), nullptr);
    EXPECT_EQ(RtWindowWidth(s), 259);
    EXPECT_EQ(RtWindowHeight(s), 149);
    EXPECT_EQ(s->ui.按钮1->geometry(), QRect(72, 87, 120, 32));
    EXPECT_EQ(RtCaption(s->ui.标签1), GBK("域名："));
    EXPECT_EQ(RtCaption(s->ui.标签2), GBK("目录："));
    EXPECT_EQ(RtEditContent(s->ui.编辑框1), "old.test");
    EXPECT_EQ(RtEditContent(s->ui.编辑框2), "/var/www/old");

    s->ui.编辑框1->clear();
    QTest::keyClicks(s->ui.编辑框1, QStringLiteral("localhost:8080"));
    s->ui.编辑框2->clear();
    QTest::keyClicks(s->ui.编辑框2, QStringLiteral("/srv/"));
    // Sent as one commit string. Together with the keys typed before it, the box holds /srv/站点,
    // which is stored as GBK.
    QInputMethodEvent typed;  // Chinese arrives through the input method
    typed.setCommitString(QStringLiteral("站点"));
    QApplication::sendEvent(s->ui.编辑框2, &typed);
    QTest::mouseClick(s->ui.按钮1, Qt::LeftButton);
    Settle();
    EXPECT_FALSE(RtWindowExists(SiteSettingsWindowClass()));
    EXPECT_EQ(RtIniRead(SettingsFile(), GBK("环境设置"), GBK("站点域名")), "localhost:8080");
    EXPECT_EQ(RtIniRead(SettingsFile(), GBK("环境设置"), GBK("站点目录")), GBK("/srv/站点"));

    // Opened again: the stored values. The close box discards edits.
    w->ui.actionSiteSettings->trigger();
    QApplication::processEvents();
    s = dynamic_cast<SiteSettingsWindow*>(SiteSettingsWindowClass().instance.data());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(RtEditContent(s->ui.编辑框1), "localhost:8080");
    QTest::keyClicks(s->ui.编辑框1, QStringLiteral("x"));
    // Closes without the button, so the typed x must not reach the file.
    s->close();
    Settle();
    EXPECT_FALSE(RtWindowExists(SiteSettingsWindowClass()));
    EXPECT_EQ(RtIniRead(SettingsFile(), GBK("环境设置"), GBK("站点域名")), "localhost:8080");

    // Both boxes empty: two empty values.
    w->ui.actionSiteSettings->trigger();
    QApplication::processEvents();
    s = dynamic_cast<SiteSettingsWindow*>(SiteSettingsWindowClass().instance.data());
    ASSERT_NE(s, nullptr);
    s->ui.编辑框1->clear();
    s->ui.编辑框2->clear();
    QTest::mouseClick(s->ui.按钮1, Qt::LeftButton);
    Settle();
    // The default "missing" would come back if the entry had been removed, so this tells a stored
    // value from an absent one.
    EXPECT_EQ(RtIniRead(SettingsFile(), GBK("环境设置"), GBK("站点域名"), "missing"), "");
    EXPECT_EQ(RtIniRead(SettingsFile(), GBK("环境设置"), GBK("站点目录"), "missing"), "");
}

TEST_F(SmallWindowsTest, PhpSetupPageOpensPhpsDebianInstallationManual) {
    MainWindow* w = Start();
    RtTestOpenedUrls();
    w->ui.actionPhpSetupPage->trigger();
    // The whole array is compared, so a second address opened by the same menu entry would fail
    // just as a wrong one would.
    EXPECT_EQ(RtTestOpenedUrls(), (TextArray{"https://www.php.net/manual/en/install.unix.debian.php"}));
}

}  // namespace
