// CodeEditor: windows, window procedures, events and the window methods.
#include "CodeEditor.h"

#include "EditorUiThread.h"
#include "EditorWindows.h"
#include "Encoding.h"
#include "GbkLiteral.h"

#include <Qsci/qsciscintillabase.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>

namespace em = editor_msg;

std::intptr_t gModuleInstance = 0;
std::intptr_t gEditorModuleBase = 0;
// One switch for the whole process: each call of Create overwrites it, so the latest call decides
// for all editors. EditorProc reads it at a Tab key.
bool gNoTabInsertion = false;
// The built-in menu shown last. The guarded pointer turns null when the menu is destroyed together
// with its owner, so the delete in ContextMenuRequest cannot hit a menu that is already gone.
QPointer<QMenu> gEditorPopupMenu;

namespace {

// Built on first use, so the hook can be set or asked for while other static objects are still
// being constructed.
CodeEditorMenuHook& MenuHook() {
    static CodeEditorMenuHook hook;
    return hook;
}

// With a hook set, the hook shows the menu and its result is returned. Otherwise popup() returns
// at once with the menu still open, so 1 means "shown" and the choice arrives later through the
// actions' triggered signals.
int ShowMenu(QMenu* menu, QWidget* owner) {
    const QPoint at = QCursor::pos();
    if (MenuHook()) {
        return MenuHook()(menu, at, owner);
    }
    menu->popup(at);
    return 1;
}

// Whether the value is the address of a live QMenu.
QMenu* MenuFromHandle(std::intptr_t handle) {
    // Zero is no address, and without an application object there are no widgets to search.
    if (handle == 0 || QApplication::instance() == nullptr) {
        return nullptr;
    }
    for (QWidget* widget : QApplication::allWidgets()) {
        // Only addresses are compared; the number itself is never dereferenced. A stale or
        // arbitrary value therefore ends in null, and so does the address of a widget that is not
        // a menu, through the qobject_cast.
        if (reinterpret_cast<std::intptr_t>(widget) == handle) {
            return qobject_cast<QMenu*>(widget);
        }
    }
    return nullptr;
}

QString FromGbk(const Text& text) {
    return QString::fromStdU16String(GbkToU16(text));
}

// Marks separator rows in the item table; it lies just below the command numbers 101 to 107, so it
// cannot be mistaken for one of them.
constexpr int kBuiltInMenuSeparator = 100;

}  // namespace

// An empty hook brings back the plain popup in ShowMenu.
void CodeEditorSetMenuHook(CodeEditorMenuHook hook) {
    MenuHook() = std::move(hook);
}

// ---------------------------------------------------------------- life cycle

CodeEditor::CodeEditor() {
    Initialize();
}

// The copy refers to the same windows and routes, but the routes still name the object that made
// them as owner, so messages go on reaching that object and not the copy.
CodeEditor::CodeEditor(const CodeEditor& other) = default;

CodeEditor& CodeEditor::operator=(const CodeEditor& other) {
    if (this != &other) {
        // Must come before data is overwritten: afterwards the old routes could no longer be
        // reached from here, and their windows would keep calling this object.
        DetachRoutes();
        directFunction = other.directFunction;
        directPointer = other.directPointer;
        borderStyle = other.borderStyle;
        visible = other.visible;
        data = other.data;
    }
    return *this;
}

CodeEditor::~CodeEditor() {
    DetachRoutes();
}

// Windows keep routing to the object that made them; once it is gone they
// run their own procedures only.
void CodeEditor::DetachRoutes() {
    // The owner is compared because a copy holds the same routes without owning them; destroying
    // the copy must not cut the windows off from the object that made them.
    if (data.containerRoute && data.containerRoute->owner == this) {
        data.containerRoute->owner = nullptr;
    }
    if (data.editorRoute && data.editorRoute->owner == this) {
        data.editorRoute->owner = nullptr;
    }
}

