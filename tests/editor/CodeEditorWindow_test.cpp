// The editor's windows, its events and what handler results do.
#include "EditorTestSupport.h"

#include "CodeEditorEvent.h"
#include "EditorMessages.h"
#include "Encoding.h"
#include "GbkLiteral.h"

#include <QAction>
#include <QMenu>

namespace em = editor_msg;

namespace {

TEST_F(EditorFixture, CreateWithDefaultsGivesContainerOf400By350FilledByTheEditor) {
    QWidget* container = editor.GetContainerHandle();
    ASSERT_NE(container, nullptr);
    // The size comes from Create's defaults, and the component is fitted to the same rectangle.
    EXPECT_EQ(container->geometry(), QRect(0, 0, 400, 350));
    EXPECT_EQ(Sci()->parentWidget(), container);
    EXPECT_EQ(Sci()->geometry(), QRect(0, 0, 400, 350));
    EXPECT_TRUE(editor.IsCreated());
    EXPECT_FALSE(gNoTabInsertion);
    EXPECT_EQ(editor.GetModEventMask(), 0x7FFFF);
    EXPECT_NE(editor.directFunction, 0);
    EXPECT_NE(editor.directPointer, 0);
    EXPECT_FALSE(editor.SetVisible());  // the field, not the window's state
    EXPECT_NE(gEditorModuleBase, 0);
}

TEST(CodeEditorCreate, FailsWithoutTheComponentAfterMakingTheContainer) {
    QWidget parent;
    CodeEditor editor;
    // The module base is global and later tests need it, so it is saved and put back around the
    // failing call.
    const std::intptr_t saved = gEditorModuleBase;
    gEditorModuleBase = 0;
    EXPECT_FALSE(editor.Create(&parent));
    gEditorModuleBase = saved;
    // IsCreated speaks of the container, which exists by now. A caller has to look at Create's
    // result or the editor handle to know whether the component is there.
    EXPECT_TRUE(editor.IsCreated());
    EXPECT_EQ(editor.GetEditorHandle(), nullptr);
    // With no component the getters answer zero or an empty text, the same as before Create.
    EXPECT_EQ(editor.GetLength(), 0);
    EXPECT_EQ(editor.GetText(10), "");
}

TEST(CodeEditorCreate, MethodsBeforeCreateAnswerNothing) {
    CodeEditor editor;
    EXPECT_FALSE(editor.IsCreated());
    EXPECT_EQ(editor.GetLength(), 0);
    EXPECT_EQ(editor.GetTextRange(0), "");
    EXPECT_TRUE(editor.GetStyledText(0, 4).empty());
    EXPECT_EQ(editor.SendDirect(2006), 0);
    EXPECT_FALSE(editor.SetUtf8Mode());
    // A setter before Create does nothing and must not crash; the getters after it still answer
    // empty.
    editor.SetText("abc");
    EXPECT_EQ(editor.GetSelText(), "");
    EXPECT_EQ(editor.Width(), 0);
}

TEST_F(EditorFixture, ResizingTheContainerFitsTheEditorBeforeTheContainersOwnProcedure) {
    QRect seen;
    int sizeMessages = 0;
    // Slot 1 holds the container's own procedure and slot 0 the component's. It is copied before
    // being replaced, so the wrapper can pass messages on to it without calling itself.
    auto own = editor.data.replacedProcs[1];
    editor.data.replacedProcs[1] = [&](QWidget* w, unsigned m, std::uintptr_t wp, std::intptr_t lp) {
        if (m == em::kSize) {
            ++sizeMessages;
            // Reading the geometry inside the call is what proves the order: the component already
            // has its new size when the container's own procedure hears of the change.
            seen = Sci()->geometry();
        }
        return own(w, m, wp, lp);
    };
    editor.GetContainerHandle()->resize(600, 200);
    EXPECT_EQ(sizeMessages, 1);
    EXPECT_EQ(seen, QRect(0, 0, 600, 200));
    // Resizing through the editor's own method must fit the component as well: the width becomes
    // 300 and the height stays 200.
    editor.Move(std::nullopt, std::nullopt, 300);
    EXPECT_EQ(Sci()->geometry(), QRect(0, 0, 300, 200));
}

TEST_F(EditorFixture, NotificationsNotInTheTableGoToTheContainersOwnProcedure) {
    int ownCalls = 0;
    auto own = editor.data.replacedProcs[1];
    editor.data.replacedProcs[1] = [&](QWidget* w, unsigned m, std::uintptr_t wp, std::intptr_t lp) {
        ++ownCalls;
        return own(w, m, wp, lp);
    };
    QWidget* c = editor.GetContainerHandle();
    // A notification without a record, lParam 0, also goes to the container's own procedure.
    EXPECT_EQ(editor.ContainerProc(c, em::kNotify, 0, 0), 0);
    EXPECT_EQ(ownCalls, 1);
    // Five codes the table doesn't list; with the call above they bring the count to 6.
    for (unsigned code : {2005u, 2015u, 2012u, 2028u, 2100u}) {
        EditorNotification n;
        n.nmhdr.code = code;
        editor.ContainerProc(c, em::kNotify, 0, reinterpret_cast<std::intptr_t>(&n));
    }
    EXPECT_EQ(ownCalls, 6);
    EditorNotification listed;
    listed.nmhdr.code = em::kScnUpdateUi;  // no handler bound
    // A listed code is answered with 0 when no handler is bound and isn't passed on, so the count
    // stays at 6.
    EXPECT_EQ(editor.ContainerProc(c, em::kNotify, 0, reinterpret_cast<std::intptr_t>(&listed)), 0);
    EXPECT_EQ(ownCalls, 6);
}

// Every notification event with distinct record values, and the arguments its
// handler must receive.
struct NotifyCase {
    // One row of the table below: the code put into the record, the event it must raise, and the
    // arguments expected. An expected value of -1 stands for the record's text pointer, which is
    // compared as a string.
    unsigned code;
    CodeEditorEvent event;
    std::vector<std::intptr_t> expected;  // leading arguments; the rest must be 0
};

TEST_F(EditorFixture, EachNotificationReachesItsHandlerWithItsValues) {
    static const char kItem[] = "item";
    // The two Dwell rows share an event and differ in the last argument, 0 for the first code and
    // 1 for the second. Rows with an empty list expect ten zeros, even though the record's fields
    // are filled.
    const NotifyCase cases[] = {
        {2000, CodeEditorEvent::StyleNeeded, {11}},
        {2001, CodeEditorEvent::CharAdded, {12}},
        {2002, CodeEditorEvent::SavePointReached, {}},
        {2003, CodeEditorEvent::SavePointLeft, {}},
        {2004, CodeEditorEvent::ModifyAttemptReadOnly, {}},
        {2006, CodeEditorEvent::DoubleClick, {11, 13}},
        {2007, CodeEditorEvent::UpdateUi, {29}},
        {2009, CodeEditorEvent::MacroRecord, {18, 19, 20}},
        {2010, CodeEditorEvent::MarginClick, {24, 11, 13}},
        {2011, CodeEditorEvent::NeedShown, {11}},
        {2013, CodeEditorEvent::Painted, {}},
        {2016, CodeEditorEvent::Dwell, {11, 26, 27, 0}},
        {2017, CodeEditorEvent::Dwell, {11, 26, 27, 1}},
        {2014, CodeEditorEvent::UserListSelection, {25, -1, 11}},
        {2018, CodeEditorEvent::Zoom, {}},
        {2019, CodeEditorEvent::HotspotClick, {11, 13}},
        {2020, CodeEditorEvent::HotspotDoubleClick, {11, 13}},
        {2027, CodeEditorEvent::HotspotReleaseClick, {}},
        {2021, CodeEditorEvent::CallTipClick, {}},
        {2022, CodeEditorEvent::AutoCSelection, {-1, 11}},
        {2025, CodeEditorEvent::AutoCCancelled, {}},
        {2026, CodeEditorEvent::AutoCCharDeleted, {}},
        {2023, CodeEditorEvent::IndicatorClick, {11, 13}},
        {2024, CodeEditorEvent::IndicatorRelease, {11, 13}},
    };
    for (const NotifyCase& c : cases) {
        SCOPED_TRACE(c.code);
        std::vector<HandlerCall> calls;
        // 77 is the handler's result and must come back from ContainerProc, which shows that the
        // result is passed through unchanged.
        editor.BindEvent(c.event, Recorder(&calls, 77));
        EditorNotification n;
        n.nmhdr.code = c.code;
        // The numbers all differ, so an argument taken from the wrong field shows up as a wrong
        // value.
        n.position = 11;
        n.ch = 12;
        n.modifiers = 13;
        n.text = kItem;
        n.message = 18;
        n.wParam = 19;
        n.lParam = 20;
        n.margin = 24;
        n.listType = 25;
        n.x = 26;
        n.y = 27;
        n.updated = 29;
        EXPECT_EQ(editor.ContainerProc(editor.GetContainerHandle(), em::kNotify, 0,
                                       reinterpret_cast<std::intptr_t>(&n)),
                  77);
        ASSERT_EQ(calls.size(), 1u);
        for (std::size_t i = 0; i < 10; ++i) {
            // Positions past the expected list must hold 0, so a stray value in the later
            // arguments fails too.
            std::intptr_t want = i < c.expected.size() ? c.expected[i] : 0;
            if (want == -1) {
                EXPECT_STREQ(reinterpret_cast<const char*>(calls[0].args[i]), "item") << "argument " << i;
            } else {
                EXPECT_EQ(calls[0].args[i], want) << "argument " << i;
            }
        }
        // calls dies at the end of this round while the recorder still holds its address, so the
        // handler has to be unbound first.
        editor.BindEvent(c.event, nullptr);
    }
}

TEST_F(EditorFixture, ModifiedTextArrivesInTheAnsiCodePageWithTheUtf8Length) {
    editor.SetUtf8Mode(true);
    std::vector<std::intptr_t> lengths;
    std::vector<Text> texts;
    std::vector<std::intptr_t> types;
    editor.BindEvent(CodeEditorEvent::Modified,
                     [&](std::intptr_t position, std::intptr_t type, std::intptr_t text, std::intptr_t length,
                         std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                         std::intptr_t) -> std::intptr_t {
                         // Modification events come for other changes as well; just the insertions
                         // carry the text that this test checks.
                         if (type & 0x1) {  // SC_MOD_INSERTTEXT
                             EXPECT_EQ(position, 0);
                             // Copied during the call, reading up to the closing zero. The length
                             // can't be used for this, because it counts UTF-8 bytes and the text
                             // is in GBK.
                             texts.emplace_back(reinterpret_cast<const char*>(text));
                             lengths.push_back(length);
                         }
                         types.push_back(type);
                         return 0;
                     });
    editor.SetText(GBK("中文"));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], GBK("中文"));
    // Two characters of three UTF-8 bytes make 6, while the text handed over has 4. A handler that
    // reads length bytes from it would run past its end.
    EXPECT_EQ(lengths[0], 6);
}

