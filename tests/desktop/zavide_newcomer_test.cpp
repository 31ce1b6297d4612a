// What a newcomer meets first, on a real X server with a window manager
// (Xvfb with openbox), driven by real key and mouse events: the examples
// window in front at start, Chinese typed into the editor, the find box, and
// the command tree's right button.
#include "EnvironmentFixture.h"

#include "CodeEditor.h"
#include "FindCommands.h"
#include "GbkLiteral.h"
#include "RtControls.h"
#include "RtIni.h"
#include "RtTree.h"
#include "RtUnits.h"
#include "RtWidgets.h"
#include "SmallWindows.h"

#include <Qsci/qsciscintillabase.h>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QListWidget>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>

namespace {

// One window-id property of an X window ("-root" for the root), as xprop
// shows it: every id it lists, in order.
std::vector<WId> WindowIds(const QStringList& window, const char* property) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), window + QStringList{QStringLiteral("-notype"), property});
    if (!xprop.waitForFinished(10000)) {
        return {};
    }
    std::vector<WId> ids;
    const QString out = QString::fromLatin1(xprop.readAllStandardOutput());
    const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto it = hex.globalMatch(out); it.hasNext();) {
        ids.push_back(static_cast<WId>(it.next().captured(0).toULongLong(nullptr, 16)));
    }
    return ids;
}

std::vector<WId> StackingBottomFirst() {
    return WindowIds({QStringLiteral("-root")}, "_NET_CLIENT_LIST_STACKING");
}

WId ActiveWindow() {
    const std::vector<WId> ids = WindowIds({QStringLiteral("-root")}, "_NET_ACTIVE_WINDOW");
    return ids.empty() ? 0 : ids.front();
}

WId TransientFor(WId window) {
    const std::vector<WId> ids = WindowIds(
        {QStringLiteral("-id"), QString::number(static_cast<qulonglong>(window))}, "WM_TRANSIENT_FOR");
    return ids.empty() ? 0 : ids.front();
}

// Where a window stands in the manager's stacking order; -1 when not there.
int StackPosition(WId window) {
    const std::vector<WId> order = StackingBottomFirst();
    const auto it = std::find(order.begin(), order.end(), window);
    return it == order.end() ? -1 : static_cast<int>(it - order.begin());
}

// The pop-up menus shown (the dialog hook records them in place of showing).
std::size_t PopupMenusShown() {
    const std::vector<RtDialogRecord> log = RtTestDialogLog();
    return static_cast<std::size_t>(std::count_if(log.begin(), log.end(), [](const RtDialogRecord& r) {
        return r.kind == RtDialogKind::PopupMenu && r.title == GBK("支持库");
    }));
}

bool Framed(QWidget* w) {
    const bool framed =
        QTest::qWaitFor([&] { return w->isVisible() && w->frameGeometry() != w->geometry(); }, 10000);
    if (!framed) {
        std::fprintf(stderr, "not framed: visible %d state %d geometry %d,%d %dx%d frame %d,%d %dx%d\n",
                     w->isVisible(), int(w->windowState()), w->geometry().x(), w->geometry().y(),
                     w->geometry().width(), w->geometry().height(), w->frameGeometry().x(),
                     w->frameGeometry().y(), w->frameGeometry().width(), w->frameGeometry().height());
    }
    return framed;
}

void Settle() {
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
    }
}

