// The keyboard hook fed by the application's key events: key sequences sent
// as real key events to zavide's windows and the handler calls they make;
// F1 and F7 reaching their commands.
#include "EnvironmentFixture.h"

#include "CodeEditor.h"
#include "CommandHelp.h"
#include "GbkLiteral.h"
#include "HotKeys.h"
#include "KeyboardHook.h"
#include "Lookups.h"
#include "RtControls.h"
#include "RtWidgets.h"
#include "Shell.h"

#include <Qsci/qsciscintillabase.h>

#include <QtTest/qtestspontaneevent.h>
#include <QKeyEvent>
#include <QWindow>

#include <tuple>

namespace {

using Call = std::tuple<int, int, int>;  // modifier, virtual key, event
// The hook takes a plain function as its handler, which cannot carry state of its own, so the
// calls are collected here. Tests clear the list just before the keys they want to observe.
std::vector<Call> gCalls;

// Stands in for OnHotKey and stores its arguments without running a command.
void Record(int modifier, int virtualKey, int event) {
    gCalls.emplace_back(modifier, virtualKey, event);
}

// The first three kinds take the normal path, including the shortcut step. The raw kinds exist
// because that path offers no place for native key codes.
enum class Kind {
    Press,
    Release,
    Repeat,    // a held key's repeat, as the platform sends it: release and press, both auto-repeated
    RawPress,  // straight to the window with native codes (no shortcut step)
    RawRelease,
};

// The native codes matter for the raw kinds alone; SendStep does not pass them on for the others.
struct Step {
    Kind kind;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    quint32 scanCode = 0;  // X key code
    quint32 keySym = 0;    // X key symbol
};

// Letters give their lower-case character, so B, one after A, gives "b"; other keys give no text.
// The modifiers are not looked at.
QString TextOf(Qt::Key key) {
    return key >= Qt::Key_A && key <= Qt::Key_Z ? QString(QChar('a' + (key - Qt::Key_A))) : QString();
}

void SendStep(QWindow* window, const Step& s) {
    const QString text = TextOf(s.key);
    switch (s.kind) {
        case Kind::Press:
            qt_handleKeyEvent(window, QEvent::KeyPress, s.key, s.modifiers, text);
            break;
        case Kind::Release:
            qt_handleKeyEvent(window, QEvent::KeyRelease, s.key, s.modifiers, text);
            break;
        case Kind::Repeat:
            // Both halves are flagged as auto-repeat. The handler is expected to see one further
            // press for the pair and no release.
            qt_handleKeyEvent(window, QEvent::KeyRelease, s.key, s.modifiers, text, true);
            qt_handleKeyEvent(window, QEvent::KeyPress, s.key, s.modifiers, text, true);
            break;
        case Kind::RawPress:
        case Kind::RawRelease: {
            QKeyEvent event(s.kind == Kind::RawPress ? QEvent::KeyPress : QEvent::KeyRelease, s.key,
                            s.modifiers, s.scanCode, s.keySym, 0, text);
            // Marks the event as coming from the window system, which an event built by hand is
            // not.
            QSpontaneKeyEvent::setSpontaneous(&event);
            // notify is called directly because sendEvent would clear the spontaneous mark again.
            QCoreApplication::instance()->notify(window, &event);  // as the platform delivers it
            break;
        }
    }
    // Work queued by the key is finished before the next step, so the calls are recorded in the
    // order of the steps.
    QApplication::processEvents();
}

void Activate(QWidget* window) {
    window->activateWindow();
    // Activation is asynchronous on most platforms. Shortcuts depend on the active window, so keys
    // sent too early could take another path.
    ASSERT_TRUE(QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }));
}

class HotKeysTest : public EnvironmentTest {
  protected:
    MainWindow* Start() {
        MainWindow* w = StartEnvironment();
        // The held modifier is a global and would otherwise carry over from an earlier test in the
        // same process.
        gHeldModifierKey = 0;
        // OtherWindow loads this same window class, so an open one from start-up is closed first
        // and processed away.
        RtCloseWindow(ExamplesWindowClass());
        QApplication::processEvents();
        return w;
    }
    // Another zavide window, in front.
    RtForm* OtherWindow(MainWindow* w) {
        RtForm* other = RtLoadWindow(ExamplesWindowClass(), w, false);
        Activate(other);
        return other;
    }
    // Occurrences of the compile's first output line.
    static int Compiles(MainWindow* w) {
        const Text output = RtEditContent(w->ui.编辑框_输出);
        const Text line = GBK("正在保存文件....");
        int n = 0;
        // The search moves on by one byte after a hit. The output is expected to keep earlier
        // compiles, so the count is a running total, not the result of the last key.
        for (size_t at = output.find(line); at != Text::npos; at = output.find(line, at + 1)) {
            ++n;
        }
        return n;
    }
};

