// Shared helpers of the editor widget tests: a shown parent window with one
// created editor, and input events sent the way the platform delivers them.
#pragma once

#include "CodeEditor.h"

#include <Qsci/qsciscintillabase.h>

#include <gtest/gtest.h>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <vector>

// Drives a real editor widget through Qt events and captures what its handlers are called with.
// The fixture creates the editor inside a shown parent before each test, and the input helpers
// depend on that having succeeded. They build events on the stack and deliver them with sendEvent,
// so delivery is finished when a helper returns.
struct HandlerCall {
    std::vector<std::intptr_t> args;
};

// A handler that records its ten arguments and answers `result`.
inline CodeEditorHandler Recorder(std::vector<HandlerCall>* calls, std::intptr_t result = 0) {
    // The lambda keeps the bare pointer, so the vector must outlive every copy of the handler.
    return
        [calls, result](std::intptr_t a, std::intptr_t b, std::intptr_t c, std::intptr_t d, std::intptr_t e,
                        std::intptr_t f, std::intptr_t g, std::intptr_t h, std::intptr_t i, std::intptr_t j) {
            calls->push_back({{a, b, c, d, e, f, g, h, i, j}});
            return result;
        };
}

class EditorFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        parent.resize(800, 600);
        parent.show();
        // A failure here leaves only this function; a derived SetUp that calls it carries on with
        // its own next line.
        ASSERT_TRUE(editor.Create(&parent));
        CodeEditorSetMenuHook({});
    }
    void TearDown() override { CodeEditorSetMenuHook({}); }

    QsciScintillaBase* Sci() { return editor.GetEditorHandle(); }

    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString()) {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QCoreApplication::sendEvent(Sci(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QCoreApplication::sendEvent(Sci(), &release);
    }
    void Type(const QString& committed) {
        QInputMethodEvent input;
        input.setCommitString(committed);
        QCoreApplication::sendEvent(Sci(), &input);
    }
    // `at` is in viewport coordinates. `buttons` is the state after the event: a left press passes
    // LeftButton twice, its release LeftButton and then NoButton.
    void Mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint at,
               Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* viewport = Sci()->viewport();
        QMouseEvent event(type, QPointF(at), QPointF(viewport->mapToGlobal(at)), button, buttons, mods);
        QCoreApplication::sendEvent(viewport, &event);
    }
    void ContextMenu(QPoint at = QPoint(5, 5)) {
        QWidget* viewport = Sci()->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QCoreApplication::sendEvent(viewport, &event);
    }
    Text All() { return editor.GetText(editor.GetTextLength()); }

    // Declared before the editor, so it is destroyed after it.
    QWidget parent;
    CodeEditor editor;
};
