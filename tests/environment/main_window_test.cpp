// 窗口_主's design: the controls by name, the menus, the toolbar and the
// shortcut rule (only items of the menu bar act on their keys).
#include "EnvironmentFixture.h"

#include "CodeEditor.h"
#include "FindCommands.h"
#include "GbkLiteral.h"
#include "RtControls.h"
#include "RtMenu.h"

#include <Qsci/qsciscintillabase.h>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

namespace {

TEST_F(EnvironmentTest, ControlsCarryTheirNamesAndDesignRectangles) {
    // The design, before the first layout.
    MainWindow form;
    MainWindow* w = &form;
    struct Expected {
        const char* name;
        QRect rect;
    } controls[] = {
        {"工具条1", {0, 0, 994, 24}},
        {"高级选择夹2", {0, 25, 210, 450}},
        {"编辑框_搜索", {6, 7, 152, 25}},
        {"按钮_搜索", {160, 8, 48, 21}},
        {"树型框1", {0, 39, 210, 385}},
        {"树型框2", {0, 0, 210, 423}},
        {"高级选择夹1", {0, 479, 1097, 170}},
        {"编辑框_提示", {1, 23, 1092, 146}},
        {"编辑框_输出", {1, 23, 1092, 145}},
        {"列表框1", {1, 23, 1092, 146}},
        {"列表框_智能提示", {568, 88, 160, 184}},
    };
    for (const Expected& c : controls) {
        QWidget* control = w->findChild<QWidget*>(QString::fromUtf8(c.name));
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_EQ(control->geometry(), c.rect) << c.name;
    }
    EXPECT_TRUE(w->ui.列表框_智能提示->isHidden());
    EXPECT_EQ(RtEditContent(w->ui.编辑框_搜索), GBK("搜索命令"));
    EXPECT_EQ(w->ui.高级选择夹1->tabText(1), QStringLiteral("输出"));
    EXPECT_EQ(w->ui.高级选择夹1->tabToolTip(2), QStringLiteral("搜寻命令结果列表"));
    EXPECT_EQ(w->时钟1.Interval(), 0);
    EXPECT_EQ(w->时钟2.Interval(), 2000);
    EXPECT_EQ(w->通用对话框1.Filter, GBK("PHP工程（*.php）|*.php"));
}

TEST_F(EnvironmentTest, MenuBarHoldsTheSixMenusInOrder) {
    MainWindow* w = StartEnvironment();
    QStringList titles;
    for (QAction* a : w->menuBar()->actions()) {
        titles << a->text();
    }
    EXPECT_EQ(titles, (QStringList{"文件(&F)", "插入(I)", "编译(&C)", "设置(&U)", "插件(&I)", "帮助(&H)"}));
    // The 设置(&U) menu ends with a separator.
    EXPECT_TRUE(w->ui.menuSettings->actions().last()->isSeparator());
    EXPECT_TRUE(RtMenuDisabled(w->ui.actionFindNext));
    EXPECT_TRUE(RtMenuDisabled(w->ui.actionFindPrevious));
    EXPECT_TRUE(RtMenuChecked(w->ui.actionOutputGbk));
    EXPECT_FALSE(RtMenuChecked(w->ui.actionOutputUtf8));
    EXPECT_TRUE(RtMenuChecked(w->ui.actionCompletionChinese));
    EXPECT_FALSE(RtMenuVisible(w->ui.actionComment));
    EXPECT_FALSE(RtMenuVisible(w->ui.actionUncomment));
    // Pop-up items show their key beside the caption; the caption stays.
    EXPECT_EQ(RtMenuCaption(w->ui.actionUndo), GBK("撤销(&U)"));
    EXPECT_TRUE(w->ui.actionUndo->text().endsWith(QStringLiteral("\tCtrl+Z")));
    EXPECT_EQ(w->MenuItem(GBK("调试运行")), w->ui.actionDebugRun);
}

TEST_F(EnvironmentTest, ToolbarEntriesCountSeparators) {
    MainWindow* w = StartEnvironment();
    const QList<QAction*> entries = w->ui.工具条1->actions();
    ASSERT_EQ(entries.size(), 14);
    const char* captions[] = {"新建", "打开", "保存", "关闭", "编译", "打开文件所在目录", "调试"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(entries[2 * i]->text(), QString::fromUtf8(captions[i]));
        EXPECT_TRUE(entries[2 * i + 1]->isSeparator());
    }
}

// One key press with the focus in the editor: which menu items chose.
struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* chosen;  // object name of the item that must act; "" = none
};