TEST_F(EditorFixture, TypingRaisesCharAddedFromTheComponent) {
    std::vector<HandlerCall> calls;
    editor.BindEvent(CodeEditorEvent::CharAdded, Recorder(&calls));
    // The key passes through the component, so the event comes from a real notification and not
    // from a record made up by the test.
    Key(Qt::Key_X, Qt::NoModifier, "x");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[0], 'x');
}

TEST_F(EditorFixture, KeyMessagesCarryVirtualKeysAndCharactersTheirGbkCodes) {
    editor.SetUtf8Mode(true);
    std::vector<HandlerCall> down, up, chars;
    editor.BindEvent(CodeEditorEvent::KeyDown, Recorder(&down));
    editor.BindEvent(CodeEditorEvent::KeyUp, Recorder(&up));
    editor.BindEvent(CodeEditorEvent::Char, Recorder(&chars));
    Key(Qt::Key_A, Qt::ShiftModifier, "A");
    ASSERT_EQ(down.size(), 1u);
    // The virtual key code of A; it is the same with or without Shift, while the character message
    // below carries the letter as typed.
    EXPECT_EQ(down[0].args[0], 0x41);
    EXPECT_EQ(down[0].args[1] & 0xFFFF, 1);  // repeat count
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].args[0], 0x41);
    // A release has the top two bits set: the key was down before, and it is now going up.
    EXPECT_EQ(static_cast<std::uint32_t>(up[0].args[1]) & 0xC0000000u, 0xC0000000u);
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(chars[0].args[0], 'A');
    EXPECT_EQ(chars[0].args[1], 0);

    chars.clear();
    // The code is the two GBK bytes with the lead byte high: D6 and D0 give 0xD6D0. The component
    // still receives the whole character, as the text check shows.
    Type(QString::fromUtf8("\xe4\xb8\xad"));  // one Chinese character, whole: its two GBK bytes
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(chars[0].args[0], 0xD6D0);
    EXPECT_EQ(editor.GetTextRange(0), "A" + GBK("中"));

    down.clear();
    Key(Qt::Key_F7);
    Key(Qt::Key_Return, Qt::NoModifier, "\r");
    Key(Qt::Key_Left);
    ASSERT_EQ(down.size(), 3u);
    // F7, Return and Left as virtual key codes, which differ from Qt's own key numbers.
    EXPECT_EQ(down[0].args[0], 0x76);
    EXPECT_EQ(down[1].args[0], 0x0D);
    EXPECT_EQ(down[2].args[0], 0x25);
}