TEST_F(HotKeysTest, StartUpInstallsTheHookWithOnHotKey) {
    Start();
    EXPECT_NE(gKeyboardHook, 0);
    EXPECT_EQ(gHotKeyHandler, &OnHotKey);
    // A second installation keeps the first handler.
    InstallKeyboardHook(Record);
    EXPECT_EQ(gHotKeyHandler, &OnHotKey);
}

TEST_F(HotKeysTest, KeySequencesCallTheHandler) {
    MainWindow* w = Start();
    // A second installation keeps the first handler, so the one from start-up has to be removed
    // before Record can take its place.
    RemoveHotKeys();
    InstallKeyboardHook(Record);
    ASSERT_NE(gKeyboardHook, 0);
    QWindow* window = OtherWindow(w)->windowHandle();
    const auto ctrl = Qt::ControlModifier;
    const auto alt = Qt::AltModifier;
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<Call> calls;
        int heldAfter;
    };
    // In the expected calls, event 1 is a press and 2 a release. A modifier's press reports itself
    // as held, together with its left or right key; a release reports key 0. One modifier is
    // remembered at a time: the latest press replaces it and a modifier's release clears it. That
    // is why F1 comes with modifier 0 in the second case although Ctrl is still down.
    const Case cases[] = {
        {"Ctrl F7",
         {{Kind::Press, Qt::Key_Control},
          {Kind::Press, Qt::Key_F7, ctrl},
          {Kind::Release, Qt::Key_F7, ctrl},
          {Kind::Release, Qt::Key_Control, ctrl}},
         {{0x11, 0xA2, 1}, {0x11, 0x76, 1}, {0x11, 0, 2}, {0, 0, 2}},
         0},
        {"Shift released while Ctrl is held",
         {{Kind::Press, Qt::Key_Control},
          {Kind::Press, Qt::Key_Shift, ctrl},
          {Kind::Release, Qt::Key_Shift, ctrl | Qt::ShiftModifier},
          {Kind::Press, Qt::Key_F1, ctrl}},
         {{0x11, 0xA2, 1}, {0x10, 0xA0, 1}, {0, 0, 2}, {0, 0x70, 1}},
         0},
        {"a plain key's release keeps the modifier",
         {{Kind::Press, Qt::Key_Alt}, {Kind::Press, Qt::Key_A, alt}, {Kind::Release, Qt::Key_A, alt}},
         {{0x12, 0xA4, 1}, {0x12, 0x41, 1}, {0x12, 0, 2}},
         0x12},
        {"a held key repeats its presses",
         {{Kind::Press, Qt::Key_F1},
          {Kind::Repeat, Qt::Key_F1},
          {Kind::Repeat, Qt::Key_F1},
          {Kind::Release, Qt::Key_F1}},
         {{0, 0x70, 1}, {0, 0x70, 1}, {0, 0x70, 1}, {0, 0, 2}},
         0},
        {"right-hand modifiers by key symbol and by key code",
         {{Kind::RawPress, Qt::Key_Control, Qt::NoModifier, 105, 0xFFE4},
          {Kind::RawPress, Qt::Key_Shift, ctrl, 62, 0},
          {Kind::RawPress, Qt::Key_AltGr, ctrl | Qt::ShiftModifier, 108, 0xFE03},
          {Kind::RawRelease, Qt::Key_AltGr, ctrl | Qt::ShiftModifier, 108, 0xFE03},
          {Kind::RawPress, Qt::Key_Super_R, ctrl | Qt::ShiftModifier, 134, 0xFFEC},
          {Kind::RawPress, Qt::Key_Control, ctrl | Qt::ShiftModifier, 37, 0xFFE3}},
         {{0x11, 0xA3, 1}, {0x10, 0xA1, 1}, {0x12, 0xA5, 1}, {0, 0, 2}, {0x5B, 0x5C, 1}, {0x11, 0xA2, 1}},
         0x11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gCalls.clear();
        // Some cases end with a modifier held, such as the one with Alt, and the next case must
        // not start with it.
        gHeldModifierKey = 0;
        for (const Step& s : c.steps) {
            SendStep(window, s);
        }
        EXPECT_EQ(gCalls, c.calls);
        EXPECT_EQ(gHeldModifierKey, c.heldAfter);
    }
}