class NewcomerTest : public EnvironmentTest {
  protected:
    // A settings file with the window's frame and the examples entry.
    void WriteSettings(bool examplesAtStart) {
        const Text& s = GBK("窗口配置");
        RtIniWrite(SettingsFile(), s, "h", "700");
        RtIniWrite(SettingsFile(), s, "y", "1100");
        RtIniWrite(SettingsFile(), s, "d", "50");
        RtIniWrite(SettingsFile(), s, "z", "50");
        RtIniWrite(SettingsFile(), s, "wz", "0");
        RtIniWrite(SettingsFile(), GBK("例程提示"), GBK("是否启动"), examplesAtStart ? GBK("真") : GBK("假"));
    }
    // The examples window in front of the main window, owned by it, active,
    // with the keyboard focus inside it.
    void ExpectExamplesInFront(MainWindow* main) {
        ASSERT_TRUE(Framed(main));
        ASSERT_TRUE(QTest::qWaitFor([] { return RtWindowExists(ExamplesWindowClass()); }, 10000));
        QWidget* examples = ExamplesWindowClass().instance.data();
        ASSERT_TRUE(Framed(examples));
        const WId mainId = main->winId();
        const WId examplesId = examples->winId();
        EXPECT_TRUE(QTest::qWaitFor([&] { return StackPosition(examplesId) > StackPosition(mainId); }, 5000))
            << StackPosition(examplesId) << " " << StackPosition(mainId);
        EXPECT_GE(StackPosition(mainId), 0);
        EXPECT_EQ(TransientFor(examplesId), mainId);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ActiveWindow() == examplesId; }, 5000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == examples; }, 5000));
        // The keys go to its list: Down chooses the first example, which
        // the button opens.
        auto* ui = &static_cast<ExamplesWindow*>(examples)->ui;
        ASSERT_GT(ui->超级列表框1->count(), 0);
        ASSERT_EQ(QApplication::focusWidget(), ui->超级列表框1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        EXPECT_FALSE(ui->超级列表框1->selectedItems().isEmpty());
        QTest::mouseClick(ui->按钮1, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([] { return !RtWindowExists(ExamplesWindowClass()); }, 5000));
        EXPECT_GT(gMainEditor->GetTextLength(), 0);
    }
};

TEST_F(NewcomerTest, TheExamplesWindowOpensInFrontAtTheFirstRun) {
    MainWindow* w = StartEnvironment();
    ASSERT_NE(w, nullptr);
    ExpectExamplesInFront(w);
    EXPECT_TRUE(QTest::qWaitFor([] { return RtRunningThreads() == 0; }, 10000));
}

TEST_F(NewcomerTest, TheExamplesWindowOpensInFrontWhenTickedToRunAtStart) {
    WriteSettings(true);
    MainWindow* w = StartEnvironment();
    ASSERT_NE(w, nullptr);
    ExpectExamplesInFront(w);
}

// The main window active, the examples window off, the editor focused.
class NewcomerEditorTest : public NewcomerTest {
  protected:
    MainWindow* Start() {
        WriteSettings(false);
        MainWindow* w = StartEnvironment();
        if (w == nullptr || !Framed(w)) {
            return nullptr;
        }
        w->activateWindow();
        if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == w; }, 5000)) {
            return nullptr;
        }
        gMainEditor->GetEditorHandle()->setFocus();
        Settle();
        return w;
    }
    QsciScintillaBase* Editor() const { return gMainEditor->GetEditorHandle(); }
    QString EditorText() const {
        return QString::fromUtf8(gMainEditor->GetText(gMainEditor->GetTextLength() + 1));
    }
    // Key presses as the keyboard gives them: one per character.
    void Type(const QString& text) {
        for (QChar c : text) {
            const char16_t u = c.toUpper().unicode();
            const auto key = u < 0x80 ? static_cast<Qt::Key>(u) : Qt::Key_unknown;
            QTest::sendKeyEvent(QTest::Click, Editor(), key, QString(c), Qt::NoModifier);
        }
        Settle();
    }
    // An input method's commit.
    void Commit(const QString& text) {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(Editor(), &commit);
        Settle();
    }
};

TEST_F(NewcomerEditorTest, ChineseTypedOrCommittedKeepsSpaceAndEnter) {
    MainWindow* w = Start();
    ASSERT_NE(w, nullptr);
    QListWidget* list = w->ui.列表框_智能提示;
    const auto enter = [&] {
        QTest::keyClick(Editor(), Qt::Key_Return);
        Settle();
    };
    Type(QString::fromUtf8("// 好"));
    enter();
    Type(QString::fromUtf8("// 我 是 学生"));
    enter();
    Commit(QString::fromUtf8("$s = '单'"));
    enter();
    Commit(QString::fromUtf8("// 我"));
    Type(" ");
    Commit(QString::fromUtf8("是学生①"));
    Type(" ");
    Commit(QString::fromUtf8("ａ"));
    EXPECT_FALSE(RtUnitVisible(list));
    enter();
    EXPECT_EQ(EditorText(), QString::fromUtf8("// 好\r\n// 我 是 学生\r\n$s = '单'\r\n// 我 是学生① ａ\r\n"));
    // A letter still offers its words, and Space takes the first.
    Type("rg");
    ASSERT_TRUE(RtUnitVisible(list));
    QTest::keyClick(Editor(), Qt::Key_Space);
    Settle();
    EXPECT_TRUE(EditorText().endsWith(QString::fromUtf8("\r\n如果")));
}

