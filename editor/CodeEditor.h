// CodeEditor: the environment's code-editing control over QScintilla.
//
// One object wraps one QScintilla editor window that fills a container widget
// of its own. The owner places the container; the container keeps the editor
// at its full client size. Each method sends one (a few send two) component
// message and passes the answer back, converting texts between GBK and UTF-8
// where stated. Component notifications and the editor's keyboard, mouse,
// focus and context-menu input become 34 numbered events (CodeEditorEvent)
// delivered to handlers bound with BindEvent. The editor also inserts Tab
// itself (unless switched off) and can show a built-in context menu.
//
// Before a successful Create every message method does nothing and answers 0,
// "" or an empty byte set. Failures are answers, never exceptions.
//
// Threads: everything runs on the user-interface thread (the thread of the
// QApplication). A method called from another thread is carried out on the
// user-interface thread and waits for it; the calling thread must not be one
// the user-interface thread is waiting for. Handlers run on the user-interface
// thread, inside the editor's input processing.
#pragma once

#include "CodeEditorEvent.h"
#include "EditorMessages.h"
#include "RtText.h"

#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

class QMenu;
class QPoint;
class QWidget;
class QsciScintillaBase;
class EditorContainer;
class EditorRoute;

// A window procedure: (window, message, wParam, lParam) -> result.
using EditorWindowProc = std::function<std::intptr_t(QWidget*, unsigned, std::uintptr_t, std::intptr_t)>;

struct EditorDataBlock {
    QPointer<QWidget> containerWindow;
    QPointer<QsciScintillaBase> editorWindow;
    // 0: no context menu; 1: the built-in menu; otherwise the address of an
    // owner's QMenu to show instead.
    std::intptr_t popupMode = 0;
    // [0]: the editor window's own procedure, [1]: the container's.
    std::array<EditorWindowProc, 2> replacedProcs;
    // Handler slots 1 to 34 (CodeEditorHandlerSlot), stored 0-based.
    std::array<CodeEditorHandler, kCodeEditorEventCount> handlers;
    // Size of the next RGBA image (RGBAImageSetWidth / RGBAImageSetHeight).
    int rgbaWidth = 0;
    int rgbaHeight = 0;
    // The routes that carry the windows' messages to the object that made them.
    QPointer<EditorContainer> containerRoute;
    QPointer<EditorRoute> editorRoute;
};

class CodeEditor {
  public:
    CodeEditor();
    CodeEditor(const CodeEditor& other);
    CodeEditor& operator=(const CodeEditor& other);
    ~CodeEditor();

    // Class initialiser; the constructor runs it too. Makes the component
    // ready once per process. Touches only the class-wide state.
    void Initialize();

    // An id that is not an event is ignored.
    void BindEvent(int eventId, CodeEditorHandler handler);

#define ZE_SPECIAL(...) __VA_ARGS__;
#define ZE_C(name, m) void name();
#define ZE_G(name, m) int name();
#define ZE_S(name, m) void name(int a);
#define ZE_Sl(name, m) void name(int a);
#define ZE_GA(name, m) int name(int a);
#define ZE_Gl(name, m) int name(int a);
#define ZE_S2(name, m) void name(int a, int b);
#define ZE_G2(name, m) int name(int a, int b);
#define ZE_F(name, m) bool name();
#define ZE_Fn(name, m) bool name();
#define ZE_FA(name, m) bool name(int a);
#define ZE_SF(name, m) void name(bool f);
#define ZE_SAF(name, m) void name(int a, bool f = false);
#define ZE_PF(name, mGet, mSet) bool name(std::optional<bool> f = std::nullopt);
#define ZE_PI(name, mGet, mSet) int name(std::optional<int> a = std::nullopt);
#define ZE_T(name, m) void name(std::string_view text);
#define ZE_AT(name, m) void name(int a, std::string_view text);
#define ZE_GP(name, m) std::intptr_t name();
#define ZE_SlP(name, m) void name(std::intptr_t a);
#define ZE_GlP(name, m) int name(std::intptr_t a);
#include "CodeEditorMethods.inc"
#undef ZE_SPECIAL
#undef ZE_C
#undef ZE_G
#undef ZE_S
#undef ZE_Sl
#undef ZE_GA
#undef ZE_Gl
#undef ZE_S2
#undef ZE_G2
#undef ZE_F
#undef ZE_Fn
#undef ZE_FA
#undef ZE_SF
#undef ZE_SAF
#undef ZE_PF
#undef ZE_PI
#undef ZE_T
#undef ZE_AT
#undef ZE_GP
#undef ZE_SlP
#undef ZE_GlP

    // Fields.
    std::intptr_t directFunction = 0;  // SCI_GETDIRECTFUNCTION
    std::intptr_t directPointer = 0;   // SCI_GETDIRECTPOINTER
    int borderStyle = 0;               // last SetBorder value
    bool visible = false;              // last SetVisible value
    EditorDataBlock data;

  private:
    // A message with integer arguments; 0 without an editor window.
    long Num(unsigned message, long wParam = 0, long lParam = 0);
    // A message whose lParam is an address.
    long Ptr(unsigned message, long wParam, const void* lParam);
    // Asks m(a, 0) for the length, then fetches m(a, buffer).
    Bytes FetchBytes(unsigned message, std::uintptr_t a);
    Text FetchText(unsigned message, std::uintptr_t a);
    // The bytes the text setters send: UTF-8 (converted) in UTF-8 mode, else
    // the text's own; always followed by at least one zero byte.
    Bytes EditorBytes(std::string_view text, int* contentLength);
    std::intptr_t CallHandler(int slot, std::initializer_list<std::intptr_t> values);
    std::intptr_t OwnEditorProc(QWidget* window, unsigned message, std::uintptr_t wParam,
                                std::intptr_t lParam);
    std::intptr_t OwnContainerProc(QWidget* window, unsigned message, std::uintptr_t wParam,
                                   std::intptr_t lParam);
    std::intptr_t ContextMenuRequest(QWidget* window, unsigned message, std::uintptr_t wParam,
                                     std::intptr_t lParam);
    void FitEditor();
    void DetachRoutes();
    void SetPixmapImage(unsigned message, int number, const Bytes& image, long* answer);
    void SetRgbaImage(unsigned message, int number, const Bytes& image, long* answer);
};

// Class-wide state shared by all editors (user-interface thread).
extern std::intptr_t gModuleInstance;     // the program's own module; set once
extern std::intptr_t gEditorModuleBase;   // the component, once ready; 0 before
extern bool gNoTabInsertion;              // last noTabInsertion given to Create
extern QPointer<QMenu> gEditorPopupMenu;  // the built-in menu last built

// How context menus are shown: (menu, position in screen pixels, owner window)
// -> a non-zero value when shown. The default shows the menu without waiting
// (QMenu::popup) and answers 1. Tests install a hook that inspects the menu
// and may trigger one of its actions; an empty hook restores the default.
using CodeEditorMenuHook = std::function<int(QMenu*, const QPoint&, QWidget*)>;
void CodeEditorSetMenuHook(CodeEditorMenuHook hook);
