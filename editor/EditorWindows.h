// The two windows of a code editor and the routes of their messages.
//
// EditorContainer is the outer widget: it keeps the editor window at its full
// client size and turns the component's notifications into WM_NOTIFY for the
// owning CodeEditor. EditorRoute is an event filter on the editor window and
// its viewport: it turns keys, characters, mouse buttons, focus changes and
// context-menu requests into the classic messages for CodeEditor::EditorProc
// and carries out what the editor window's own procedure does with them.
// As on the platform the component was made for, a mouse context-menu
// request follows the right button's release, and only a release that reached
// the component makes one. A route whose owner is gone passes everything on
// unchanged.
//
// User-interface thread only. Internal to the editor module.
#pragma once

#include <QFrame>
#include <QPointer>

#include <cstdint>
#include <string>

class CodeEditor;
class QsciScintillaBase;
class QKeyEvent;
struct EditorNotification;

class EditorContainer : public QFrame {
  public:
    explicit EditorContainer(QWidget* parent);
    ~EditorContainer() override;

    // Connects the editor window's notifications to this container.
    void Attach(QsciScintillaBase* editor);
    // Delivers WM_NOTIFY with the record to the owner (0 without one).
    std::intptr_t Notify(EditorNotification& record);

    CodeEditor* owner = nullptr;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QPointer<QsciScintillaBase> editor_;
};

class EditorRoute : public QObject {
  public:
    explicit EditorRoute(QsciScintillaBase* editor);

    // The editor window's own procedure.
    std::intptr_t OwnProc(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
    // A menu item with this command id was chosen.
    void Command(int id);
    // EditorProc inserted a Tab for the key being processed.
    void NoteTabInserted() { tabInserted_ = true; }
    // The Ctrl, Alt and Shift state for the message being processed.
    Qt::KeyboardModifiers CurrentModifiers() const;

    CodeEditor* owner = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Live {
        unsigned message;
        std::uintptr_t wParam;
        std::intptr_t lParam;
        bool passed;
    };

    // Sends the message through the owner; true when it reached the own procedure.
    bool Dispatch(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
    bool OnKeyPress(QKeyEvent* event);
    bool OnCharacters(const QString& text, std::intptr_t lParam);
    void InsertTyped(const QString& text);

    QPointer<QsciScintillaBase> editor_;
    Live* live_ = nullptr;
    bool tabInserted_ = false;
    bool haveKeyModifiers_ = false;
    Qt::KeyboardModifiers keyModifiers_;
    std::string pendingLead_;  // lead byte of a double-byte WM_CHAR pair
    // The right button is down, and a context menu that this platform asked
    // for at its press waits for its release.
    bool rightDown_ = false;
    bool menuPending_ = false;
};