TEST_F(NewcomerEditorTest, TheFirstSearchKeepsTheTypedTextAndF3FindsOn) {
    MainWindow* w = Start();
    ASSERT_NE(w, nullptr);
    gMainEditor->SetText(GBK("甲 abc 乙 abc 丙 abc"));
    gMainEditor->GotoPos(0);
    std::vector<int> starts;  // of the selection after each search
    auto selected = [&] {
        int start = 0;
        int end = 0;
        gMainEditor->GetSelection(&start, &end);
        EXPECT_EQ(end - start, 3);
        starts.push_back(start);
    };
    bool driven = false;
    // The find window is a dialog: it is driven from inside its own loop.
    QTimer::singleShot(0, [&] {
        FindWindow* f = FindWindowForm();
        if (f == nullptr || !Framed(f) || !QTest::qWaitForWindowActive(f)) {
            ADD_FAILURE() << "no find window in front";
            RtCloseWindow(FindWindowClass());
            return;
        }
        QComboBox* box = f->ui.组合框_查找内容;
        box->setFocus();
        box->lineEdit()->selectAll();
        QTest::keyClicks(box, "abc");
        for (int click = 0; click < 2; ++click) {
            QTest::mouseClick(f->ui.按钮_查找, Qt::LeftButton);
            Settle();
            EXPECT_EQ(box->currentText(), "abc") << click;
            selected();
        }
        EXPECT_EQ(box->count(), 1);  // the history holds the text once
        QTest::mouseClick(f->ui.按钮_关闭, Qt::LeftButton);
        driven = true;
    });
    QTest::keyClick(Editor(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(driven);
    // F3 in the main window, active again, finds the next one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == w; }, 5000));
    Editor()->setFocus();
    QTest::keyClick(Editor(), Qt::Key_F3);
    Settle();
    selected();
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_LT(starts[0], starts[1]);
    EXPECT_LT(starts[1], starts[2]);
}

// The tree takes the focus at a right click; a menu closed with Escape gives
// it back, and the tree then makes an item current without selecting it.
TEST_F(NewcomerEditorTest, ARightClickOnAnUnselectedItemThenEscapeSelectsNothing) {
    MainWindow* w = Start();
    ASSERT_NE(w, nullptr);
    QTreeWidget* tree = w->ui.树型框1;
    ASSERT_GT(tree->topLevelItemCount(), 0);
    const QPoint at = tree->visualItemRect(tree->topLevelItem(0)).center();
    const Text hint = RtEditContent(w->ui.编辑框_提示);
    QMenuBar* bar = w->menuBar();
    const QRect fileMenu = bar->actionGeometry(bar->actions().front());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QTest::mouseClick(tree->viewport(), Qt::RightButton, Qt::NoModifier, at);
        Settle();
        EXPECT_EQ(PopupMenusShown(), 0u);  // nothing selected: no menu
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, fileMenu.center());
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        if (QApplication::activePopupWidget() == nullptr) {
            QTest::keyClick(bar, Qt::Key_Escape);  // out of the menu bar too
        }
        Settle();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(RtTreeSelection(w->树型框1), -1);
        EXPECT_TRUE(tree->selectedItems().isEmpty());
        EXPECT_EQ(RtEditContent(w->ui.编辑框_提示), hint);
    }
    // A left click is a selection: the hint follows it, and a right click
    // then opens the menu 支持库.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    Settle();
    EXPECT_EQ(RtTreeSelection(w->树型框1), 0);
    EXPECT_NE(RtEditContent(w->ui.编辑框_提示), hint);
    QTest::mouseClick(tree->viewport(), Qt::RightButton, Qt::NoModifier, at);
    Settle();
    EXPECT_EQ(PopupMenusShown(), 1u);
}

}  // namespace