// Each typed or committed character is one character message, raised after
// the characters before it are in the text: typed keys, an input method's
// commit of several characters, characters without a GBK form ("?").
TEST_F(EditorFixture, EachCharacterReachesTheHandlerWholeAfterTheOnesBefore) {
    editor.SetUtf8Mode(true);
    // What the handler saw at one character message: the code it was given and the text already in
    // the editor at that moment.
    struct Seen {
        std::intptr_t code;
        Text before;
    };
    std::vector<Seen> seen;
    editor.BindEvent(CodeEditorEvent::Char,
                     [&](std::intptr_t ch, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                         std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t) {
                         // The text is read inside the handler, before its own character is
                         // inserted, so a commit put in as one block would show too much or too
                         // little here.
                         seen.push_back({ch, editor.GetTextRange(0)});
                         return std::intptr_t(0);
                     });
    Key(0, Qt::NoModifier, QString::fromUtf8("好"));      // a key that gives a Chinese character
    // Six characters in one commit. The fifth lies outside the 16-bit range and takes two units in
    // a QString, yet it must raise one message, not two.
    Type(QString::fromUtf8("我是①ａ\xF0\x9F\x98\x80x"));  // one commit
    const std::vector<std::intptr_t> codes = {0xBAC3, 0xCED2, 0xCAC7, 0xA2D9, 0xA3E1, '?', 'x'};
    ASSERT_EQ(seen.size(), codes.size());
    Text typed;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].code, codes[i]);
        EXPECT_EQ(seen[i].before, typed);
        // Builds the text expected before the next message. Index 5 is the character without a GBK
        // form, which the converting getter gives as "?" too.
        typed += i == 5 ? Text("?") : GbkCharacterText(static_cast<std::uintptr_t>(codes[i]));
    }
    // The character without a GBK form is in the editor as typed.
    EXPECT_EQ(editor.GetLength(), 3 * 5 + 4 + 1);

    // A whole double-byte character made up as a character message, and one
    // given byte by byte, are inserted as typed.
    editor.SetText("");
    seen.clear();
    // The recording handler is unbound because the messages below are sent straight to the
    // procedure and aren't meant to be counted.
    editor.BindEvent(CodeEditorEvent::Char, nullptr);
    editor.EditorProc(Sci(), em::kChar, 0xD6D0, 0);
    // A lead byte alone inserts nothing complete; it has to be kept until the 0xC4 after it makes
    // up the second character.
    editor.EditorProc(Sci(), em::kChar, 0xCE, 0);
    editor.EditorProc(Sci(), em::kChar, 0xC4, 0);
    EXPECT_EQ(editor.GetTextRange(0), GBK("中文"));
    // "€" is GBK's one-byte character 0x80, not U+0080.
    editor.EditorProc(Sci(), em::kChar, 0x80, 0);
    // The plain letter shows that 0x80 wasn't held back as a lead byte waiting for its partner.
    editor.EditorProc(Sci(), em::kChar, 'a', 0);
    EXPECT_EQ(editor.GetTextRange(0), GBK("中文€a"));
}

