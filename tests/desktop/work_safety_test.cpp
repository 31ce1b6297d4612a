// No ordinary key, answer or failed save loses the user's work: zavide and
// zavlibtool under a real window manager, driven by real key and mouse
// events, the real message and file dialogs and the window manager's close
// boxes, with the files compared byte for byte before and after.
#include "EnvironmentFixture.h"

#include "CodeEditor.h"
#include "Encoding.h"
#include "GbkLiteral.h"
#include "LibraryToolWindow.h"
#include "RtCodeSet.h"
#include "RtControls.h"
#include "RtIni.h"
#include "TextUtil.h"
#include "ToolCommands.h"
#include "UnwritableFolder.h"
#include "Update.h"
#include "ZavProject.h"

#include <Qsci/qsciscintillabase.h>
#include <QtGui/qguiapplication_platform.h>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <deque>
#include <functional>

namespace {

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Presses the close box of a top-level window the way the window manager
// does it: asked through _NET_CLOSE_WINDOW, the manager sends the window
// WM_DELETE_WINDOW.
void PressCloseBox(QWidget* window) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr) << "not on an X server";
    xcb_connection_t* c = x11->connection();
    const char name[] = "_NET_CLOSE_WINDOW";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    ASSERT_NE(atom, nullptr);
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window->windowHandle()->winId());
    event.type = atom->atom;
    event.data.data32[0] = XCB_CURRENT_TIME;
    event.data.data32[1] = 2;  // asked by the user's own tool
    free(atom);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

// What a dialog showed when it came up.
struct Shown {
    QString text;         // a message box's text; a file dialog's title; a menu's title
    QStringList buttons;  // a message box's buttons, in their order on screen
    QString fileName;     // a file dialog: the name it proposed
};

// Answers the dialogs and pop-up menus the programs show, one after another,
// as a user does: each step waits until the next one is shown and exposed,
// notes what it shows and acts on it with real events. A dialog that comes
// when no step is left is noted as unexpected and closed with Escape, so that
// a test fails instead of hanging.
class User : public QObject {
  public:
    using Action = std::function<void(QWidget*)>;

    User() {
        timer_.setInterval(20);
        connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
        timer_.start();
    }
    void Then(Action action) { steps_.push_back(std::move(action)); }
    bool Done() const { return steps_.empty() && pending_ == 0; }
    // Waits until every step has been taken and the condition holds.
    bool WaitFor(const std::function<bool()>& condition = [] { return true; }) {
        return QTest::qWaitFor([&] { return Done() && condition(); }, 15000);
    }

    std::vector<Shown> shown;
    int unexpected = 0;

  private:
    void Poll() {
        QWidget* w = QApplication::activePopupWidget();
        if (!w) {
            w = QApplication::activeModalWidget();
        }
        if (!w || w == last_.data() || !w->isVisible() || !w->windowHandle() ||
            !w->windowHandle()->isExposed()) {
            return;
        }
        last_ = w;
        Shown s;
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            s.text = box->text();
            for (QAbstractButton* b : box->findChild<QDialogButtonBox*>()->buttons()) {
                s.buttons << b->text();
            }
        } else if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
            s.text = dialog->windowTitle();
            s.fileName = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        } else if (auto* menu = qobject_cast<QMenu*>(w)) {
            s.text = menu->title();
        }
        shown.push_back(s);
        if (steps_.empty()) {
            ++unexpected;
            QTimer::singleShot(0, this, [target = QPointer<QWidget>(w)] {
                if (target) {
                    QTest::keyClick(target, Qt::Key_Escape);
                }
            });
            return;
        }
        // Run from a timer of its own: an action may bring up the next dialog
        // itself, in a loop of its own, and this timer must go on meanwhile
        // (a timer never fires inside its own handler).
        Action action = std::move(steps_.front());
        steps_.pop_front();
        ++pending_;
        QTimer::singleShot(0, this, [this, target = QPointer<QWidget>(w), action = std::move(action)] {
            if (target) {
                action(target);
            }
            --pending_;
        });
    }

    QTimer timer_;
    std::deque<Action> steps_;
    int pending_ = 0;  // actions taken but not yet run to their end
    QPointer<QWidget> last_;
};

