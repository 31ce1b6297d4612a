// The 34 events of the code editor control and the handlers bound to them.
//
// An event id is the number an owner gives to CodeEditor::BindEvent. Each
// event has a fixed handler slot (1 to 34). A handler takes ten pointer-sized
// integers: the event's values first, then zeros; a text value is the address
// of a NUL-terminated text that is valid only while the handler runs. An
// empty handler means "not bound".
//
// Handlers run on the user-interface thread, inside the editor's message
// processing, and may call any CodeEditor method.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

enum class CodeEditorEvent : int {
    StyleNeeded = 10000,
    CharAdded = 10101,
    SavePointReached = 10200,
    SavePointLeft = 10300,
    ModifyAttemptReadOnly = 10400,
    DoubleClick = 20102,
    UpdateUi = 10501,
    Modified = 10613,
    MacroRecord = 30103,
    MarginClick = 20203,
    NeedShown = 40100,
    Painted = 40200,
    Dwell = 20300,
    MenuCommand = 21000,
    UserListSelection = 50100,
    Zoom = 40300,
    HotspotClick = 20400,
    HotspotDoubleClick = 20500,
    HotspotReleaseClick = 20600,
    CallTipClick = 20700,
    AutoCSelection = 30200,
    AutoCCancelled = 30300,
    AutoCCharDeleted = 10700,
    IndicatorClick = 20800,
    IndicatorRelease = 20900,
    LButtonDown = 90001,
    LButtonUp = 90002,
    RButtonDown = 90003,
    RButtonUp = 90004,
    Char = 90005,  // the typed character's GBK code (see GbkCharacterCode), whole
    KeyDown = 90006,
    KeyUp = 90007,
    SetFocus = 90008,
    KillFocus = 90009,
};

using CodeEditorHandler =
    std::function<std::intptr_t(std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                                std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)>;

constexpr int kCodeEditorEventCount = 34;

// Handler slot (1 to 34) of an event id; 0 for an id that is not an event.
int CodeEditorHandlerSlot(int eventId);

// Event id of a handler slot (1 to 34); 0 for any other slot.
int CodeEditorEventOfSlot(int slot);

// The code that CodeEditorEvent::Char carries for one character in GBK: a
// one-byte character's byte, a double-byte character's lead byte * 256 + its
// trail byte; 0 for an empty text.
std::uintptr_t GbkCharacterCode(std::string_view gbk);

// The GBK bytes of such a code: one byte up to 0xFF, else two.
std::string GbkCharacterText(std::uintptr_t code);
