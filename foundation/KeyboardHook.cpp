#include "KeyboardHook.h"

int gKeyboardHook = 0;
HotKeyHandler gHotKeyHandler = nullptr;
int gHeldModifierKey = 0;

namespace {

KeyboardHookSource gSource;

constexpr int kHookAction = 0;  // HC_ACTION
constexpr std::uint32_t kLastPressFlags = 0x22;
constexpr std::uint32_t kFirstReleaseFlags = 0x80;

// The modifier a left or right modifier key stands for; 0 for other keys.
int ModifierOf(std::uint32_t virtualKey) {
    switch (virtualKey) {
        case 0xA0:  // left and right Shift
        case 0xA1:
            return 0x10;
        case 0xA2:  // Ctrl
        case 0xA3:
            return 0x11;
        case 0xA4:  // Alt
        case 0xA5:
            return 0x12;
        case 0x5B:  // left and right Windows key
        case 0x5C:
            return 0x5B;
        default:
            return 0;
    }
}

void Call(int modifier, int virtualKey, int event) {
    if (gHotKeyHandler) {
        gHotKeyHandler(modifier, virtualKey, event);
    }
}

}  // namespace

void SetKeyboardHookSource(const KeyboardHookSource& source) {
    gSource = source;
}

void InstallKeyboardHook(HotKeyHandler handler) {
    if (gKeyboardHook != 0) {
        return;
    }
    gHotKeyHandler = handler;
    gKeyboardHook = gSource.install ? gSource.install() : 0;
}

void RemoveKeyboardHook() {
    if (gKeyboardHook != 0 && gSource.remove) {
        gSource.remove(gKeyboardHook);
    }
    gKeyboardHook = 0;
}

std::intptr_t KeyboardHookProc(int code, std::uintptr_t wParam, std::intptr_t lParam) {
    if (code == kHookAction && lParam != 0) {
        const KeyEventRecord& record = *reinterpret_cast<const KeyEventRecord*>(lParam);
        const int vk = static_cast<int>(record.virtualKey);
        if (record.flags <= kLastPressFlags) {
            if (const int modifier = ModifierOf(record.virtualKey)) {
                gHeldModifierKey = modifier;
            }
            Call(gHeldModifierKey, vk, kHotKeyPressed);
        } else if (record.flags >= kFirstReleaseFlags) {
            if (ModifierOf(record.virtualKey) != 0) {
                gHeldModifierKey = 0;
            }
            Call(gHeldModifierKey, 0, kHotKeyReleased);
        }
    }
    return gSource.callNext ? gSource.callNext(gKeyboardHook, code, wParam, lParam) : 0;
}