// The captions of a message box's buttons without their keys ("是(&Y)" is
// 是), in the order 是, 否, 取消, 确定.
QStringList Captions(const Shown& box) {
    QStringList out;
    for (const char* caption : {"是", "否", "取消", "确定"}) {
        for (const QString& b : box.buttons) {
            if (b.startsWith(U(caption))) {
                out << U(caption);
            }
        }
    }
    return out;
}

// Text committed by an input method, as Chinese is typed.
void Commit(QWidget* target, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(target, &event);
}

// The button of a message box whose caption begins with the text (是, 否, 取消, 确定).
QAbstractButton* ButtonOf(QWidget* box, const char* caption) {
    for (QAbstractButton* b : box->findChild<QDialogButtonBox*>()->buttons()) {
        if (b->text().startsWith(U(caption))) {
            return b;
        }
    }
    return nullptr;
}

User::Action Click(const char* caption) {
    return [caption](QWidget* box) {
        QAbstractButton* b = ButtonOf(box, caption);
        ASSERT_NE(b, nullptr) << caption;
        QTest::mouseClick(b, Qt::LeftButton);
    };
}

User::Action Key(Qt::Key key) {
    return [key](QWidget* w) { QTest::keyClick(w, key); };
}

User::Action CloseBox() {
    return [](QWidget* w) { PressCloseBox(w); };
}

// Types the path into a file dialog's name box and presses its accept button.
User::Action ChooseFile(const std::string& path) {
    return [path](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        QLineEdit* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        name->selectAll();
        QTest::keyClick(name, Qt::Key_Delete);
        QTest::keyClicks(name, QString::fromStdString(path));
        const auto which =
            dialog->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save : QDialogButtonBox::Open;
        QPushButton* accept =
            dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(which);
        ASSERT_NE(accept, nullptr);
        QTest::mouseClick(accept, Qt::LeftButton);
    };
}

// Chooses the item of a pop-up menu by its caption, with the mouse.
User::Action Item(const char* caption) {
    return [caption](QWidget* w) {
        auto* menu = qobject_cast<QMenu*>(w);
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions()) {
            if (a->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&')) == U(caption)) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                return;
            }
        }
        ADD_FAILURE() << "no menu item " << caption;
        QTest::keyClick(menu, Qt::Key_Escape);
    };
}

Bytes FileBytes(const std::string& path) {
    return RtReadFile(path);
}

class WorkSafetyTest : public EnvironmentTest {
  protected:
    void SetUp() override {
        EnvironmentTest::SetUp();
        // The real dialogs from here on.
        RtTestEnableDialogHook(false);
        RtIniWrite(SettingsFile(), GBK("例程提示"), GBK("是否启动"), GBK("假"));
    }
    void TearDown() override {
        EXPECT_EQ(user_.unexpected, 0);
        EnvironmentTest::TearDown();
    }

    MainWindow* Start(std::vector<std::string> args = {}) {
        MainWindow* w = StartEnvironment(std::move(args));
        EXPECT_NE(w, nullptr);
        if (!w) {
            return nullptr;
        }
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        Editor()->setFocus();
        QApplication::processEvents();
        return w;
    }
    // A project file of the given GBK text in the program folder.
    std::string Project(const char* name, const Text& text) {
        const std::string path = ProgramFolder() + "/" + name;
        EXPECT_TRUE(RtWriteFile(path, EncodeProjectFile(text)));
        return path;
    }

    static QsciScintillaBase* Editor() { return gMainEditor->GetEditorHandle(); }
    // The editor's text as GBK.
    static Text EditorGbk() { return Utf8ToGbk(gMainEditor->GetText(gMainEditor->GetTextLength())); }
    static Text Caption() { return RtCaption(MainWindowForm()); }
    static Text Output() { return RtEditContent(MainWindowForm()->ui.编辑框_输出); }