// Keys as the platform's keyboard messages show them: with Alt (and without
// Ctrl) and F10 they are system keys, which raise no key or character event;
// Delete gives no character message.
struct KeyCase {
    // One key stroke and the number of events it must raise. name labels a failure, and text is
    // what the Qt key event carries, control characters included.
    const char* name;
    int key;
    Qt::KeyboardModifiers mods;
    const char* text;
    std::size_t downs, ups, chars;
};

TEST_F(EditorFixture, SystemKeysAndDeleteRaiseOnlyThePlatformsEvents) {
    // Ctrl together with Alt isn't a system key, so it raises down and up. Ctrl+A has a control
    // character as its text and so gives a character message, which Delete doesn't.
    const KeyCase cases[] = {
        {"Alt+X", Qt::Key_X, Qt::AltModifier, "x", 0, 0, 0},
        {"Alt+Shift+Down", Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier, "", 0, 0, 0},
        {"F10", Qt::Key_F10, Qt::NoModifier, "", 0, 0, 0},
        {"Ctrl+Alt+X", Qt::Key_X, Qt::ControlModifier | Qt::AltModifier, "", 1, 1, 0},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, "\x7f", 1, 1, 0},
        {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, "\x01", 1, 1, 1},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<HandlerCall> down, up, chars;
        editor.BindEvent(CodeEditorEvent::KeyDown, Recorder(&down));
        editor.BindEvent(CodeEditorEvent::KeyUp, Recorder(&up));
        editor.BindEvent(CodeEditorEvent::Char, Recorder(&chars));
        Key(c.key, c.mods, QString::fromLatin1(c.text));
        EXPECT_EQ(down.size(), c.downs);
        EXPECT_EQ(up.size(), c.ups);
        EXPECT_EQ(chars.size(), c.chars);
        // The vectors end with this round, so the recorders that point at them must be gone before
        // the next one.
        editor.BindEvent(CodeEditorEvent::KeyDown, nullptr);
        editor.BindEvent(CodeEditorEvent::KeyUp, nullptr);
        editor.BindEvent(CodeEditorEvent::Char, nullptr);
    }
    // Delete still reaches the component.
    editor.SetText("ab");
    // With the caret at 0, Delete takes the "a" and leaves "b"; keeping back the character message
    // must not stop the key itself.
    editor.GotoPos(0);
    Key(Qt::Key_Delete, Qt::NoModifier, "\x7f");
    EXPECT_EQ(All(), "b");
}

TEST_F(EditorFixture, AnAutoRepeatedKeyRaisesKeyDownsButNoKeyUpUntilReleased) {
    std::vector<HandlerCall> down, up;
    editor.BindEvent(CodeEditorEvent::KeyDown, Recorder(&down));
    editor.BindEvent(CodeEditorEvent::KeyUp, Recorder(&up));
    QKeyEvent first(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(Sci(), &first);
    // While a key is held, Qt can send release and press pairs marked as repeats. The marked
    // releases must raise nothing, which leaves three downs, 1 + 2, and a single up.
    for (int i = 0; i < 2; ++i) {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(Sci(), &release);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(Sci(), &press);
    }
    QKeyEvent last(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(Sci(), &last);
    ASSERT_EQ(down.size(), 3u);
    // This bit says that the key was already down before the message, which is how a handler tells
    // a repeat from a first press.
    EXPECT_EQ(static_cast<std::uint32_t>(down[2].args[1]) & 0x40000000u, 0x40000000u);  // repeat
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].args[0], 0x27);
}

