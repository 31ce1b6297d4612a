/*
 * Translates between event ids and handler slots through one table, so a slot is an id's 1-based
 * position there and both directions agree.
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
    // A linear scan; id 10101 sits at index 1, so it yields slot 2.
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
