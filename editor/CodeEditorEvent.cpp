/*
 * Translates between event ids and handler slots through one table whose index is the slot less
 * one, so both directions agree, and packs a GBK character into one integer and back. Neither half
 * keeps any state. An unknown id or slot answers 0, which is neither a valid slot nor an event id.
 */
#include "CodeEditorEvent.h"

namespace {

// Event ids in the order of their handler slots.
constexpr int kSlotEvents[kCodeEditorEventCount] = {
    10000, 10101, 10200, 10300, 10400, 20102, 10501, 10613, 30103, 20203, 40100, 40200,
    20300, 21000, 50100, 40300, 20400, 20500, 20600, 20700, 30200, 30300, 10700, 20800,
    20900, 90001, 90002, 90003, 90004, 90005, 90006, 90007, 90008, 90009,
};

}  // namespace

int CodeEditorHandlerSlot(int eventId) {
    for (int i = 0; i < kCodeEditorEventCount; ++i) {
        if (kSlotEvents[i] == eventId) {
            return i + 1;
        }
    }
    return 0;
}

int CodeEditorEventOfSlot(int slot) {
    if (slot < 1 || slot > kCodeEditorEventCount) {
        return 0;
    }
    return kSlotEvents[slot - 1];
}

std::uintptr_t GbkCharacterCode(std::string_view gbk) {
    if (gbk.empty()) {
        return 0;
    }
    const auto lead = static_cast<unsigned char>(gbk[0]);
    if (gbk.size() == 1) {
        return lead;
    }
    // Bytes B0 A1 give 0xB0A1; bytes after the second are ignored.
    return (static_cast<std::uintptr_t>(lead) << 8) | static_cast<unsigned char>(gbk[1]);
}

// Code 0 gives one NUL byte, not an empty text.
std::string GbkCharacterText(std::uintptr_t code) {
    if (code <= 0xFF) {
        return std::string(1, static_cast<char>(code));
    }
    return std::string{static_cast<char>((code >> 8) & 0xFF), static_cast<char>(code & 0xFF)};
}