    // Keys to the editor, as the keyboard sends them. The window's shortcuts
    // act only in the active window: after a dialog the manager gives the
    // activation back when it gets to it.
    static void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* window = Editor()->window();
        if (!window->isActiveWindow()) {
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        }
        QTest::keyClick(Editor(), static_cast<Qt::Key>(key), modifiers);
        QApplication::processEvents();
    }
    // Typed at the end of the text (digits and signs: no completion list).
    static void TypeAtEnd(const char* ascii) {
        QTest::keyClick(Editor(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(Editor(), QString::fromLatin1(ascii));
        QApplication::processEvents();
    }
    // Text pasted at the end with Ctrl+V, as from another program.
    static void PasteAtEnd(const QString& text) {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(Editor(), Qt::Key_End, Qt::ControlModifier);
        Press(Qt::Key_V, Qt::ControlModifier);
    }
    // A menu of the menu bar opened with the mouse, and its item chosen.
    void Choose(QMenu* menu, QAction* item) {
        MainWindow* w = MainWindowForm();
        QMenuBar* bar = w->ui.菜单栏;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 5000));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        QApplication::processEvents();
    }
    // The examples window opened from the help menu, its first example chosen and 确定 clicked.
    void OpenFirstExample() {
        MainWindow* w = MainWindowForm();
        Choose(w->ui.menuHelp, w->ui.actionExamples);
        auto* examples = dynamic_cast<ExamplesWindow*>(ExamplesWindowClass().instance.data());
        ASSERT_NE(examples, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(examples));
        QListWidget* list = examples->ui.超级列表框1;
        ASSERT_GT(list->count(), 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        QTest::mouseClick(examples->ui.按钮1, Qt::LeftButton);
        QApplication::processEvents();
    }
    // The example the examples window lists first, as the editor shows it.
    std::string FirstExample() {
        return gExampleProjectPaths.empty() ? std::string() : std::string(gExampleProjectPaths[0]);
    }

    User user_;
    bool agreed_ = false;  // the update commands' ask-to-save answer
};