// Both globals are filled once with the address of something that exists as long as the program
// runs. The addresses serve as non-zero marks; Create tests the second one to see whether the
// component is there.
void CodeEditor::Initialize() {
    if (gModuleInstance == 0) {
        static const char programModule = 0;
        gModuleInstance = reinterpret_cast<std::intptr_t>(&programModule);
    }
    if (gEditorModuleBase == 0) {
        // The component is a shared library linked into the program: it is
        // ready as soon as the program runs.
        gEditorModuleBase = reinterpret_cast<std::intptr_t>(&QsciScintillaBase::staticMetaObject);
    }
}

// Builds the container, the editor inside it and the two routes that bring their messages to this
// object. The order matters: the routes need both windows, and the settings at the end are sent
// through data.editorWindow. Returns false as soon as a step is not possible.
bool CodeEditor::Create(QWidget* parent, int left, int top, int width, int height, bool noTabInsertion) {
    return RunOnUiThread([&]() -> bool {
        // Set before the checks, so the switch changes even when the call returns false.
        gNoTabInsertion = noTabInsertion;
        // A plain QCoreApplication is not enough, since widgets need a QApplication.
        if (parent == nullptr || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
            return false;
        }
        auto* container = new EditorContainer(parent);
        container->setGeometry(left, top, width, height);
        container->setVisible(true);
        data.containerWindow = container;
        if (gEditorModuleBase == 0) {
            return false;  // the component is not there: no editor window
        }
        auto* editor = new QsciScintillaBase(container);
        editor->setFrameStyle(QFrame::NoFrame);
        editor->setWindowTitle(QStringLiteral("Script"));
        editor->setGeometry(0, 0, width, height);
        editor->setVisible(true);
        data.editorWindow = editor;

        directFunction = editor->SendScintilla(2184);
        directPointer = editor->SendScintilla(2185);
        // Both values must be non-zero; otherwise no route is installed and the editor's events do
        // not come to this object.
        if (directFunction == 0 || directPointer == 0) {
            return false;
        }

        auto* route = new EditorRoute(editor);
        route->owner = this;
        data.editorRoute = route;
        // The procedure below holds a guarded pointer, as it may be copied along with data and
        // called after the route has been destroyed; it then answers 0.
        QPointer<EditorRoute> editorRoute(route);
        // Slot 0 is the editor's own procedure and slot 1 the container's. OwnEditorProc and
        // OwnContainerProc call them once the handlers have had their turn.
        data.replacedProcs[0] = [editorRoute](QWidget*, unsigned message, std::uintptr_t wParam,
                                              std::intptr_t lParam) -> std::intptr_t {
            return editorRoute ? editorRoute->OwnProc(message, wParam, lParam) : 0;
        };
        // Both are needed: in a Qt scroll area, mouse and context menu events go to the viewport,
        // while key and focus events go to the area itself.
        editor->installEventFilter(route);
        editor->viewport()->installEventFilter(route);

        container->owner = this;
        // The container is its own route: the same object is kept as the window and as the
        // receiver of notifications, which is also why SetBorder can treat the route as a frame.
        data.containerRoute = container;
        // The container has no behaviour of its own to fall back on, so its procedure answers 0 to
        // everything.
        data.replacedProcs[1] = [](QWidget*, unsigned, std::uintptr_t, std::intptr_t) -> std::intptr_t {
            return 0;
        };
        container->Attach(editor);

        // Sets the low 19 bits of the mask. The modifications asked for here arrive in
        // ContainerProc as kScnModified.
        SetModEventMask(0x7FFFF);
        // The component's defaults on the platform it was made for, which the
        // system's texts rely on: lines end in CR LF, also where Enter is
        // typed, and pasted line ends are converted to them.
        Num(2031, 0);  // SCI_SETEOLMODE, SC_EOL_CRLF
        Num(2467, 1);  // SCI_SETPASTECONVERTENDINGS
        return true;
    });
}

bool CodeEditor::IsCreated() {
    // Looks at the container alone, which Create makes before the editor window; it turns false
    // again once the container is destroyed.
    return RunOnUiThread([&]() -> bool { return !data.containerWindow.isNull(); });
}

void CodeEditor::BindEvent(CodeEditorEvent event, CodeEditorHandler handler) {
    BindEvent(static_cast<int>(event), std::move(handler));
}

