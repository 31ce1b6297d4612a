#include "EditorWindows.h"

#include "CodeEditor.h"
#include "EditorMessages.h"
#include "Encoding.h"
#include "VirtualKey.h"

#include <Qsci/qsciscintillabase.h>

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>

namespace em = editor_msg;

namespace {

// Keys pressed with Alt (and without Ctrl), F10 and Alt itself are system
// keys: their messages are WM_SYSKEYDOWN, WM_SYSKEYUP and WM_SYSCHAR.
bool IsSystemKey(const QKeyEvent& event) {
    // Control wins over Alt, so Ctrl+Alt+X and Ctrl+F10 give ordinary key messages.
    if (event.modifiers() & Qt::ControlModifier) {
        return false;
    }
    // Alt is also matched by its key code, because the event of the Alt key itself need not carry
    // the Alt modifier.
    return (event.modifiers() & Qt::AltModifier) || event.key() == Qt::Key_F10 || event.key() == Qt::Key_Alt;
}

}  // namespace

// ---------------------------------------------------------------- container

EditorContainer::EditorContainer(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::NoFrame);
}

EditorContainer::~EditorContainer() {
    // The editor window outlives this part of the object while the widget
    // tree is torn down; its notifications must not reach us any more.
    if (editor_) {
        QObject::disconnect(editor_, nullptr, this, nullptr);
    }
}

// Hands the owner the address of the record as lParam. The record lives on the stack of the signal
// handler, so the pointer is good only while ContainerProc runs.
std::intptr_t EditorContainer::Notify(EditorNotification& record) {
    if (owner == nullptr) {
        return 0;
    }
    return owner->ContainerProc(this, em::kNotify, record.nmhdr.idFrom,
                                reinterpret_cast<std::intptr_t>(&record));
}

void EditorContainer::resizeEvent(QResizeEvent* event) {
    // The frame handles its new size first, so the owner is told when that is done. The size
    // travels packed: 640 by 480 becomes 0x01E00280, height in the high word.
    QFrame::resizeEvent(event);
    if (owner != nullptr) {
        owner->ContainerProc(this, em::kSize, 0,
                             em::MakeLParam(event->size().width(), event->size().height()));
    }
}