TEST_F(EditorFixture, EnterIsAppliedBeforeItsCharacterMessageAndPrintableCharactersAfter) {
    std::vector<int> lengthsAtChar;
    editor.BindEvent(
        CodeEditorEvent::Char,
        [&](std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
            std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t) -> std::intptr_t {
            // The length at the time of the call shows whether the key has been applied yet.
            lengthsAtChar.push_back(editor.GetLength());
            return 0;
        });
    Key(Qt::Key_B, Qt::NoModifier, "b");
    Key(Qt::Key_Return, Qt::NoModifier, "\r");
    ASSERT_EQ(lengthsAtChar.size(), 2u);
    EXPECT_EQ(lengthsAtChar[0], 0);  // "b" not yet in the text
    // "b" is one byte, so a length above 1 means the break is in. The test doesn't say how long
    // the break is, since that depends on the line end mode.
    EXPECT_GT(lengthsAtChar[1], 1);  // the line break already is
}

TEST_F(EditorFixture, MouseMessagesCarryButtonFlagsAndThePackedPosition) {
    std::vector<HandlerCall> ld, lu, rd, ru;
    editor.BindEvent(CodeEditorEvent::LButtonDown, Recorder(&ld));
    editor.BindEvent(CodeEditorEvent::LButtonUp, Recorder(&lu));
    editor.BindEvent(CodeEditorEvent::RButtonDown, Recorder(&rd));
    editor.BindEvent(CodeEditorEvent::RButtonUp, Recorder(&ru));
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(30, 7), Qt::ShiftModifier);
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(31, 8));
    Mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, QPoint(40, 9), Qt::ControlModifier);
    Mouse(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, QPoint(41, 10));
    ASSERT_EQ(ld.size(), 1u);
    // The pressed button's own flag is included on a press, together with the keys held.
    EXPECT_EQ(ld[0].args[0], em::kMkLButton | em::kMkShift);
    EXPECT_EQ(ld[0].args[1], em::MakeLParam(30, 7));
    ASSERT_EQ(lu.size(), 1u);
    // On a release the button is no longer down, so its flag is missing and the value is 0.
    EXPECT_EQ(lu[0].args[0], 0);
    // x is in the low 16 bits and y above them: (8 << 16) | 31 = 524319. Written out here so that
    // MakeLParam itself is checked by one case.
    EXPECT_EQ(lu[0].args[1], (8 << 16) | 31);
    ASSERT_EQ(rd.size(), 1u);
    EXPECT_EQ(rd[0].args[0], em::kMkRButton | em::kMkControl);
    EXPECT_EQ(rd[0].args[1], em::MakeLParam(40, 9));
    ASSERT_EQ(ru.size(), 1u);
    EXPECT_EQ(ru[0].args[1], em::MakeLParam(41, 10));
}

TEST_F(EditorFixture, FocusMessagesRaiseTheirEventsAndGoOn) {
    std::vector<HandlerCall> in, out;
    // The recorders answer 1, the result that swallows keys and mouse input. For focus it must
    // have no effect, or the component would lose track of its focus state.
    editor.BindEvent(CodeEditorEvent::SetFocus, Recorder(&in, 1));
    editor.BindEvent(CodeEditorEvent::KillFocus, Recorder(&out, 1));
    QFocusEvent focusIn(QEvent::FocusIn, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(Sci(), &focusIn);
    EXPECT_EQ(editor.GetFocus(), true);  // the component saw it despite the result 1
    QFocusEvent focusOut(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(Sci(), &focusOut);
    EXPECT_EQ(in.size(), 1u);
    EXPECT_EQ(out.size(), 1u);
    EXPECT_EQ(editor.GetFocus(), false);
}

TEST_F(EditorFixture, OnlyAResultOfExactlyOneSwallowsKeysAndMouse) {
    // Captured by reference, so one bound handler can change its answer between the key strokes.
    // The same pattern is used for the other two results below.
    std::intptr_t charResult = 1;
    editor.BindEvent(CodeEditorEvent::Char, [&](std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                                                std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                                                std::intptr_t, std::intptr_t) { return charResult; });
    Key(Qt::Key_Q, Qt::NoModifier, "q");
    EXPECT_EQ(All(), "");
    // Any value other than 1 lets the input through; 2 is taken to show that it isn't a test for
    // nonzero.
    charResult = 2;
    Key(Qt::Key_Q, Qt::NoModifier, "q");
    EXPECT_EQ(All(), "q");

    std::intptr_t keyResult = 1;
    editor.BindEvent(CodeEditorEvent::KeyDown, [&](std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                                                   std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                                                   std::intptr_t, std::intptr_t) { return keyResult; });
    // Swallowing the key down must also stop the line break, so the text keeps its single line.
    Key(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(editor.GetLineCount(), 1);
    keyResult = 2;
    Key(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(editor.GetLineCount(), 2);

    editor.SetText("abcdef");
    editor.GotoPos(0);
    const int x = editor.PointXFromPosition(4);
    // Two pixels down, so the point lies inside the line and not on its upper edge.
    const int y = editor.PointYFromPosition(4) + 2;
    std::intptr_t mouseResult = 1;
    editor.BindEvent(
        CodeEditorEvent::LButtonDown,
        [&](std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
            std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t) { return mouseResult; });
    // With 1 the press doesn't reach the component and the caret stays at 0. The release is sent
    // both times, so no press is left open for the second try.
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(x, y));
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(x, y));
    EXPECT_EQ(editor.GetCurrentPos(), 0);
    mouseResult = 2;
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(x, y));
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(x, y));
    EXPECT_EQ(editor.GetCurrentPos(), 4);
}