void CodeEditor::BindEvent(int eventId, CodeEditorHandler handler) {
    RunOnUiThread([&]() {
        // Slots count from 1 and 0 stands for an unknown event, so binding to an unknown number
        // does nothing. An empty handler unbinds the event.
        const int slot = CodeEditorHandlerSlot(eventId);
        if (slot != 0) {
            data.handlers[slot - 1] = std::move(handler);
        }
    });
}

// ---------------------------------------------------------------- procedures

std::intptr_t CodeEditor::CallHandler(int slot, std::initializer_list<std::intptr_t> values) {
    // A copy: the handler may rebind its own event while it runs.
    CodeEditorHandler handler = data.handlers[slot - 1];
    // Without a handler the answer is 0, which in EditorProc lets the component go on with a key
    // or mouse message.
    if (!handler) {
        return 0;
    }
    // Handlers take ten values; those not given are 0. {position, modifiers} arrives as a[0] and
    // a[1] with a[2] to a[9] zero. The list must not hold more than ten, the number that the
    // Modified event uses.
    std::intptr_t a[10] = {};
    int i = 0;
    for (std::intptr_t v : values) {
        a[i++] = v;
    }
    return handler(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]);
}

// The slot is empty until Create has filled it; the answer is then 0.
std::intptr_t CodeEditor::OwnEditorProc(QWidget* window, unsigned message, std::uintptr_t wParam,
                                        std::intptr_t lParam) {
    return data.replacedProcs[0] ? data.replacedProcs[0](window, message, wParam, lParam) : 0;
}

std::intptr_t CodeEditor::OwnContainerProc(QWidget* window, unsigned message, std::uintptr_t wParam,
                                           std::intptr_t lParam) {
    return data.replacedProcs[1] ? data.replacedProcs[1](window, message, wParam, lParam) : 0;
}

void CodeEditor::FitEditor() {
    if (data.containerWindow && data.editorWindow) {
        // contentsRect leaves out the frame, so the editor fills the inside and the border stays
        // visible. This has to run after each change of size or of frame width.
        data.editorWindow->setGeometry(data.containerWindow->contentsRect());
    }
}

