// The keyboard hook: every key press and release reaches one handler,
// together with the modifier key that was pressed last.
//
// The hook's logic is here; its events come from a source that the program
// supplies (SetKeyboardHookSource): something that calls KeyboardHookProc
// with a key event record for each key event and passes every event on to
// its normal receiver, so that no key is ever swallowed.
//
// Thread rules: the user-interface thread only. The source calls
// KeyboardHookProc on that thread, and the handler runs inside that call
// before the key goes on to its receiver.
#pragma once

#include <cstdint>

// The low-level key event record the source fills (20 bytes). The hook reads
// the virtual-key code and the flags only.
struct KeyEventRecord {
    std::uint32_t virtualKey = 0;
    std::uint32_t scanCode = 0;
    std::uint32_t flags = 0;
    std::uint32_t time = 0;
    std::uint32_t extraInfo = 0;
};
static_assert(sizeof(KeyEventRecord) == 20);

// Flag bits of KeyEventRecord::flags.
constexpr std::uint32_t kKeyFlagExtended = 0x01;
constexpr std::uint32_t kKeyFlagLowerIntegrityInjected = 0x02;
constexpr std::uint32_t kKeyFlagInjected = 0x10;
constexpr std::uint32_t kKeyFlagAltDown = 0x20;
constexpr std::uint32_t kKeyFlagUp = 0x80;

// wParam of KeyboardHookProc: the key message of the event.
constexpr std::uintptr_t kKeyMessageDown = 0x100;
constexpr std::uintptr_t kKeyMessageUp = 0x101;
constexpr std::uintptr_t kKeyMessageSysDown = 0x104;
constexpr std::uintptr_t kKeyMessageSysUp = 0x105;

// event of a HotKeyHandler call.
constexpr int kHotKeyPressed = 1;
constexpr int kHotKeyReleased = 2;

// (modifier = gHeldModifierKey at the event, virtual key on a press and 0 on
// a release, event 1 pressed or 2 released).
using HotKeyHandler = void (*)(int modifier, int virtualKey, int event);

extern int gKeyboardHook;             // the hook handle; 0 = not installed
extern HotKeyHandler gHotKeyHandler;  // the handler given to InstallKeyboardHook
// The modifier pressed last: 0x10 Shift, 0x11 Ctrl, 0x12 Alt, 0x5B Windows
// key; 0 after any modifier key has been released.
extern int gHeldModifierKey;

// The source of key events.
struct KeyboardHookSource {
    // Starts calling KeyboardHookProc for every key event; answers the hook
    // handle, 0 when it cannot.
    int (*install)() = nullptr;
    // Stops the events of that hook.
    void (*remove)(int hook) = nullptr;
    // Passes the event on to the next receiver and answers its result.
    std::intptr_t (*callNext)(int hook, int code, std::uintptr_t wParam, std::intptr_t lParam) = nullptr;
};
// The source that InstallKeyboardHook and RemoveKeyboardHook use from now on.
void SetKeyboardHookSource(const KeyboardHookSource& source);

// When no hook is installed: remembers the handler and installs the hook
// (gKeyboardHook = the source's handle; it stays 0 when the installation
// fails, so a later call tries again). Otherwise nothing: the first handler
// stays. Nothing is reported.
void InstallKeyboardHook(HotKeyHandler handler);
// Removes the hook, if any, and sets gKeyboardHook to 0.
void RemoveKeyboardHook();
// The hook procedure: code 0 with lParam the address of a KeyEventRecord.
// Calls the handler for a press (flags below 0x23) or a release (flags above
// 0x7F); events with flags between reach no handler. Answers what the next
// receiver answers, in every case.
std::intptr_t KeyboardHookProc(int code, std::uintptr_t wParam, std::intptr_t lParam);