// Connects the component's signals to handlers that fill a record and pass it to Notify. Each call
// adds new connections, so attaching the same editor twice would report everything twice. The
// owner is looked up at each notification and may be set later.
void EditorContainer::Attach(QsciScintillaBase* editor) {
    using B = QsciScintillaBase;
    editor_ = editor;
    const auto from = reinterpret_cast<std::intptr_t>(editor);
    // Starts each record with the editor's address as its window handle and the given code. The
    // handlers below keep copies of this function, because they run long after Attach has
    // returned.
    auto record = [from](unsigned code) {
        EditorNotification r;
        r.nmhdr.hwndFrom = from;
        r.nmhdr.code = code;
        return r;
    };
    // Builds handlers for signals whose arguments are not passed on; all other fields of the
    // record keep their zero defaults.
    auto plain = [this, record](unsigned code) {
        return [this, record, code]() {
            EditorNotification r = record(code);
            Notify(r);
        };
    };
    // Shared by the hotspot and indicator signals, which differ only in their code.
    auto positionModifiers = [this, record](unsigned code) {
        return [this, record, code](int position, int modifiers) {
            EditorNotification r = record(code);
            r.position = position;
            r.modifiers = modifiers;
            Notify(r);
        };
    };
    // Start and end of a dwell carry the same position and point, so one builder serves both.
    auto dwell = [this, record](unsigned code) {
        return [this, record, code](int position, int x, int y) {
            EditorNotification r = record(code);
            r.position = position;
            r.x = x;
            r.y = y;
            Notify(r);
        };
    };

    connect(editor, &B::SCN_STYLENEEDED, this, [this, record](int position) {
        EditorNotification r = record(em::kScnStyleNeeded);
        r.position = position;
        Notify(r);
    });
    connect(editor, &B::SCN_CHARADDED, this, [this, record](int ch) {
        EditorNotification r = record(em::kScnCharAdded);
        r.ch = ch;
        Notify(r);
    });
    connect(editor, &B::SCN_SAVEPOINTREACHED, this, plain(em::kScnSavePointReached));
    connect(editor, &B::SCN_SAVEPOINTLEFT, this, plain(em::kScnSavePointLeft));
    connect(editor, &B::SCN_MODIFYATTEMPTRO, this, plain(em::kScnModifyAttemptRO));
    connect(editor, &B::SCN_DOUBLECLICK, this, [this, record](int position, int line, int modifiers) {
        EditorNotification r = record(em::kScnDoubleClick);
        r.position = position;
        r.line = line;
        r.modifiers = modifiers;
        Notify(r);
    });
    connect(editor, &B::SCN_UPDATEUI, this, [this, record](int updated) {
        EditorNotification r = record(em::kScnUpdateUi);
        r.updated = updated;
        Notify(r);
    });
    connect(
        editor, &B::SCN_MODIFIED, this,
        [this, record](int position, int modificationType, const char* text, int length, int linesAdded,
                       int line, int foldLevelNow, int foldLevelPrev, int token, int annotationLinesAdded) {
            EditorNotification r = record(em::kScnModified);
            r.position = position;
            r.modificationType = modificationType;
            // The pointer is passed on without copying the text. A handler that needs the text
            // later has to copy it, and should go by the length instead of looking for a zero.
            r.text = text;
            r.length = length;
            r.linesAdded = linesAdded;
            r.line = line;
            r.foldLevelNow = foldLevelNow;
            r.foldLevelPrev = foldLevelPrev;
            r.token = token;
            r.annotationLinesAdded = annotationLinesAdded;
            Notify(r);
        });
    connect(editor, &B::SCN_MACRORECORD, this,
            [this, record](unsigned int message, unsigned long wParam, void* lParam) {
                EditorNotification r = record(em::kScnMacroRecord);
                r.message = static_cast<int>(message);
                r.wParam = wParam;
                // The recorded argument may be a number or an address, depending on the message,
                // so it goes on as a bare number for the handler to interpret.
                r.lParam = reinterpret_cast<std::intptr_t>(lParam);
                Notify(r);
            });
    connect(editor, &B::SCN_MARGINCLICK, this, [this, record](int position, int modifiers, int margin) {
        EditorNotification r = record(em::kScnMarginClick);
        r.position = position;
        r.modifiers = modifiers;
        r.margin = margin;
        Notify(r);
    });
    connect(editor, &B::SCN_NEEDSHOWN, this, [this, record](int position, int length) {
        EditorNotification r = record(em::kScnNeedShown);
        r.position = position;
        r.length = length;
        Notify(r);
    });
    connect(editor, &B::SCN_PAINTED, this, plain(em::kScnPainted));
    connect(editor, &B::SCN_DWELLSTART, this, dwell(em::kScnDwellStart));
    connect(editor, &B::SCN_DWELLEND, this, dwell(em::kScnDwellEnd));
    // The signal exists with several parameter lists, and qOverload picks this one. Its method
    // argument has no field in the record and is dropped.
    connect(editor, qOverload<const char*, int, int, int, int>(&B::SCN_USERLISTSELECTION), this,
            [this, record](const char* selection, int id, int ch, int method, int position) {
                EditorNotification r = record(em::kScnUserListSelection);
                r.text = selection;
                r.listType = id;
                r.ch = ch;
                r.position = position;
                (void)method;
                Notify(r);
            });
    connect(editor, &B::SCN_ZOOM, this, plain(em::kScnZoom));
    connect(editor, &B::SCN_HOTSPOTCLICK, this, positionModifiers(em::kScnHotspotClick));
    connect(editor, &B::SCN_HOTSPOTDOUBLECLICK, this, positionModifiers(em::kScnHotspotDoubleClick));
    connect(editor, &B::SCN_HOTSPOTRELEASECLICK, this, positionModifiers(em::kScnHotspotReleaseClick));
    connect(editor, &B::SCN_CALLTIPCLICK, this, [this, record](int direction) {
        EditorNotification r = record(em::kScnCallTipClick);
        // There is no field for the direction of the click in the record, so it travels in
        // position.
        r.position = direction;
        Notify(r);
    });
    connect(editor, qOverload<const char*, int, int, int>(&B::SCN_AUTOCSELECTION), this,
            [this, record](const char* selection, int position, int ch, int method) {
                EditorNotification r = record(em::kScnAutoCSelection);
                r.text = selection;
                r.position = position;
                r.ch = ch;
                (void)method;
                Notify(r);
            });
    connect(editor, &B::SCN_AUTOCCANCELLED, this, plain(em::kScnAutoCCancelled));
    connect(editor, &B::SCN_AUTOCCHARDELETED, this, plain(em::kScnAutoCCharDeleted));
    connect(editor, &B::SCN_INDICATORCLICK, this, positionModifiers(em::kScnIndicatorClick));
    connect(editor, &B::SCN_INDICATORRELEASE, this, positionModifiers(em::kScnIndicatorRelease));
}