TEST_F(EditorFixture, TabInsertsATabOrSpacesReplacingTheSelection) {
    editor.SetText("ab\ncd");
    editor.SetFocus(true);
    // The selection covers both lines. The component by itself would indent them, but here the Tab
    // replaces the whole selection with one tab.
    editor.SelectAll();
    std::vector<HandlerCall> down;
    editor.BindEvent(CodeEditorEvent::KeyDown, Recorder(&down));
    Key(Qt::Key_Tab, Qt::NoModifier, "\t");
    EXPECT_EQ(All(), "\t");
    EXPECT_TRUE(down.empty());  // no event for the Tab key itself
    // Without tabs the key inserts spaces, three here for a tab width of 3. They go after the tab
    // already in the text, since nothing is selected now.
    editor.SetUseTabs(false);
    editor.SetTabWidth(3);
    Key(Qt::Key_Tab, Qt::NoModifier, "\t");
    EXPECT_EQ(All(), "\t   ");
}

TEST_F(EditorFixture, ShiftTabPassesOnToTheComponentUnchanged) {
    editor.SetText("\tab");
    editor.SetFocus(true);
    editor.GotoPos(1);
    std::vector<HandlerCall> down;
    editor.BindEvent(CodeEditorEvent::KeyDown, Recorder(&down));
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(down.size(), 1u);
    // Qt reports Shift+Tab as a key of its own, but the handler gets the ordinary Tab code. Unlike
    // plain Tab, it does raise a key down.
    EXPECT_EQ(down[0].args[0], 0x09);
    EXPECT_EQ(All(), "ab");  // the component's own back-tab: one level less
}

TEST_F(EditorFixture, CreateWithNoTabInsertionTurnsItOffForEveryEditor) {
    CodeEditor second;
    // The last argument turns tab insertion off through a global flag, so it also changes the
    // fixture's editor, which was created without it.
    ASSERT_TRUE(second.Create(&parent, 0, 0, 200, 100, true));
    EXPECT_TRUE(gNoTabInsertion);
    editor.SetText("ab\ncd");
    editor.SetFocus(true);
    editor.SelectAll();
    Key(Qt::Key_Tab, Qt::NoModifier, "\t");
    EXPECT_EQ(All(), "\tab\n\tcd");  // the component indented the lines itself
    // The flag outlives both editors, and the default creation test expects it to be off.
    gNoTabInsertion = false;
}

TEST_F(EditorFixture, ContextMenuModeZeroShowsNothing) {
    int shown = 0;
    // The hook receives the menu in place of the user, so a test can inspect it without a menu
    // opening and waiting for input. Here it must not be called.
    CodeEditorSetMenuHook([&](QMenu*, const QPoint&, QWidget*) { return ++shown; });
    editor.SetPopupMenu(0);
    ContextMenu();
    EXPECT_EQ(shown, 0);
    // Sent straight to the procedure, the request counts as handled with 0 and still shows
    // nothing.
    EXPECT_EQ(editor.EditorProc(Sci(), em::kContextMenu, 0, 0), 0);
}

// A copy of what a menu showed. It is taken while the hook runs, because the next request deletes
// the built-in menu. The vectors run in step, one entry per action.
struct MenuState {
    std::vector<Text> captions;
    std::vector<int> ids;
    std::vector<bool> enabled;
    QWidget* owner = nullptr;
};

MenuState Inspect(QMenu* menu) {
    MenuState state;
    for (QAction* a : menu->actions()) {
        // Captions are compared in GBK, like the other texts in these tests.
        const std::u16string caption = a->text().toStdU16String();
        state.captions.push_back(U16ToGbk(caption));
        // The command number travels in the action's data; an action without a number gives 0.
        state.ids.push_back(a->data().toInt());
        state.enabled.push_back(a->isEnabled());
    }
    return state;
}

