// Line ends, typing into a read-only editor, the right button around a
// context menu and the scan codes of key messages, through input events as
// the platform delivers them.
#include "EditorTestSupport.h"

#include "EditorMessages.h"
#include "GbkLiteral.h"

#include <QClipboard>
#include <QMenu>
#include <QTest>
#include <QWindow>

namespace em = editor_msg;

namespace {

// --- line ends ---

TEST_F(EditorFixture, LinesEndInCrLfFromCreateOn) {
    EXPECT_EQ(editor.GetEOLMode(), 0);  // SC_EOL_CRLF
    EXPECT_TRUE(editor.SetPasteConvertEndings());
    QTest::keyClicks(Sci(), "$a = 1");
    // Both keys arrive with the text "\r" alone, so the "\n" in the expected text has to come from
    // the editor's line-end mode.
    Key(Qt::Key_Return, Qt::NoModifier, "\r");
    QTest::keyClicks(Sci(), "$b = 2");
    Key(Qt::Key_Enter, Qt::KeypadModifier, "\r");
    EXPECT_EQ(All(), "$a = 1\r\n$b = 2\r\n");
    // Two line ends make three lines, because the empty text after the last "\r\n" counts as a
    // line.
    EXPECT_EQ(editor.GetLineCount(), 3);
}

// The clipboard holds all three kinds of line end: a lone "\n", a lone "\r" and a "\r\n" pair. The
// pair must stay one line end; converting its halves one by one would leave an empty line between
// c and d.
TEST_F(EditorFixture, PastedLineEndsBecomeCrLf) {
    QGuiApplication::clipboard()->setText(QStringLiteral("a\nb\rc\r\nd"));
    editor.SetText("x");
    editor.GotoPos(1);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(All(), "xa\r\nb\r\nc\r\nd");
}

// --- typing into a read-only editor ---

TEST_F(EditorFixture, TypingIntoAReadOnlyEditorRaisesModifyAttemptPerCharacter) {
    editor.SetUtf8Mode(true);
    std::vector<HandlerCall> attempts;
    editor.BindEvent(CodeEditorEvent::ModifyAttemptReadOnly, Recorder(&attempts));
    editor.SetText("ab");
    editor.GotoPos(2);
    editor.SetReadOnly(true);
    Key(Qt::Key_X, Qt::NoModifier, "x");
    EXPECT_EQ(attempts.size(), 1u);
    // The count goes from 1 to 3 for this single commit, so the event is raised per character,
    // neither once per commit nor once per UTF-8 byte (the text has six).
    Type(QString::fromUtf8("中文"));  // an input-method commit of two characters
    EXPECT_EQ(attempts.size(), 3u);
    // Backspace inserts no text, yet it tries to change the document and so counts as an attempt
    // too.
    Key(Qt::Key_Backspace);
    EXPECT_EQ(attempts.size(), 4u);
    EXPECT_EQ(All(), "ab");
}

// The commit is handled one character at a time. The first raises attempt 1 and is dropped; the
// second raises attempt 2, whose handler lifts read-only, and that same character still goes in;
// the third meets a writable editor and raises nothing. Hence two attempts and the last two
// characters as text.
TEST_F(EditorFixture, AHandlerThatLiftsReadOnlyLetsTheCharacterIn) {
    editor.SetUtf8Mode(true);
    int attempts = 0;
    editor.BindEvent(CodeEditorEvent::ModifyAttemptReadOnly,
                     [&](std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                         std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t) {
                         if (++attempts == 2)
                             editor.SetReadOnly(false);
                         return std::intptr_t(0);
                     });
    editor.SetReadOnly(true);
    Type(QString::fromUtf8("甲乙丙"));
    EXPECT_EQ(attempts, 2);
    // The editor is in UTF-8 mode, but the text read back is compared as GBK.
    EXPECT_EQ(editor.GetTextRange(0), GBK("乙丙"));
}

// --- the right button and the context menu ---

class RightButtonTest : public EditorFixture {
  protected:
    // A right click through the window, as the window system delivers it: the
    // platform asks for the context menu at the press.
    void RightClick() {
        QWindow* window = parent.windowHandle();
        // A fatal assertion in a helper leaves only the helper; the calling test goes on with its
        // own checks.
        ASSERT_NE(window, nullptr);
        // The events go to the parent's window, so the point inside the text area is mapped to the
        // parent's coordinates first.
        const QPoint at = Sci()->viewport()->mapTo(&parent, QPoint(20, 10));
        QTest::mousePress(window, Qt::RightButton, Qt::NoModifier, at);
        QTest::mouseRelease(window, Qt::RightButton, Qt::NoModifier, at);
    }
    void CloseMenus() {
        while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }
};

TEST_F(RightButtonTest, TheMenuOpensAfterTheReleaseWhichReachesItsHandler) {
    std::vector<std::string> order;
    editor.BindEvent(CodeEditorEvent::RButtonDown,
                     [&](std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                         std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t) {
                         order.push_back("down");
                         return std::intptr_t(0);
                     });
    editor.BindEvent(CodeEditorEvent::RButtonUp,
                     [&](std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                         std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t) {
                         order.push_back("up");
                         return std::intptr_t(0);
                     });
    CodeEditorSetMenuHook([&](QMenu*, const QPoint&, QWidget*) {
        order.push_back("menu");
        return 1;
    });
    editor.SetPopupMenu(1);
    RightClick();
    EXPECT_EQ(order, (std::vector<std::string>{"down", "up", "menu"}));

    // The owner's menu the same way.
    QMenu ownerMenu;
    ownerMenu.addAction("x");
    // Besides 0 and 1, the argument can carry the address of a QMenu. The menu is a local of the
    // test, so it outlives the click that uses it.
    editor.SetPopupMenu(reinterpret_cast<std::intptr_t>(&ownerMenu));
    order.clear();
    RightClick();
    EXPECT_EQ(order, (std::vector<std::string>{"down", "up", "menu"}));
}

// An open popup grabs the mouse in Qt, so a menu opened at the press could take the release away
// from the editor. The handler must get one release with the menu (mode 1) and without it (mode
// 0).
TEST_F(RightButtonTest, AShownMenuDoesNotTakeTheRelease) {
    std::vector<HandlerCall> up;
    editor.BindEvent(CodeEditorEvent::RButtonUp, Recorder(&up));
    for (std::intptr_t mode : {std::intptr_t(1), std::intptr_t(0)}) {
        SCOPED_TRACE(mode);
        up.clear();
        editor.SetPopupMenu(mode);
        RightClick();  // the real menu, shown without waiting
        EXPECT_EQ(up.size(), 1u);
        EXPECT_EQ(QApplication::activePopupWidget() != nullptr, mode == 1);
        // A menu left open from mode 1 would still be the active popup in the mode 0 round and
        // fail its check.
        CloseMenus();
    }
}

TEST_F(RightButtonTest, ASwallowedReleaseOpensNoMenu) {
    std::vector<HandlerCall> up;
    // The extra argument 1 makes this recorder swallow the release, while the plain Recorder(&up)
    // of the test above lets it go on to the menu.
    editor.BindEvent(CodeEditorEvent::RButtonUp, Recorder(&up, 1));
    int shown = 0;
    CodeEditorSetMenuHook([&](QMenu*, const QPoint&, QWidget*) { return ++shown; });
    editor.SetPopupMenu(1);
    RightClick();
    EXPECT_EQ(up.size(), 1u);
    EXPECT_EQ(shown, 0);
    // The next click whose release goes on opens it.
    editor.BindEvent(CodeEditorEvent::RButtonUp, nullptr);
    RightClick();
    // Exactly 1 also shows that the swallowed click left no menu pending; a late one would make it
    // 2.
    EXPECT_EQ(shown, 1);
}

// --- scan codes ---

// Key events as the X11 platform delivers them (native scan code = X key
// code = evdev code + 8) give the scan code and extended-key flag that the
// platform's key messages carry.
TEST_F(EditorFixture, KeyMessagesCarryThePlatformsScanCodes) {
    struct ScanCase {
        const char* name;
        int key;
        Qt::KeyboardModifiers mods;
        quint32 xKeyCode;
        unsigned scan;
        bool extended;
    };
    // Some keys share a scan code and differ only in the extended flag: 0x53 is Delete with it and
    // keypad Delete without it. For A, 38 - 8 = 30 = 0x1E is already the scan code, but Delete
    // gives 119 - 8 = 111 = 0x6F and must become 0x53, so subtracting 8 is not enough.
    const ScanCase cases[] = {
        {"Delete", Qt::Key_Delete, Qt::NoModifier, 119, 0x53, true},
        {"Insert", Qt::Key_Insert, Qt::NoModifier, 118, 0x52, true},
        {"Home", Qt::Key_Home, Qt::NoModifier, 110, 0x47, true},
        {"End", Qt::Key_End, Qt::NoModifier, 115, 0x4F, true},
        {"Page Up", Qt::Key_PageUp, Qt::NoModifier, 112, 0x49, true},
        {"Page Down", Qt::Key_PageDown, Qt::NoModifier, 117, 0x51, true},
        {"Left", Qt::Key_Left, Qt::NoModifier, 113, 0x4B, true},
        {"Up", Qt::Key_Up, Qt::NoModifier, 111, 0x48, true},
        {"Right", Qt::Key_Right, Qt::NoModifier, 114, 0x4D, true},
        {"Down", Qt::Key_Down, Qt::NoModifier, 116, 0x50, true},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, 104, 0x1C, true},
        {"keypad /", Qt::Key_Slash, Qt::KeypadModifier, 106, 0x35, true},
        {"right Ctrl", Qt::Key_Control, Qt::ControlModifier, 105, 0x1D, true},
        {"Menu", Qt::Key_Menu, Qt::NoModifier, 135, 0x5D, true},
        {"Num Lock", Qt::Key_NumLock, Qt::NoModifier, 77, 0x45, true},
        {"Pause", Qt::Key_Pause, Qt::NoModifier, 127, 0x45, false},
        {"A", Qt::Key_A, Qt::NoModifier, 38, 0x1E, false},
        {"Return", Qt::Key_Return, Qt::NoModifier, 36, 0x1C, false},
        {"left Ctrl", Qt::Key_Control, Qt::ControlModifier, 37, 0x1D, false},
        {"keypad Delete", Qt::Key_Delete, Qt::KeypadModifier, 91, 0x53, false},
        {"F12", Qt::Key_F12, Qt::NoModifier, 96, 0x58, false},
    };
    std::vector<HandlerCall> down, up;
    editor.BindEvent(CodeEditorEvent::KeyDown, Recorder(&down));
    editor.BindEvent(CodeEditorEvent::KeyUp, Recorder(&up));
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        down.clear();
        up.clear();
        // The two zeros are the native virtual key and native modifiers, so the scan code cannot
        // be taken from them. sendEvent delivers at once, so the handlers have run when it
        // returns.
        QKeyEvent press(QEvent::KeyPress, c.key, c.mods, c.xKeyCode, 0, 0);
        QCoreApplication::sendEvent(Sci(), &press);
        QKeyEvent release(QEvent::KeyRelease, c.key, c.mods, c.xKeyCode, 0, 0);
        QCoreApplication::sendEvent(Sci(), &release);
        // Exactly one call each is required before the elements are addressed below.
        ASSERT_EQ(down.size(), 1u);
        ASSERT_EQ(up.size(), 1u);
        for (const HandlerCall* call : {&down[0], &up[0]}) {
            // Bits 16 to 23 hold the scan code and bit 24 the extended flag: for Right, 0x4D with
            // the flag set puts 0x014D in the upper half. The unsigned cast keeps a set top bit
            // from spreading in the shifts.
            const auto lParam = static_cast<std::uint32_t>(call->args[1]);
            EXPECT_EQ((lParam >> 16) & 0xFF, c.scan);
            EXPECT_EQ((lParam >> 24) & 1, c.extended ? 1u : 0u);
        }
    }
}

}  // namespace