// Turns a notification into a call of the matching event handler, whose result goes straight back
// to the sender. Codes without an event, and all other messages, go to the container's own
// procedure; a size message first refits the editor.
std::intptr_t CodeEditor::ContainerProc(QWidget* window, unsigned message, std::uintptr_t wParam,
                                        std::intptr_t lParam) {
    return RunOnUiThread([&]() -> std::intptr_t {
        if (message == em::kNotify) {
            EditorNotification n;
            // lParam carries the address of the notification. The copy is shallow: its text still
            // belongs to the sender and is good only during this call.
            if (lParam != 0) {
                n = *reinterpret_cast<const EditorNotification*>(lParam);
            }
            // Handlers get text as an address in an integer; null becomes an empty string so that
            // they can read it without a test.
            auto text = [](const char* t) { return reinterpret_cast<std::intptr_t>(t != nullptr ? t : ""); };
            const auto slot = [](CodeEditorEvent e) { return CodeEditorHandlerSlot(static_cast<int>(e)); };
            using E = CodeEditorEvent;
            switch (n.nmhdr.code) {
                case em::kScnStyleNeeded:
                    return CallHandler(slot(E::StyleNeeded), {n.position});
                case em::kScnCharAdded:
                    return CallHandler(slot(E::CharAdded), {n.ch});
                case em::kScnSavePointReached:
                    return CallHandler(slot(E::SavePointReached), {});
                case em::kScnSavePointLeft:
                    return CallHandler(slot(E::SavePointLeft), {});
                case em::kScnModifyAttemptRO:
                    return CallHandler(slot(E::ModifyAttemptReadOnly), {});
                case em::kScnDoubleClick:
                    return CallHandler(slot(E::DoubleClick), {n.position, n.modifiers});
                case em::kScnUpdateUi:
                    return CallHandler(slot(E::UpdateUi), {n.updated});
                case em::kScnModified: {
                    // The component gives the text with a length and not necessarily a closing
                    // zero, so it is copied to get one. The copy dies when this case returns, so a
                    // handler that wants to keep the text has to copy it.
                    std::string bytes;
                    if (n.text != nullptr && n.length > 0) {
                        bytes.assign(n.text, static_cast<std::size_t>(n.length));
                    }
                    // 65001 is the UTF-8 code page; handlers expect the system's own encoding. The
                    // length passed on stays the count before the conversion: a character of three
                    // UTF-8 bytes is reported as 3, however many bytes the converted text has.
                    if (!bytes.empty() && Num(2137) == 65001) {
                        bytes = Utf8ToAnsi(std::string_view(bytes));
                    }
                    return CallHandler(
                        slot(E::Modified),
                        {n.position, n.modificationType, text(bytes.c_str()), n.length, n.linesAdded, n.line,
                         n.foldLevelNow, n.foldLevelPrev, n.token, n.annotationLinesAdded});
                }
                case em::kScnMacroRecord:
                    return CallHandler(slot(E::MacroRecord),
                                       {n.message, static_cast<std::intptr_t>(n.wParam), n.lParam});
                case em::kScnMarginClick:
                    return CallHandler(slot(E::MarginClick), {n.margin, n.position, n.modifiers});
                case em::kScnNeedShown:
                    return CallHandler(slot(E::NeedShown), {n.position});
                case em::kScnPainted:
                    return CallHandler(slot(E::Painted), {});
                // Start and end of a dwell share one event; the fourth value tells them apart, 0
                // for start and 1 for end.
                case em::kScnDwellStart:
                    return CallHandler(slot(E::Dwell), {n.position, n.x, n.y, 0});
                case em::kScnDwellEnd:
                    return CallHandler(slot(E::Dwell), {n.position, n.x, n.y, 1});
                case em::kScnUserListSelection:
                    return CallHandler(slot(E::UserListSelection), {n.listType, text(n.text), n.position});
                case em::kScnZoom:
                    return CallHandler(slot(E::Zoom), {});
                case em::kScnHotspotClick:
                    return CallHandler(slot(E::HotspotClick), {n.position, n.modifiers});
                case em::kScnHotspotDoubleClick:
                    return CallHandler(slot(E::HotspotDoubleClick), {n.position, n.modifiers});
                case em::kScnHotspotReleaseClick:
                    return CallHandler(slot(E::HotspotReleaseClick), {});
                case em::kScnCallTipClick:
                    return CallHandler(slot(E::CallTipClick), {});
                case em::kScnAutoCSelection:
                    return CallHandler(slot(E::AutoCSelection), {text(n.text), n.position});
                case em::kScnAutoCCancelled:
                    return CallHandler(slot(E::AutoCCancelled), {});
                case em::kScnAutoCCharDeleted:
                    return CallHandler(slot(E::AutoCCharDeleted), {});
                case em::kScnIndicatorClick:
                    return CallHandler(slot(E::IndicatorClick), {n.position, n.modifiers});
                case em::kScnIndicatorRelease:
                    return CallHandler(slot(E::IndicatorRelease), {n.position, n.modifiers});
                default:
                    return OwnContainerProc(window, message, wParam, lParam);
            }
        }
        if (message == em::kSize) {
            FitEditor();
        }
        return OwnContainerProc(window, message, wParam, lParam);
    });
}