// ---------------------------------------------------------------- editor route

EditorRoute::EditorRoute(QsciScintillaBase* editor) : QObject(editor), editor_(editor) {}

// While a key event is being filtered its own modifiers count, since the application-wide state
// may already differ from the one at that key press. At other times the application is asked.
Qt::KeyboardModifiers EditorRoute::CurrentModifiers() const {
    if (haveKeyModifiers_) {
        return keyModifiers_;
    }
    return QGuiApplication::keyboardModifiers();
}

// Offers one message to the owner and tells whether the event may go on to the component. A true
// result needs OwnProc to be called with the same three values during the call; a handler that
// does not do so swallows the event. With no owner or no editor the result is true.
bool EditorRoute::Dispatch(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    if (owner == nullptr || !editor_) {
        return true;
    }
    Live live{message, wParam, lParam, false};
    // A handler can cause another message before it returns. Remembering the outer entry and
    // restoring it afterwards lets each level keep its own verdict.
    Live* outer = live_;
    live_ = &live;
    owner->EditorProc(editor_, message, wParam, lParam);
    live_ = outer;
    return live.passed;
}

std::intptr_t EditorRoute::OwnProc(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    if (live_ != nullptr && !live_->passed && live_->message == message && live_->wParam == wParam &&
        live_->lParam == lParam) {
        // The input event being filtered goes on to the component.
        live_->passed = true;
        return 0;
    }
    if (message == em::kChar && editor_) {
        // A character message made up by a caller: insert it as typed, a
        // double-byte GBK character given whole or once both of its bytes
        // have arrived one by one.
        const char byte = static_cast<char>(wParam & 0xFF);
        if (wParam > 0xFF && wParam <= 0xFFFF) {
            // A whole double-byte character.
            pendingLead_.clear();
            InsertTyped(QString::fromStdU16String(GbkToU16(GbkCharacterText(wParam))));
        } else if (!pendingLead_.empty()) {
            std::string pair = pendingLead_ + byte;
            pendingLead_.clear();
            std::u16string wide = GbkToU16(pair);
            InsertTyped(QString::fromStdU16String(wide));
        } else if (static_cast<unsigned char>(byte) >= 0x81 && static_cast<unsigned char>(byte) <= 0xFE) {
            pendingLead_.assign(1, byte);
        } else if (static_cast<unsigned char>(byte) >= 0x20 && byte != 0x7F) {
            // A one-byte character, 0x80 ("€") and 0xFF among them.
            InsertTyped(QString::fromStdU16String(GbkToU16(std::string(1, byte))));
        }
    }
    return 0;
}

void EditorRoute::Command(int id) {
    if (owner != nullptr && editor_) {
        // Goes to the owner directly and not through Dispatch: no input event is waiting for a
        // verdict here.
        owner->EditorProc(editor_, em::kCommand, static_cast<std::uintptr_t>(id), 0);
    }
}

void EditorRoute::InsertTyped(const QString& text) {
    if (text.isEmpty() || !editor_) {
        return;
    }
    // A read-only component reports each typed character as an attempt to
    // modify it and inserts nothing; a handler of that report may lift the
    // read-only state, and that character and the rest are then inserted.
    qsizetype from = 0;
    // Asked anew after every report, because the handler may have switched the state.
    auto readOnly = [this]() { return editor_->SendScintilla(QsciScintillaBase::SCI_GETREADONLY) != 0; };
    while (from < text.size() && readOnly()) {
        // For "ab" in a read-only editor this reports twice and inserts nothing. If the handler
        // lifts the state at the first report, from is still 0 and both characters are inserted.
        emit editor_->SCN_MODIFYATTEMPTRO();
        // The handler may have destroyed the editor, and the loop condition would then use a null
        // pointer.
        if (!editor_) {
            return;
        }
        if (readOnly()) {
            // A character outside the basic plane takes two units but is one typed character, so
            // it gets one report.
            from += (text.at(from).isHighSurrogate() && from + 1 < text.size()) ? 2 : 1;
        }
    }
    if (from >= text.size()) {
        return;
    }
    QInputMethodEvent typed;
    typed.setCommitString(text.mid(from));
    // Calling event directly bypasses the event filters. Sent the usual way, the commit would come
    // back through eventFilter and OnCharacters and raise WM_CHAR again. The cast is needed
    // because event is protected in the widget classes and public in QObject.
    static_cast<QObject*>(editor_.data())->event(&typed);
}