TEST_F(EnvironmentTest, OnlyMenuBarItemsActOnTheirKeys) {
    MainWindow* w = StartEnvironment();
    // The first run's examples window would come back in front of it.
    ASSERT_TRUE(QTest::qWaitFor([] { return RtWindowExists(ExamplesWindowClass()); }));
    RtCloseWindow(ExamplesWindowClass());
    w->activateWindow();
    QWidget* editor = gMainEditor->GetEditorHandle();
    ASSERT_NE(editor, nullptr);
    const KeyCase cases[] = {
        {"Ctrl+N", Qt::Key_N, Qt::ControlModifier, "actionNew"},
        {"Ctrl+O", Qt::Key_O, Qt::ControlModifier, "actionOpen"},
        {"Ctrl+S", Qt::Key_S, Qt::ControlModifier, "actionSave"},
        {"Ctrl+F", Qt::Key_F, Qt::ControlModifier, "actionFind"},
        {"F7", Qt::Key_F7, Qt::NoModifier, "actionCompile"},
        {"Ctrl+F7", Qt::Key_F7, Qt::ControlModifier, "actionDebugRun"},
        {"F3 while disabled", Qt::Key_F3, Qt::NoModifier, ""},
        {"F2 while disabled", Qt::Key_F2, Qt::NoModifier, ""},
        {"Ctrl+M", Qt::Key_M, Qt::ControlModifier, ""},
        {"Ctrl+K", Qt::Key_K, Qt::ControlModifier, ""},
        {"Ctrl+F5", Qt::Key_F5, Qt::ControlModifier, ""},
        {"Ctrl+F6", Qt::Key_F6, Qt::ControlModifier, ""},
        {"F6", Qt::Key_F6, Qt::NoModifier, ""},
        {"Shift+F6", Qt::Key_F6, Qt::ShiftModifier, ""},
    };
    const QList<QAction*> all = w->findChildren<QAction*>();
    // Ctrl+F opens the find window as a dialog: close it as soon as it shows.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (RtWindowExists(FindWindowClass())) {
            RtCloseWindow(FindWindowClass());
        }
    });
    closer.start(10);
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (QAction* a : all) {
            spies.push_back(std::make_unique<QSignalSpy>(a, &QAction::triggered));
        }
        // In front again after the find window that Ctrl+F opened.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        w->activateWindow();
        (void)QTest::qWaitForWindowActive(w);
        editor->setFocus();
        QTest::keyClick(editor, c.key, c.modifiers);
        QApplication::processEvents();
        QStringList fired;
        for (size_t i = 0; i < spies.size(); ++i) {
            if (!spies[i]->isEmpty()) {
                fired << all[static_cast<int>(i)]->objectName();
            }
        }
        EXPECT_EQ(fired, *c.chosen ? QStringList{QString::fromLatin1(c.chosen)} : QStringList{});
        // Debug run without site settings opens the site-settings window: back to the main window.
        RtCloseWindow(SiteSettingsWindowClass());
        QApplication::processEvents();
        w->activateWindow();
    }
    // Enabled, F3 acts.
    RtMenuSetDisabled(w->ui.actionFindNext, false);
    QSignalSpy spy(w->ui.actionFindNext, &QAction::triggered);
    QTest::keyClick(editor, Qt::Key_F3);
    EXPECT_EQ(spy.count(), 1);
}

}  // namespace