std::intptr_t CodeEditor::ContextMenuRequest(QWidget* window, unsigned message, std::uintptr_t wParam,
                                             std::intptr_t lParam) {
    QWidget* owner = data.editorWindow;
    // popupMode chooses: 0 or less shows nothing, 1 the built-in menu, and any other value is
    // taken as the address of a QMenu. If no such menu is alive, the component's own procedure
    // gets the request.
    if (data.popupMode <= 0) {
        return 0;  // no menu at all, not even the component's
    }
    if (data.popupMode == 1) {
        // The previous menu is removed only now, at the next request, because ShowMenu may return
        // while the menu is still open.
        delete gEditorPopupMenu.data();
        auto* menu = new QMenu(owner);
        gEditorPopupMenu = menu;
        struct Item {
            Text caption;
            int id;
        };
        const Item items[] = {{GBK("撤销"), 101},
                              {GBK("重做"), 102},
                              {Text(), kBuiltInMenuSeparator},
                              {GBK("剪切"), 103},
                              {GBK("复制"), 104},
                              {GBK("粘贴"), 105},
                              {GBK("删除"), 106},
                              {Text(), kBuiltInMenuSeparator},
                              {GBK("全选"), 107}};
        // Selection start and end at the same position mean that nothing is selected.
        const bool emptySelection = Num(2143) == Num(2145);
        // The character after the caret, for the delete item: with no selection, "a" (97) leaves
        // it enabled, while 0 at the end of the text, 10 or 13 grey it. With a selection it is
        // enabled whatever follows.
        const long caretChar = Num(2007, Num(2008));
        // The choice can come after this method has returned, when the editor may be gone; the
        // guarded pointer makes the action do nothing then.
        QPointer<EditorRoute> route = data.editorRoute;
        for (const Item& item : items) {
            QAction* action = item.id == kBuiltInMenuSeparator ? menu->addSeparator()
                                                               : menu->addAction(FromGbk(item.caption));
            // The number travels with the action, so that a menu hook can tell the items apart.
            action->setData(item.id);
            bool grey = false;
            if ((item.id == 103 || item.id == 104) && emptySelection)
                grey = true;
            if (item.id == 106 && emptySelection && (caretChar == 0 || caretChar == 10 || caretChar == 13))
                grey = true;
            if (item.id == 101 && Num(2174) == 0)
                grey = true;
            if (item.id == 102 && Num(2016) == 0)
                grey = true;
            if (grey)
                action->setEnabled(false);
            if (item.id != kBuiltInMenuSeparator) {
                const int id = item.id;
                // The menu is the context object, so the connection ends with it. The numbers are
                // those that the kCommand case of EditorProc carries out.
                QObject::connect(action, &QAction::triggered, menu, [route, id]() {
                    if (route)
                        route->Command(id);
                });
            }
        }
        return ShowMenu(menu, owner);
    }
    if (QMenu* menu = MenuFromHandle(data.popupMode)) {
        return ShowMenu(menu, owner);
    }
    return OwnEditorProc(window, message, wParam, lParam);
}