TEST_F(EditorFixture, BuiltInMenuListsItsItemsAndGreysWhatCannotBeDone) {
    std::vector<MenuState> seen;
    CodeEditorSetMenuHook([&](QMenu* menu, const QPoint&, QWidget* owner) {
        seen.push_back(Inspect(menu));
        seen.back().owner = owner;
        return 1;
    });
    // The answer tells whether the value was taken as an owner's menu. 1 asks for the built-in
    // one, so it is false.
    EXPECT_FALSE(editor.SetPopupMenu(1));
    ContextMenu();
    ASSERT_EQ(seen.size(), 1u);
    // 100 fills the two places between the groups, at indexes 2 and 7, so captions aren't checked
    // there. The indexes used below follow from this: 3 cut, 4 copy, 5 paste, 6 delete, 8 select
    // all.
    const std::vector<int> ids = {101, 102, 100, 103, 104, 105, 106, 100, 107};
    EXPECT_EQ(seen[0].ids, ids);
    EXPECT_EQ(seen[0].captions[0], GBK("撤销"));
    EXPECT_EQ(seen[0].captions[1], GBK("重做"));
    EXPECT_EQ(seen[0].captions[3], GBK("剪切"));
    EXPECT_EQ(seen[0].captions[4], GBK("复制"));
    EXPECT_EQ(seen[0].captions[5], GBK("粘贴"));
    EXPECT_EQ(seen[0].captions[6], GBK("删除"));
    EXPECT_EQ(seen[0].captions[8], GBK("全选"));
    EXPECT_EQ(seen[0].owner, Sci());
    // Empty text, empty history: undo, redo, cut, copy, delete greyed.
    const std::vector<bool> empty = {false, false, true, false, false, true, false, true, true};
    EXPECT_EQ(seen[0].enabled, empty);

    // Caret before a line end with no selection: delete still greyed. A whole
    // new text starts a new history: nothing to undo.
    editor.SetText("ab\ncd");
    // Position 2 is directly before the line break. Delete is greyed there although a character
    // follows, so the state depends on more than the end of the text.
    editor.GotoPos(2);
    ContextMenu();
    EXPECT_EQ(seen[1].enabled,
              (std::vector<bool>{false, false, true, false, false, true, false, true, true}));
    // Caret before a character: delete possible.
    editor.GotoPos(1);
    ContextMenu();
    EXPECT_TRUE(seen[2].enabled[6]);
    // Cut still needs a selection, even where delete can work on the character after the caret.
    EXPECT_FALSE(seen[2].enabled[3]);
    // A selection: cut, copy and delete possible.
    editor.SetSel(0, 2);
    ContextMenu();
    // "ab" is selected now, so the three items that work on a selection are enabled together.
    EXPECT_TRUE(seen[3].enabled[3]);
    EXPECT_TRUE(seen[3].enabled[4]);
    EXPECT_TRUE(seen[3].enabled[6]);
}

TEST_F(EditorFixture, ChoosingABuiltInItemRunsItsActionAndANewRequestReplacesTheMenu) {
    editor.SetPopupMenu(1);
    QMenu* last = nullptr;
    CodeEditorSetMenuHook([&](QMenu* menu, const QPoint&, QWidget*) {
        last = menu;
        return 1;
    });
    editor.SetText("abc");
    ContextMenu();
    ASSERT_NE(last, nullptr);
    // A QPointer turns null when its menu is deleted, so the deletion can be checked without
    // touching freed memory.
    QPointer<QMenu> first = last;
    for (QAction* a : last->actions()) {
        // 107 is select all. Triggering the action runs it as a user's choice would.
        if (a->data().toInt() == 107)
            a->trigger();  // select all
    }
    EXPECT_EQ(editor.GetSelText(), "abc");
    // The second request deletes the first menu and builds another. The hook has updated last by
    // then, and the global pointer must name the same new menu.
    ContextMenu();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(gEditorPopupMenu.data(), last);
}

TEST_F(EditorFixture, AnOwnersMenuIsShownInsteadAndOtherValuesReachTheComponent) {
    QMenu ownerMenu;
    ownerMenu.addAction("x");
    std::vector<QMenu*> shown;
    CodeEditorSetMenuHook([&](QMenu* menu, const QPoint&, QWidget*) {
        shown.push_back(menu);
        // The hook's result is arbitrary here; the test looks at which menu arrives and not at the
        // answer.
        return 5;
    });
    // The menu's address is passed as an integer. True says that it was recognised as a menu.
    EXPECT_TRUE(editor.SetPopupMenu(reinterpret_cast<std::intptr_t>(&ownerMenu)));
    ContextMenu();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], &ownerMenu);

    // A value that is no menu: the request goes to the component itself.
    int ownCalls = 0;
    // Slot 0 is the component's own procedure; the wrapper counts the context menu requests that
    // reach it and passes the messages on.
    auto own = editor.data.replacedProcs[0];
    editor.data.replacedProcs[0] = [&](QWidget* w, unsigned m, std::uintptr_t wp, std::intptr_t lp) {
        if (m == em::kContextMenu)
            ++ownCalls;
        return own(w, m, wp, lp);
    };
    // Neither 0, 1 nor a menu: no menu is shown by the editor, so the hook's count stays at one.
    EXPECT_FALSE(editor.SetPopupMenu(12345));
    editor.EditorProc(Sci(), em::kContextMenu, 0, 0);
    EXPECT_EQ(ownCalls, 1);
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(EditorFixture, MenuCommandHandlerDecidesWhetherTheBuiltInActionRuns) {
    editor.SetText("abc");
    // The appended letter is one undo step of its own. SetText starts a new history, so undo goes
    // back to "abc" and no further.
    editor.AppendText("d");
    ASSERT_TRUE(editor.CanUndo());
    std::intptr_t result = 0;
    std::vector<HandlerCall> calls;
    editor.BindEvent(CodeEditorEvent::MenuCommand,
                     [&](std::intptr_t id, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                         std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t) {
                         calls.push_back({{id}});
                         // 0 prevents the built-in action and 1 lets it run, the reverse of the
                         // key and mouse handlers, where 1 swallows the input.
                         return result;
                     });
    editor.EditorProc(Sci(), em::kCommand, 101, 0);
    EXPECT_EQ(All(), "abcd");  // prevented
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[0], 101);
    result = 1;
    editor.EditorProc(Sci(), em::kCommand, 101, 0);
    EXPECT_EQ(All(), "abc");
    // A command with lParam (not from a menu) reaches no handler.
    editor.EditorProc(Sci(), em::kCommand, 102, 99);
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(All(), "abc");
    // Without a handler the built-in action runs.
    editor.BindEvent(CodeEditorEvent::MenuCommand, nullptr);
    // Redoes the step undone above, which gives "abcd" again.
    editor.EditorProc(Sci(), em::kCommand, 102, 0);
    EXPECT_EQ(All(), "abcd");
}