TEST_F(WorkSafetyTest, UndoNeverBringsBackTheTextAWholeNewTextReplaced) {
    const Text text = GBK("输出 \"你好\"\r\n");
    const std::string p = Project("p.zav", text);
    const Bytes before = FileBytes(p);
    MainWindow* w = Start({p});
    ASSERT_NE(w, nullptr);
    // Opened at start: Ctrl+Z leaves it, Ctrl+S writes the same file.
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(EditorGbk(), text);
    Press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(FileBytes(p), before);

    // Opened through 打开 (Ctrl+O) and the file dialog.
    const Text second = GBK("第二个\r\n");
    const std::string q = Project("q.zav", second);
    const Bytes qBefore = FileBytes(q);
    user_.Then(ChooseFile(q));
    Press(Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(user_.WaitFor());
    EXPECT_EQ(EditorGbk(), second);
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(EditorGbk(), second);
    Press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(FileBytes(q), qBefore);
    EXPECT_EQ(FileBytes(p), before);

    // 新建 (Ctrl+N): nothing to undo into.
    Press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(EditorGbk(), "");
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(EditorGbk(), "");

    // A PHP file through the menu.
    const std::string php = ProgramFolder() + "/r.php";
    ASSERT_TRUE(RtWriteFile(php, std::string_view("<?php echo 1; ?>")));
    user_.Then(ChooseFile(php));
    Choose(w->ui.menuFile, w->ui.actionOpenPhpGbk);
    ASSERT_TRUE(user_.WaitFor());
    const Text fromPhp = EditorGbk();
    EXPECT_NE(fromPhp, "");
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(EditorGbk(), fromPhp);

    // An example from the examples window (the PHP text is not saved: 否).
    user_.Then(Click("否"));
    OpenFirstExample();
    ASSERT_TRUE(user_.WaitFor());
    ASSERT_FALSE(FirstExample().empty());
    const Text example = EditorGbk();
    EXPECT_EQ(example, ToCrLfLineEnds(DecodeProjectFile(FileBytes(FirstExample())).value_or("<refused>")));
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(EditorGbk(), example);
    // What is typed is still undone.
    TypeAtEnd("123");
    EXPECT_EQ(EditorGbk(), example + "123");
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(EditorGbk(), example);
}

// The question before the text is replaced or the program ends: 取消, Escape
// and the question's close box stop, with the text, the window and the file as
// they were; 否 goes on without saving; 是 saves and goes on.
TEST_F(WorkSafetyTest, TheSaveQuestionStopsOnCancelEscapeAndItsCloseBox) {
    const Text text = GBK("原来的工程\r\n");
    struct Command {
        const char* name;
        std::function<void()> run;
        std::function<bool()> wentOn;  // after 否: the command went on
        int dialogsAfterNo;            // file dialogs that follow 否 (cancelled with Escape)
    };
    const std::vector<Command> commands = {
        {"close box", [] { PressCloseBox(MainWindowForm()); },
         [] { return !RtWindowExists(MainWindowClass()); }, 0},
        {"退出", [this] { Choose(MainWindowForm()->ui.menuFile, MainWindowForm()->ui.actionExit); },
         [this] { return endCodes_ == std::vector<int>{0}; }, 0},
        {"新建", [] { Press(Qt::Key_N, Qt::ControlModifier); },
         [] { return EditorGbk().empty() && gCurrentProjectPath.empty(); }, 0},
        {"打开", [] { Press(Qt::Key_O, Qt::ControlModifier); }, [] { return true; }, 1},
        {"打开PHP文件",
         [this] { Choose(MainWindowForm()->ui.menuFile, MainWindowForm()->ui.actionOpenPhpGbk); },
         [] { return true; }, 1},
        {"例程", [this] { OpenFirstExample(); }, [this] { return gCurrentProjectPath == FirstExample(); }, 0},
        // The end for a new version and the restart after a data
        // synchronisation ask through the update commands' host.
        {"新版本/同步后重启", [this] { agreed_ = MainWindowUpdateHost().promptSaveIfModified(); },
         [this] { return agreed_; }, 0},
    };
    for (const Command& command : commands) {
        SCOPED_TRACE(command.name);
        const std::string p = Project("p.zav", text);
        const Bytes before = FileBytes(p);
        MainWindow* w = Start({p});
        ASSERT_NE(w, nullptr);
        TypeAtEnd("1");
        const Text edited = text + "1";
        ASSERT_EQ(EditorGbk(), edited);
        const Text caption = Caption();
        const std::vector<std::pair<const char*, User::Action>> stops = {
            {"取消", Click("取消")}, {"Escape", Key(Qt::Key_Escape)}, {"close box", CloseBox()}};
        for (const auto& [answer, action] : stops) {
            SCOPED_TRACE(answer);
            user_.shown.clear();
            user_.Then(action);
            agreed_ = true;
            command.run();
            ASSERT_TRUE(user_.WaitFor());
            // Time for a close or an end that should not come.
            QTest::qWait(200);
            ASSERT_EQ(user_.shown.size(), 1u);  // the question, and no file dialog after it
            EXPECT_EQ(user_.shown[0].text, U("文件已修改是否保存？"));
            EXPECT_EQ(Captions(user_.shown[0]), (QStringList{U("是"), U("否"), U("取消")}));
            ASSERT_TRUE(RtWindowExists(MainWindowClass()));
            EXPECT_TRUE(endCodes_.empty());
            EXPECT_EQ(EditorGbk(), edited);
            EXPECT_EQ(gCurrentProjectPath, p);
            EXPECT_EQ(Caption(), caption);
            EXPECT_FALSE(RtWindowExists(ExamplesWindowClass()) && command.name != std::string("例程"));
            EXPECT_EQ(FileBytes(p), before);
            if (command.name == std::string("新版本/同步后重启")) {
                EXPECT_FALSE(agreed_);
            }
        }
        // 否: the command goes on, the file stays as it was.
        user_.shown.clear();
        user_.Then(Click("否"));
        for (int i = 0; i < command.dialogsAfterNo; ++i) {
            user_.Then(Key(Qt::Key_Escape));
        }
        command.run();
        ASSERT_TRUE(user_.WaitFor([&] { return command.wentOn(); }));
        EXPECT_EQ(user_.shown.size(), 1u + command.dialogsAfterNo);
        EXPECT_EQ(FileBytes(p), before);
        CloseEnvironment();
        endCodes_.clear();
    }

    // 是: saved, then new.
    const std::string p = Project("p.zav", text);
    Start({p});
    TypeAtEnd("2");
    user_.Then(Click("是"));
    Press(Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(user_.WaitFor());
    EXPECT_EQ(FileBytes(p), EncodeProjectFile(text + "2"));
    EXPECT_EQ(EditorGbk(), "");

    // A text never saved asks its own question, with the same answers.
    TypeAtEnd("3");
    user_.shown.clear();
    user_.Then(Key(Qt::Key_Escape));
    PressCloseBox(MainWindowForm());
    ASSERT_TRUE(user_.WaitFor());
    QTest::qWait(200);
    ASSERT_EQ(user_.shown.size(), 1u);
    EXPECT_EQ(user_.shown[0].text, U("是否保存文件-以便下次开发？"));
    EXPECT_EQ(Captions(user_.shown[0]), (QStringList{U("是"), U("否"), U("取消")}));
    ASSERT_TRUE(RtWindowExists(MainWindowClass()));
    EXPECT_EQ(EditorGbk(), "3");
}

// Text from a PHP file is a new program: Ctrl+S asks for a path and never
// writes over the project that was open before.
TEST_F(WorkSafetyTest, TextFromAPhpFileIsANewUnsavedProgram) {
    const std::string p = Project("p.zav", GBK("$甲 = 1\r\n输出 $甲\r\n"));
    const Bytes before = FileBytes(p);
    MainWindow* w = Start({p});
    ASSERT_NE(w, nullptr);
    const std::string php = ProgramFolder() + "/other.php";
    ASSERT_TRUE(RtWriteFile(php, std::string_view("<?php echo strlen('abc'); ?>")));
    user_.Then(ChooseFile(php));
    Choose(w->ui.menuFile, w->ui.actionOpenPhpGbk);
    ASSERT_TRUE(user_.WaitFor());
    EXPECT_EQ(EditorGbk().find("<?php"), 0u);
    EXPECT_EQ(gCurrentProjectPath, "");
    EXPECT_EQ(Caption(), GBK("ZAV中文开发PHP程序 - 未保存工程文件"));
    // Ctrl+S: the save dialog, cancelled with Escape.
    user_.shown.clear();
    user_.Then(Key(Qt::Key_Escape));
    Press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(user_.WaitFor());
    ASSERT_EQ(user_.shown.size(), 1u);
    EXPECT_EQ(user_.shown[0].text, U("保存工程"));
    EXPECT_EQ(user_.shown[0].fileName, U("other.zav"));  // not the project's p.zav
    EXPECT_NE(Output().find(GBK("保存文件失败（用户取消保存）....\r\n")), Text::npos);
    EXPECT_EQ(FileBytes(p), before);
    // Saved under a path of its own.
    const std::string own = ProgramFolder() + "/from_php.zav";
    user_.Then(ChooseFile(own));
    Press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(user_.WaitFor());
    EXPECT_EQ(FileBytes(own), EncodeProjectFile(EditorGbk()));
    EXPECT_EQ(FileBytes(p), before);
    EXPECT_EQ(Caption(), GBK("ZAV中文开发PHP程序 - ") + own);
}

// A project that cannot be written: the save dialog comes, another path keeps
// the work; cancelled, the window and the text stay.
TEST_F(WorkSafetyTest, AFailedSaveOffersTheSaveDialog) {
    const std::string folder = ProgramFolder() + "/ro";
    ASSERT_TRUE(RtCreateFolder(folder));
    const std::string p = folder + "/p.zav";
    ASSERT_TRUE(RtWriteFile(p, EncodeProjectFile("old\r\n")));
    const Bytes before = FileBytes(p);
    Start({p});
    TypeAtEnd("11");
    const std::string other = ProgramFolder() + "/kept.zav";
    {
        UnwritableFolder guard(folder);
        if (!guard.ok()) {
            GTEST_SKIP() << "this file system cannot make a folder unwritable for this user";
        }
        user_.Then(ChooseFile(other));
        Press(Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(user_.WaitFor());
    }
    ASSERT_EQ(user_.shown.size(), 1u);
    EXPECT_EQ(user_.shown[0].text, U("保存工程"));
    EXPECT_EQ(user_.shown[0].fileName, U("p.zav"));  // the path that failed, to change
    EXPECT_NE(Output().find(GBK("保存文件失败（无法写入文件：") + p), Text::npos);
    EXPECT_EQ(FileBytes(p), before);
    EXPECT_EQ(FileBytes(other), EncodeProjectFile("old\r\n11"));
    EXPECT_EQ(gCurrentProjectPath, other);
    EXPECT_EQ(Caption(), GBK("ZAV中文开发PHP程序 - ") + other);
    CloseEnvironment();

    // Closing: 是, the write fails, the dialog is cancelled: nothing is lost.
    Start({p});
    TypeAtEnd("22");
    {
        UnwritableFolder guard(folder);
        user_.shown.clear();
        user_.Then(Click("是"));
        user_.Then(Key(Qt::Key_Escape));
        PressCloseBox(MainWindowForm());
        ASSERT_TRUE(user_.WaitFor());
        QTest::qWait(200);
    }
    ASSERT_EQ(user_.shown.size(), 2u);
    EXPECT_EQ(user_.shown[1].text, U("保存工程"));
    ASSERT_TRUE(RtWindowExists(MainWindowClass()));
    EXPECT_EQ(EditorGbk(), "old\r\n22");
    EXPECT_EQ(FileBytes(p), before);
}

// Characters GBK cannot spell are named, with their lines, before they would
// be saved as "?"; 否 saves nothing.
TEST_F(WorkSafetyTest, CharactersGbkCannotSpellAreNamedBeforeSaving) {
    const std::string p = Project("p.zav", GBK("$a = 1\r\n"));
    const Bytes before = FileBytes(p);
    Start({p});
    PasteAtEnd(U("// 한국어 €\r\n$b = 2 // 😀"));
    user_.Then(Click("否"));
    Press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(user_.WaitFor());
    ASSERT_EQ(user_.shown.size(), 1u);
    const QString question = user_.shown[0].text;
    EXPECT_TRUE(question.contains(U("第 2 行：한 국 어"))) << question.toStdString();
    EXPECT_TRUE(question.contains(U("第 3 行：😀"))) << question.toStdString();
    EXPECT_FALSE(question.contains(U("€")));
    EXPECT_TRUE(question.endsWith(U("是否仍然保存？")));
    EXPECT_EQ(Captions(user_.shown[0]), (QStringList{U("是"), U("否")}));
    EXPECT_EQ(FileBytes(p), before);
    EXPECT_NE(Output().find(GBK("保存文件失败（用户取消保存）....\r\n")), Text::npos);

    // 是: saved with "?" in their place, as the user was told.
    user_.shown.clear();
    user_.Then(Click("是"));
    Press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(user_.WaitFor());
    EXPECT_EQ(user_.shown.size(), 1u);
    EXPECT_EQ(FileBytes(p), EncodeProjectFile(GBK("$a = 1\r\n// ??? €\r\n$b = 2 // ?")));
    // The file now holds what the editor's text becomes in GBK: closing asks nothing.
    user_.shown.clear();
    PressCloseBox(MainWindowForm());
    ASSERT_TRUE(QTest::qWaitFor([] { return !RtWindowExists(MainWindowClass()); }, 10000));
    EXPECT_TRUE(user_.shown.empty());
}

// Each file dialog proposes a name of its own kind: the project's save dialog
// never proposes the PHP file just compiled.
TEST_F(WorkSafetyTest, EachFileDialogProposesANameOfItsOwnKind) {
    Start();
    PasteAtEnd(U("$a = 1"));
    const std::string php = ProgramFolder() + "/site.php";
    user_.Then(ChooseFile(php));
    Press(Qt::Key_F7);
    ASSERT_TRUE(user_.WaitFor([&] { return RtFileExists(php); }));
    // Ctrl+S: the project's dialog proposes site.zav, beside the PHP file.
    const std::string project = ProgramFolder() + "/site.zav";
    user_.shown.clear();
    user_.Then(ChooseFile(project));
    Press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(user_.WaitFor());
    ASSERT_EQ(user_.shown.size(), 1u);
    EXPECT_EQ(user_.shown[0].fileName, U("site.zav"));
    EXPECT_EQ(FileBytes(project), EncodeProjectFile("$a = 1"));
    // The next compile proposes the PHP file again, not the project.
    user_.shown.clear();
    user_.Then(Key(Qt::Key_Escape));
    Press(Qt::Key_F7);
    ASSERT_TRUE(user_.WaitFor());
    ASSERT_EQ(user_.shown.size(), 1u);
    EXPECT_EQ(user_.shown[0].fileName, U("site.php"));
}

// zavlibtool: a name the library file cannot hold is refused when it is
// entered, and packing without a library name says so and writes nothing.
TEST_F(WorkSafetyTest, LibraryToolRefusesNamesItsFileCannotHold) {
    gToolCommands.clear();
    LibraryToolWindow tool;
    tool.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tool));
    auto* nameBox = tool.findChild<QLineEdit*>(U("编辑框_命令名"));
    auto* list = tool.findChild<QListWidget*>(U("列表框1"));
    auto* tree = tool.findChild<QTreeWidget*>(U("树型框1"));
    ASSERT_TRUE(nameBox && list && tree);
    QTest::mouseClick(nameBox, Qt::LeftButton);
    nameBox->selectAll();
    QTest::keyClick(nameBox, Qt::Key_Delete);
    QTest::keyClick(nameBox, Qt::Key_2);
    Commit(nameBox, U("倍"));
    user_.Then(Key(Qt::Key_Return));
    QTest::mouseClick(tool.findChild<QPushButton*>(U("按钮_添加命令")), Qt::LeftButton);
    ASSERT_TRUE(user_.WaitFor());
    ASSERT_EQ(user_.shown.size(), 1u);
    EXPECT_TRUE(user_.shown[0].text.startsWith(U("“2倍”不能作为命令名：")))
        << user_.shown[0].text.toStdString();
    EXPECT_EQ(list->count(), 0);

    // The library item deleted (right click, 删除分类, 是), then 打包库文件.
    const std::string library = ProgramFolder() + "/keep.zvl";
    ASSERT_TRUE(RtWriteFile(library, std::string_view("existing library")));
    const Bytes before = FileBytes(library);
    user_.shown.clear();
    user_.Then(Item("删除分类"));
    user_.Then(Click("是"));
    QTreeWidgetItem* root = tree->topLevelItem(0);
    const QPoint at = tree->viewport()->mapTo(&tool, tree->visualItemRect(root).center());
    QTest::mouseClick(tool.windowHandle(), Qt::RightButton, Qt::NoModifier, at);
    ASSERT_TRUE(user_.WaitFor([&] { return tree->topLevelItemCount() == 0; }));
    user_.Then(Key(Qt::Key_Return));
    QTest::mouseClick(tool.findChild<QPushButton*>(U("按钮2")), Qt::LeftButton);
    ASSERT_TRUE(user_.WaitFor());
    ASSERT_EQ(user_.shown.size(), 3u);  // the menu, the question, the refusal: no file dialog
    EXPECT_TRUE(user_.shown[2].text.startsWith(U("支持库需要一个名称才能打包")))
        << user_.shown[2].text.toStdString();
    EXPECT_EQ(FileBytes(library), before);
    // Its work is dropped without the question on closing.
    tool.hide();
    gToolCommands.clear();
}

}  // namespace