// Gives the bound handler the first say and then, unless it took the message, passes it to the
// editor's own procedure. Plain Tab, context menus and menu commands have rules of their own.
std::intptr_t CodeEditor::EditorProc(QWidget* window, unsigned message, std::uintptr_t wParam,
                                     std::intptr_t lParam) {
    return RunOnUiThread([&]() -> std::intptr_t {
        using E = CodeEditorEvent;
        const auto slot = [](E e) { return CodeEditorHandlerSlot(static_cast<int>(e)); };

        // Tab inserts a tab (or tab-width spaces) replacing the selection;
        // the key is then done with.
        if (message == em::kKeyDown && wParam == 0x09 && !gNoTabInsertion && Num(2381) == 1) {
            // Without a route no modifiers are known, and the key counts as a plain Tab. With
            // Ctrl, Alt or Shift held it goes on to the normal key handling below.
            Qt::KeyboardModifiers mods =
                data.editorRoute ? data.editorRoute->CurrentModifiers() : Qt::KeyboardModifiers();
            if (!(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))) {
                // Replacing the selection with an empty text removes it, so that the tab lands in
                // its place.
                Ptr(2170, 0, "");
                if (Num(2125) == 1) {
                    Ptr(2001, 1, "\t");
                } else {
                    // Always a full tab width, not the distance to the next tab stop: with width
                    // 4, a Tab at column 2 leads to column 6. A width of 0 inserts nothing.
                    const long n = Num(2121);
                    if (n > 0) {
                        const std::string spaces(static_cast<std::size_t>(n), ' ');
                        Ptr(2001, n, spaces.c_str());
                    }
                }
                if (data.editorRoute)
                    data.editorRoute->NoteTabInserted();
                return 0;
            }
        }
        switch (message) {
            case em::kContextMenu:
                return ContextMenuRequest(window, message, wParam, lParam);
            case em::kCommand: {
                // Menu commands come with lParam 0; anything else is left to the component.
                if (lParam != 0) {
                    return OwnEditorProc(window, message, wParam, lParam);
                }
                // A handler that answers 0 cancels the built-in command. CallHandler also answers
                // 0 when none is bound, so without this test the menu would do nothing in an
                // editor with no handler.
                if (data.handlers[slot(E::MenuCommand) - 1]) {
                    if (CallHandler(slot(E::MenuCommand), {static_cast<std::intptr_t>(wParam)}) == 0) {
                        return OwnEditorProc(window, message, wParam, lParam);
                    }
                }
                switch (wParam) {
                    case 101:
                        Num(2176);
                        break;  // SCI_UNDO
                    case 102:
                        Num(2011);
                        break;  // SCI_REDO
                    case 103:
                        Num(2177);
                        break;  // SCI_CUT
                    case 104:
                        Num(2178);
                        break;  // SCI_COPY
                    case 105:
                        Num(2179);
                        break;  // SCI_PASTE
                    case 106:
                        Num(2180);
                        break;  // SCI_CLEAR
                    case 107:
                        Num(2013);
                        break;  // SCI_SELECTALL
                    // Other numbers have no built-in action; like the known ones, they still reach
                    // the component's procedure below.
                    default:
                        break;
                }
                return OwnEditorProc(window, message, wParam, lParam);
            }
            case em::kLButtonDown:
            case em::kLButtonUp:
            case em::kRButtonDown:
            case em::kRButtonUp:
            case em::kChar:
            case em::kKeyDown:
            case em::kKeyUp: {
                E event = E::LButtonDown;
                // Char passes on only the character; the mouse and key events pass lParam as well.
                bool oneValue = false;
                switch (message) {
                    case em::kLButtonDown:
                        event = E::LButtonDown;
                        break;
                    case em::kLButtonUp:
                        event = E::LButtonUp;
                        break;
                    case em::kRButtonDown:
                        event = E::RButtonDown;
                        break;
                    case em::kRButtonUp:
                        event = E::RButtonUp;
                        break;
                    case em::kChar:
                        event = E::Char;
                        oneValue = true;
                        break;
                    case em::kKeyDown:
                        event = E::KeyDown;
                        break;
                    default:
                        event = E::KeyUp;
                        break;
                }
                const auto w = static_cast<std::intptr_t>(wParam);
                const std::intptr_t result =
                    oneValue ? CallHandler(slot(event), {w}) : CallHandler(slot(event), {w, lParam});
                // Only exactly 1 swallows the message; after any other answer, 0 or 2 alike, the
                // component still acts on it.
                if (result == 1) {
                    return 1;
                }
                return OwnEditorProc(window, message, wParam, lParam);
            }
            case em::kSetFocus:
            case em::kKillFocus:
                // The handler's answer is ignored, so a change of focus cannot be held back from
                // the component.
                CallHandler(slot(message == em::kSetFocus ? E::SetFocus : E::KillFocus), {});
                return OwnEditorProc(window, message, wParam, lParam);
            default:
                return OwnEditorProc(window, message, wParam, lParam);
        }
    });
}

// ---------------------------------------------------------------- window methods

void CodeEditor::GetRect(int* left, int* top, int* right, int* bottom) {
    RunOnUiThread([&]() {
        QWidget* c = data.containerWindow;
        if (c == nullptr) {
            return;
        }
        // The values are screen coordinates, and right and bottom lie just past the window: left
        // 100 and width 50 give right 150. Null pointers are skipped, and without a container
        // nothing is written.
        const QPoint origin = c->mapToGlobal(QPoint(0, 0));
        if (left)
            *left = origin.x();
        if (top)
            *top = origin.y();
        if (right)
            *right = origin.x() + c->width();
        if (bottom)
            *bottom = origin.y() + c->height();
    });
}