TEST_F(HotKeysTest, KeysOfTheMainWindowReachTheHandlerAndTheirReceiver) {
    MainWindow* w = Start();
    RemoveHotKeys();
    InstallKeyboardHook(Record);
    Activate(w);
    RtSetFocus(gMainEditor->GetEditorHandle());
    // Activating and focusing may have caused calls that do not belong to the keys below.
    gCalls.clear();
    QTest::keyClick(w->windowHandle(), Qt::Key_A);
    QTest::keyClick(w->windowHandle(), Qt::Key_B);
    EXPECT_EQ(gCalls, (std::vector<Call>{{0, 0x41, 1}, {0, 0, 2}, {0, 0x42, 1}, {0, 0, 2}}));
    EXPECT_EQ(gMainEditor->GetTextRange(0, 0), "ab");  // nothing was swallowed
    // F7 taken by the menu's shortcut still reaches the handler, once.
    gCalls.clear();
    QTest::keyClick(w->windowHandle(), Qt::Key_F7);
    // A key used up by a shortcut does not reach the focused widget as an ordinary press, so the
    // hook has to see it earlier, yet report it one time.
    EXPECT_EQ(gCalls, (std::vector<Call>{{0, 0x76, 1}, {0, 0, 2}}));
}

TEST_F(HotKeysTest, RemovedHookCallsNothing) {
    MainWindow* w = Start();
    RemoveHotKeys();
    EXPECT_EQ(gKeyboardHook, 0);
    RemoveHotKeys();  // twice is harmless
    EXPECT_EQ(gKeyboardHook, 0);
    // Record is installed and removed again, so the empty list below shows the effect of the
    // removal and not of a handler that was never there.
    InstallKeyboardHook(Record);
    RemoveHotKeys();
    gCalls.clear();
    QTest::keyClick(OtherWindow(w)->windowHandle(), Qt::Key_F1);
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(HotKeysTest, F1ShowsHelpFromAnyZavideWindow) {
    MainWindow* w = Start();
    gMainEditor->SetText("x = strlen");
    // Position 10 is the end of the text: four characters before the name and six in it. The
    // command is looked up from the word at the caret.
    gMainEditor->GotoPos(10);
    const Text expected = GBK("函数  strlen\r\n\r\n中文命令名：") + ChineseNameOf("strlen");
    // An empty name would make the expected text match help that lacks the Chinese command name.
    ASSERT_FALSE(ChineseNameOf("strlen").empty());
    for (bool inMain : {true, false}) {
        SCOPED_TRACE(inMain);
        // The help text and the tab are set to something else in both rounds, so the second cannot
        // pass on what the first left behind.
        RtEditSetContent(w->ui.编辑框_提示, "-");
        RtSetTabPage(w->ui.高级选择夹1, 2);
        QWindow* window = inMain ? w->windowHandle() : OtherWindow(w)->windowHandle();
        if (inMain) {
            Activate(w);
        }
        // The main window gets plain F1 and the other window F1 with Shift, so the command is also
        // tried with a modifier held.
        QTest::keyClick(window, Qt::Key_F1, inMain ? Qt::NoModifier : Qt::ShiftModifier);
        EXPECT_EQ(RtEditContent(w->ui.编辑框_提示), expected);
        EXPECT_EQ(RtTabPage(w->ui.高级选择夹1), 0);
    }
}

TEST_F(HotKeysTest, F7CompilesOnceInAnyZavideWindow) {
    MainWindow* w = Start();
    gMainEditor->SetText(GBK("输出 1\r\n"));
    Activate(w);
    QTest::keyClick(w->windowHandle(), Qt::Key_F7);  // the menu's shortcut
    EXPECT_EQ(Compiles(w), 1);
    QTest::keyClick(OtherWindow(w)->windowHandle(), Qt::Key_F7);  // the hook's handler
    EXPECT_EQ(Compiles(w), 2);
    QTest::keyClick(OtherWindow(w)->windowHandle(), Qt::Key_F7, Qt::ControlModifier);
    EXPECT_EQ(Compiles(w), 3);
    // Ctrl+F7 in the main window is the debug run alone.
    Activate(w);
    QTest::keyClick(w->windowHandle(), Qt::Key_F7, Qt::ControlModifier);
    EXPECT_EQ(Compiles(w), 3);
    // Closing by the close box (the text not saved: 否) removes the hook: F7
    // elsewhere does nothing then.
    RtTestAnswerMessageBox(kRtIdNo);
    EXPECT_TRUE(OnMainWindowQueryClose());
    EXPECT_EQ(gKeyboardHook, 0);
    QTest::keyClick(OtherWindow(w)->windowHandle(), Qt::Key_F7);
    EXPECT_EQ(Compiles(w), 3);
}

}  // namespace