// Raises WM_CHAR once per character, with the character's GBK code (a
// double-byte character as lead byte * 256 + trail byte), and inserts each
// character that no handler swallowed before the next one's message, so that
// every handler sees the text typed before its character. Control characters
// were acted on at key-down and are not inserted.
bool EditorRoute::OnCharacters(const QString& text, std::intptr_t lParam) {
    for (qsizetype i = 0; i < text.size() && editor_;) {
        const qsizetype length = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QString character = text.mid(i, length);
        i += length;
        const std::u16string wide = character.toStdU16String();
        const bool passed = Dispatch(em::kChar, GbkCharacterCode(U16ToGbk(wide)), lParam);
        const char16_t first = wide.empty() ? 0 : wide[0];
        if (passed && first >= 0x20 && first != 0x7F) {
            InsertTyped(character);
        }
    }
    return true;
}

// Follows the order of the classic messages: first key-down, then the component's own reaction,
// then the characters. Swallowing the key-down stops only the second step; the character messages
// still follow.
bool EditorRoute::OnKeyPress(QKeyEvent* event) {
    const auto vk = static_cast<std::uintptr_t>(VirtualKeyOf(*event));
    const std::intptr_t lParam = KeyMessageLParam(*event, false);
    // Cleared before the owner is asked, so that a true value afterwards comes from the handling
    // of this very key. The characters are then skipped, since the tab is already in the text.
    tabInserted_ = false;
    const bool system = IsSystemKey(*event);
    // A key that nobody uses goes on to the parent widgets, as it would
    // without this route.
    bool accepted = true;
    if (Dispatch(system ? em::kSysKeyDown : em::kKeyDown, vk, lParam)) {
        // The component's key handling without the text, which follows as
        // character messages.
        QKeyEvent keyOnly(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                          event->nativeVirtualKey(), event->nativeModifiers(), QString(),
                          event->isAutoRepeat(), event->count());
        // The owner's handler may have closed the editor. Passing keyOnly straight to event also
        // keeps it from entering this filter again.
        if (editor_) {
            static_cast<QObject*>(editor_.data())->event(&keyOnly);
            accepted = keyOnly.isAccepted();
        }
    }
    if (tabInserted_) {
        tabInserted_ = false;
        return true;
    }
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Delete makes no character message; only Ctrl+Backspace gives DEL.
    const QString text = event->key() == Qt::Key_Delete ? QString() : event->text();
    if (!text.isEmpty() && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        OnCharacters(text, lParam);
        accepted = true;
    } else if (!text.isEmpty()) {
        // Control combinations still produce their character messages (Ctrl+A
        // gives 1), which insert nothing.
        for (QChar c : text) {
            // Only ASCII codes are raised here, one message each. The results are ignored because
            // there is no insertion to hold back.
            if (c.unicode() < 0x80) {
                Dispatch(system ? em::kSysChar : em::kChar, c.unicode(), lParam);
            }
        }
    }
    // Together with the true result below this decides what Qt does next: the component does not
    // get the key a second time, but an unaccepted key still travels to the parent widgets.
    event->setAccepted(accepted);
    return true;
}