namespace {

enum class Edge { Left, Top, Width, Height };

int EdgeOf(QWidget* c, Edge edge) {
    switch (edge) {
        case Edge::Left:
            return c->x();
        case Edge::Top:
            return c->y();
        case Edge::Width:
            return c->width();
        default:
            return c->height();
    }
}

// Shared by Left, Top, Width and Height: without a value it reads the edge, with one it sets it
// and returns 0. A missing container also gives 0. Positions are relative to the parent, unlike
// those of GetRect.
int EdgeMethod(QWidget* c, Edge edge, std::optional<int> value) {
    if (c == nullptr) {
        return 0;
    }
    if (!value) {
        return EdgeOf(c, edge);
    }
    QRect g = c->geometry();
    switch (edge) {
        case Edge::Left:
            // moveLeft shifts the whole rectangle. setLeft would keep the right edge instead: from
            // x 10 and width 100, a new left of 30 would shrink the width to 80.
            g.moveLeft(*value);
            break;
        case Edge::Top:
            g.moveTop(*value);
            break;
        case Edge::Width:
            g.setWidth(*value);
            break;
        case Edge::Height:
            g.setHeight(*value);
            break;
    }
    c->setGeometry(g);
    return 0;
}

}  // namespace

int CodeEditor::Left(std::optional<int> value) {
    return RunOnUiThread([&]() { return EdgeMethod(data.containerWindow, Edge::Left, value); });
}
int CodeEditor::Top(std::optional<int> value) {
    return RunOnUiThread([&]() { return EdgeMethod(data.containerWindow, Edge::Top, value); });
}
int CodeEditor::Width(std::optional<int> value) {
    return RunOnUiThread([&]() { return EdgeMethod(data.containerWindow, Edge::Width, value); });
}
int CodeEditor::Height(std::optional<int> value) {
    return RunOnUiThread([&]() { return EdgeMethod(data.containerWindow, Edge::Height, value); });
}

void CodeEditor::Move(std::optional<int> left, std::optional<int> top, std::optional<int> width,
                      std::optional<int> height) {
    RunOnUiThread([&]() {
        QWidget* c = data.containerWindow;
        if (c == nullptr || c->parentWidget() == nullptr) {
            return;
        }
        // A value left out keeps the present one, and one setGeometry call applies all four
        // together.
        c->setGeometry(left.value_or(c->x()), top.value_or(c->y()), width.value_or(c->width()),
                       height.value_or(c->height()));
    });
}

// Without a style, returns the current number; with one, sets it and returns 1.
int CodeEditor::SetBorder(std::optional<int> style) {
    return RunOnUiThread([&]() -> int {
        if (!style) {
            return borderStyle;
        }
        if (auto* c = static_cast<QFrame*>(data.containerRoute.data())) {
            // The platform's frames as Qt frame shapes: 0 none, 1 client edge,
            // 2 dialog frame, 3 static edge, 4 client edge and dialog frame,
            // 5 thin border; other values keep the frame.
            switch (*style) {
                case 0:
                    c->setFrameStyle(QFrame::NoFrame);
                    break;
                case 1:
                    c->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
                    c->setLineWidth(2);
                    break;
                case 2:
                    c->setFrameStyle(QFrame::Panel | QFrame::Raised);
                    c->setLineWidth(3);
                    break;
                case 3:
                    c->setFrameStyle(QFrame::Panel | QFrame::Sunken);
                    c->setLineWidth(1);
                    break;
                case 4:
                    c->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
                    c->setLineWidth(2);
                    c->setMidLineWidth(3);
                    break;
                case 5:
                    c->setFrameStyle(QFrame::Box | QFrame::Plain);
                    c->setLineWidth(1);
                    break;
                default:
                    break;
            }
            c->update();
        }
        // Remembered even if there is no container yet or the number has no frame of its own, so a
        // later query returns what was passed in.
        borderStyle = *style;
        // A new line width changes the room inside the frame, so the editor has to be fitted
        // again.
        FitEditor();
        return 1;
    });
}

// The query returns the flag last stored here, not the window's state, so it does not notice a
// hidden parent. Setting returns false whichever way the flag goes.
bool CodeEditor::SetVisible(std::optional<bool> flag) {
    return RunOnUiThread([&]() -> bool {
        if (!flag) {
            return visible;
        }
        if (data.containerWindow) {
            data.containerWindow->setVisible(*flag);
        }
        visible = *flag;
        return false;
    });
}

