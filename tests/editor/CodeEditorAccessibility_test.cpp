// The editing component tells assistive technology about edits and the caret
// only while one is active (the cost of that telling is a count from the
// document's start); the editor's own events come either way.
#include "EditorTestSupport.h"

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QAccessible>

#include <vector>

namespace {

// One event as Record copied it. offset is the change position for an edit and the new position
// for a caret move; text stays empty for a caret move.
struct Seen {
    QAccessible::Event type;
    int offset;
    QString text;
};

// Points at the running test's list between SetUp and TearDown. The update handler is a plain
// function pointer and can't capture the fixture, so it goes through this; null makes it drop
// events.
std::vector<Seen>* gSeen = nullptr;

// What a screen reader's arrival does: the platform's accessibility turns on.
bool SetAssistiveTechnology(bool on) {
    QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
    if (platform == nullptr) {
        return false;
    }
    platform->setActive(on);
    return true;
}

void Record(QAccessibleEvent* event) {
    // The handler is installed for the whole application, so events from other objects can arrive
    // too. They are dropped here, or another widget could spoil the check that an inactive run
    // records nothing.
    if (gSeen == nullptr || event->object() == nullptr ||
        qobject_cast<QsciScintillaBase*>(event->object()) == nullptr) {
        return;
    }
    switch (event->type()) {
        case QAccessible::TextInserted: {
            auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
            gSeen->push_back({e->type(), e->changePosition(), e->textInserted()});
            break;
        }
        case QAccessible::TextRemoved: {
            auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
            gSeen->push_back({e->type(), e->changePosition(), e->textRemoved()});
            break;
        }
        case QAccessible::TextCaretMoved: {
            auto* e = static_cast<QAccessibleTextCursorEvent*>(event);
            gSeen->push_back({e->type(), e->cursorPosition(), QString()});
            break;
        }
        default:
            break;
    }
}

class EditorAccessibility : public EditorFixture {
  protected:
    void SetUp() override {
        EditorFixture::SetUp();
        previous_ = QAccessible::installUpdateHandler(Record);
        gSeen = &seen_;
        editor.SetUtf8Mode(true);
        // 3 + 3 + 1 + 3 = 10 bytes in UTF-8. The modification counter is connected after this
        // call, so the initial text isn't counted.
        Sci()->SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, "甲乙\n丙");
        QObject::connect(Sci(), &QsciScintillaBase::SCN_MODIFIED, Sci(),
                         [this](int, int type, const char*, int, int, int, int, int, int, int) {
                             if ((type & (QsciScintillaBase::SC_MOD_INSERTTEXT |
                                          QsciScintillaBase::SC_MOD_DELETETEXT)) != 0) {
                                 ++modified_;
                             }
                         });
        // Lets pending events run before the list is cleared, so that what the setup caused isn't
        // taken for the test's own events.
        QApplication::processEvents();
        seen_.clear();
    }
    void TearDown() override {
        // The active state is process-wide and the inactive test asserts that it is off, so it
        // must not outlast this test.
        SetAssistiveTechnology(false);
        // Cleared while seen_ still exists, so a late event can't write to a destroyed list.
        gSeen = nullptr;
        QAccessible::installUpdateHandler(previous_);
        EditorFixture::TearDown();
    }
    // Types "好" at the end of the first line, paints, then takes it back.
    void TypeAndTakeBack() {
        editor.GotoPos(6);  // after 甲乙 (two characters of three bytes)
        QApplication::processEvents();
        seen_.clear();
        Type(QStringLiteral("好"));
        // repaint() paints at once instead of waiting for the event loop, so what painting
        // triggers for the insertion comes before the backspace.
        Sci()->viewport()->repaint();
        Key(Qt::Key_Backspace);
        Sci()->viewport()->repaint();
    }

    std::vector<Seen> seen_;
    int modified_ = 0;
    QAccessible::UpdateHandler previous_ = nullptr;
};

TEST_F(EditorAccessibility, InactiveTellsNothingButTheEditorEventsStillCome) {
    ASSERT_FALSE(QAccessible::isActive());
    TypeAndTakeBack();
    EXPECT_TRUE(seen_.empty());
    EXPECT_EQ(modified_, 2);
    EXPECT_EQ(editor.GetLength(), 10);
}

TEST_F(EditorAccessibility, ActiveTellsEditsAndTheCaretInCharacters) {
    ASSERT_TRUE(SetAssistiveTechnology(true));
    ASSERT_TRUE(QAccessible::isActive());
    TypeAndTakeBack();
    EXPECT_EQ(modified_, 2);
    bool inserted = false;
    bool removed = false;
    bool caretAfter = false;
    for (const Seen& s : seen_) {
        if (s.type == QAccessible::TextInserted) {
            inserted = s.offset == 2 && s.text == QStringLiteral("好");
        } else if (s.type == QAccessible::TextRemoved) {
            // A removal counts after a matching insertion. Its offset is 2 and not the byte
            // position 6, because two characters stand before it.
            removed = inserted && s.offset == 2 && s.text == QStringLiteral("好");
        } else if (s.type == QAccessible::TextCaretMoved && inserted && !removed) {
            // Between insertion and removal the caret must be told at 2 + 1 = 3; other caret
            // events in that stretch are tolerated.
            caretAfter = caretAfter || s.offset == 3;
        }
    }
    EXPECT_TRUE(inserted);
    EXPECT_TRUE(removed);
    EXPECT_TRUE(caretAfter);
}

}  // namespace