TEST_F(EditorFixture, BindingAnUnknownIdChangesNothing) {
    editor.BindEvent(
        12345,
        [](std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
           std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t) -> std::intptr_t { return 1; });
    // Nothing else is bound in this test, so a single filled slot would mean that the unknown id
    // had landed somewhere.
    for (const CodeEditorHandler& h : editor.data.handlers) {
        EXPECT_FALSE(static_cast<bool>(h));
    }
}

TEST(CodeEditorEvents, IdsMapToTheirHandlerSlotsInTableOrder) {
    // The order is the rule being checked: the entry at index i belongs to slot i + 1. A new event
    // has to be added here at its place in the table.
    const int ids[] = {10000, 10101, 10200, 10300, 10400, 20102, 10501, 10613, 30103, 20203, 40100, 40200,
                       20300, 21000, 50100, 40300, 20400, 20500, 20600, 20700, 30200, 30300, 10700, 20800,
                       20900, 90001, 90002, 90003, 90004, 90005, 90006, 90007, 90008, 90009};
    // Both directions are checked, so that an id and its slot lead back to each other for the 34
    // entries.
    for (int slot = 1; slot <= 34; ++slot) {
        EXPECT_EQ(CodeEditorHandlerSlot(ids[slot - 1]), slot);
        EXPECT_EQ(CodeEditorEventOfSlot(slot), ids[slot - 1]);
    }
    // Slots start at 1, which leaves 0 free to mean "no such event".
    EXPECT_EQ(CodeEditorHandlerSlot(12345), 0);
    EXPECT_EQ(CodeEditorHandlerSlot(static_cast<int>(CodeEditorEvent::MenuCommand)), 14);
    EXPECT_EQ(CodeEditorHandlerSlot(static_cast<int>(CodeEditorEvent::KillFocus)), 34);
}

TEST(CodeEditorCopy, CopiesShareTheWindowsWhichRouteToTheirCreator) {
    QWidget parent;
    parent.show();
    // Made on the heap so that the creator can be destroyed while its copy lives on.
    auto* original = new CodeEditor;
    ASSERT_TRUE(original->Create(&parent));
    std::vector<HandlerCall> calls;
    original->BindEvent(CodeEditorEvent::Char, Recorder(&calls));
    // A copy takes over the window handles and makes no windows of its own, so text set through
    // one object is seen through the other.
    CodeEditor copy = *original;
    EXPECT_EQ(copy.GetEditorHandle(), original->GetEditorHandle());
    copy.SetText("x");
    EXPECT_EQ(original->GetText(10), "x");
    // Fetched before the creator goes, to send the key straight to the component.
    QsciScintillaBase* sci = copy.GetEditorHandle();
    // This must not destroy the windows, since the copy still reads from them below. The handlers
    // go with the creator, so the recorder stays empty.
    delete original;
    // The creator is gone: input goes on to the component without events.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Y, Qt::NoModifier, "y");
    QCoreApplication::sendEvent(sci, &press);
    EXPECT_TRUE(calls.empty());
    // The caret was still at the start after SetText, so "y" lands before "x".
    EXPECT_EQ(copy.GetText(10), "yx");
}

}  // namespace

namespace {

// Stands in for a main window with its own shortcuts. Qt offers a key press that a widget ignores
// to its parent, and this class counts those that get this far.
class KeyCountingWindow : public QWidget {
  public:
    int keys = 0;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        ++keys;
        // Accepting ends the key's way up, so it isn't offered to a further parent.
        event->accept();
    }
};

TEST(CodeEditorKeys, KeysTheEditorDoesNotUseReachTheParentWindow) {
    KeyCountingWindow window;
    window.show();
    CodeEditor editor;
    ASSERT_TRUE(editor.Create(&window));
    QKeyEvent f7(QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier);
    QCoreApplication::sendEvent(editor.GetEditorHandle(), &f7);
    // The component has no use for F7, and the key must pass through the container in between to
    // be counted once here.
    EXPECT_EQ(window.keys, 1);
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, "k");
    QCoreApplication::sendEvent(editor.GetEditorHandle(), &letter);
    // The letter was used by the editor and must not be handed on as well, or a window shortcut
    // could fire while the user types.
    EXPECT_EQ(window.keys, 1);
    EXPECT_EQ(editor.GetText(10), "k");
}

}  // namespace