void CodeEditor::Placeholder() {}

void CodeEditor::SetZOrder(std::intptr_t insertAfter) {
    RunOnUiThread([&]() {
        QWidget* c = data.containerWindow;
        if (c == nullptr) {
            return;
        }
        // 0 raises the window, 1 lowers it, -1 and -2 change nothing, and any other value is the
        // address of the sibling to go below.
        if (insertAfter == 0 || insertAfter == -1 || insertAfter == -2) {
            if (insertAfter == 0)
                c->raise();  // top; topmost states do not apply to child windows
            return;
        }
        if (insertAfter == 1) {
            c->lower();
            return;
        }
        // After (below) a sibling window.
        if (QWidget* parent = c->parentWidget()) {
            for (QObject* child : parent->children()) {
                // The number is compared with the parent's children and never dereferenced, so an
                // unknown address leaves the order as it was.
                if (reinterpret_cast<std::intptr_t>(child) == insertAfter && child != c &&
                    child->isWidgetType()) {
                    c->stackUnder(static_cast<QWidget*>(child));
                    return;
                }
            }
        }
    });
}

void CodeEditor::SetParent(QWidget* newParent) {
    RunOnUiThread([&]() {
        if (QWidget* c = data.containerWindow) {
            // setParent hides a widget, so its state is noted first. isHidden tells whether the
            // container itself was hidden; isVisible would also be false when only its old parent
            // was.
            const bool shown = !c->isHidden();
            c->setParent(newParent);
            if (shown)
                c->show();
        }
    });
}

void CodeEditor::SendToContainer(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    RunOnUiThread([&]() {
        if (data.containerWindow) {
            // The message goes to the object that owns the route, which for a copied CodeEditor is
            // the one that made the windows; that object's handlers run. Once the owner is gone,
            // only the own procedure is left.
            if (data.containerRoute && data.containerRoute->owner != nullptr) {
                data.containerRoute->owner->ContainerProc(data.containerWindow, message, wParam, lParam);
            } else {
                OwnContainerProc(data.containerWindow, message, wParam, lParam);
            }
        }
    });
}

// Goes straight to the component, past EditorProc and its handlers, and may be called from any
// thread because it switches to the user-interface thread itself. Without an editor window it
// returns 0.
std::intptr_t CodeEditor::SendDirect(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    return RunOnUiThread([&]() -> std::intptr_t {
        if (!data.editorWindow) {
            return 0;
        }
        return data.editorWindow->SendScintilla(message, static_cast<unsigned long>(wParam),
                                                static_cast<long>(lParam));
    });
}

QWidget* CodeEditor::GetContainerHandle() {
    return RunOnUiThread([&]() -> QWidget* { return data.containerWindow; });
}

// Null before Create has made the window and again after it has been destroyed, so callers must
// test it.
QsciScintillaBase* CodeEditor::GetEditorHandle() {
    return RunOnUiThread([&]() -> QsciScintillaBase* { return data.editorWindow; });
}

bool CodeEditor::SetPopupMenu(std::intptr_t mode) {
    return RunOnUiThread([&]() -> bool {
        data.popupMode = mode;
        // True only for the address of a live menu. The modes 0 and 1 are stored and take effect,
        // yet return false.
        return MenuFromHandle(mode) != nullptr;
    });
}

// ---------------------------------------------------------------- sending

long CodeEditor::Num(unsigned message, long wParam, long lParam) {
    if (!data.editorWindow) {
        return 0;
    }
    return data.editorWindow->SendScintilla(message, static_cast<unsigned long>(wParam), lParam);
}

// The same for messages whose last value is a pointer; the cast is needed because the component's
// overload takes a non-const one.
long CodeEditor::Ptr(unsigned message, long wParam, const void* lParam) {
    if (!data.editorWindow) {
        return 0;
    }
    return data.editorWindow->SendScintilla(message, static_cast<unsigned long>(wParam),
                                            const_cast<void*>(lParam));
}