bool EditorRoute::eventFilter(QObject* watched, QEvent* event) {
    if (owner == nullptr || !editor_) {
        return false;
    }
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            if (watched != editor_) {
                return false;
            }
            auto* key = static_cast<QKeyEvent*>(event);
            // Makes CurrentModifiers answer with this event's modifiers for as long as the
            // handlers run; the flag is cleared again before returning.
            haveKeyModifiers_ = true;
            keyModifiers_ = key->modifiers();
            bool swallowed;
            if (event->type() == QEvent::KeyPress) {
                swallowed = OnKeyPress(key);
            } else if (key->isAutoRepeat()) {
                // A held key repeats its key-down only; it is released once.
                swallowed = false;
            } else {
                swallowed =
                    !Dispatch(IsSystemKey(*key) ? em::kSysKeyUp : em::kKeyUp,
                              static_cast<std::uintptr_t>(VirtualKeyOf(*key)), KeyMessageLParam(*key, true));
            }
            haveKeyModifiers_ = false;
            return swallowed;
        }
        case QEvent::InputMethod: {
            if (watched != editor_) {
                return false;
            }
            auto* input = static_cast<QInputMethodEvent*>(event);
            // Only a plain commit is taken over. Composition in progress and commits that replace
            // existing text stay with the component, which needs the whole event for them.
            if (input->commitString().isEmpty() || !input->preeditString().isEmpty() ||
                input->replacementLength() != 0) {
                return false;
            }
            return OnCharacters(input->commitString(), 1);
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            if (watched != editor_) {
                return false;
            }
            // The component does not see the focus change if the owner swallows the message.
            return !Dispatch(event->type() == QEvent::FocusIn ? em::kSetFocus : em::kKillFocus, 0, 0);
        case QEvent::ContextMenu: {
            auto* menu = static_cast<QContextMenuEvent*>(event);
            // While the right button is down a menu request from the mouse is only noted. The
            // button-release case below raises it, so the owner gets WM_RBUTTONUP before
            // WM_CONTEXTMENU.
            if (menu->reason() == QContextMenuEvent::Mouse && rightDown_) {
                // Asked for at the press: the menu would take the release.
                menuPending_ = true;
                return true;
            }
            // A menu asked for by key has no mouse point. All 32 low bits are set instead, which
            // LParamX and LParamY both read as -1.
            const std::intptr_t lParam = menu->reason() == QContextMenuEvent::Keyboard
                                             ? static_cast<std::intptr_t>(0xFFFFFFFFu)
                                             : em::MakeLParam(menu->globalPos().x(), menu->globalPos().y());
            return !Dispatch(em::kContextMenu, reinterpret_cast<std::uintptr_t>(editor_.data()), lParam);
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            // Mouse events of the text area arrive at the viewport, not at the editor widget
            // itself.
            if (watched != editor_->viewport()) {
                return false;
            }
            auto* mouse = static_cast<QMouseEvent*>(event);
            unsigned message = 0;
            // A double-click counts as a press here, so it reaches the owner as another
            // button-down message.
            const bool up = event->type() == QEvent::MouseButtonRelease;
            if (mouse->button() == Qt::LeftButton) {
                message = up ? em::kLButtonUp : em::kLButtonDown;
            } else if (mouse->button() == Qt::RightButton) {
                message = up ? em::kRButtonUp : em::kRButtonDown;
            } else {
                return false;
            }
            const QPoint at = mouse->position().toPoint();
            if (mouse->button() == Qt::RightButton && !up) {
                // Set before the owner hears of the press, so a menu request that comes while its
                // handler runs is already held back.
                rightDown_ = true;
                menuPending_ = false;
            }
            // Button messages carry the point inside the viewport, while WM_CONTEXTMENU below
            // carries the point on the screen.
            const bool passed = Dispatch(message, MouseMessageWParam(*mouse), em::MakeLParam(at.x(), at.y()));
            if (mouse->button() == Qt::RightButton && up) {
                rightDown_ = false;
                // The menu follows only if the owner let the release through. Editor and owner are
                // checked again, because the handler of the release may have removed either.
                if (menuPending_ && passed && editor_ && owner != nullptr) {
                    menuPending_ = false;
                    const QPoint global = mouse->globalPosition().toPoint();
                    Dispatch(em::kContextMenu, reinterpret_cast<std::uintptr_t>(editor_.data()),
                             em::MakeLParam(global.x(), global.y()));
                }
                // Also forgets a request whose release was swallowed, so it cannot turn up at a
                // later click.
                menuPending_ = false;
            }
            // The verdict on the button message alone decides whether the component gets the
            // event; the answer to the menu message plays no part.
            return !passed;
        }
        default:
            return false;
    }
}
