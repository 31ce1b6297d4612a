// The keyboard hook's logic: handler calls for sequences of key event
// records, the modifier rules, the flag ranges, installing and removing.
#include "KeyboardHook.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

using Call = std::tuple<int, int, int>;  // modifier, virtual key, event
// Record and RecordOther are plain functions without an object, so what they receive has to land
// in globals that the tests can read.
std::vector<Call> gCalls;
std::vector<Call> gOtherCalls;
int gInstalls = 0;
int gRemoved = 0;
int gNextAnswer = 0;
int gInstallAnswer = 7;

void Record(int modifier, int vk, int event) {
    gCalls.emplace_back(modifier, vk, event);
}
void RecordOther(int modifier, int vk, int event) {
    gOtherCalls.emplace_back(modifier, vk, event);
}

class KeyboardHookTest : public testing::Test {
  protected:
    // The hook's handle, handler and held modifier are globals that outlive a test, and some tests
    // end with a hook installed. Without this reset the next InstallKeyboardHook would take the
    // hook as present and ignore the new handler.
    void SetUp() override {
        gCalls.clear();
        gOtherCalls.clear();
        gInstalls = gRemoved = 0;
        gNextAnswer = 0;
        gInstallAnswer = 7;
        gKeyboardHook = 0;
        gHotKeyHandler = nullptr;
        gHeldModifierKey = 0;
        KeyboardHookSource source;
        source.install = [] {
            ++gInstalls;
            return gInstallAnswer;
        };
        source.remove = [](int hook) { gRemoved = hook; };
        source.callNext = [](int, int, std::uintptr_t, std::intptr_t) -> std::intptr_t {
            return gNextAnswer;
        };
        SetKeyboardHookSource(source);
    }
    void TearDown() override { SetKeyboardHookSource({}); }

    // The record's address travels as an integer and points at a local, so it holds only during
    // the call. The message is derived from the up bit in flags, which keeps the two in agreement.
    static std::intptr_t Send(std::uint32_t vk, std::uint32_t flags, int code = 0) {
        KeyEventRecord record;
        record.virtualKey = vk;
        record.flags = flags;
        return KeyboardHookProc(code, flags & kKeyFlagUp ? kKeyMessageUp : kKeyMessageDown,
                                reinterpret_cast<std::intptr_t>(&record));
    }
};

struct Event {
    std::uint32_t vk;
    std::uint32_t flags;
};
struct SequenceCase {
    const char* name;
    std::vector<Event> events;
    std::vector<Call> calls;
    // The expected gHeldModifierKey once the events are through. It is the generic code, such as
    // 0x11 after 0xA2, and 0 when nothing is held.
    int heldAfter;
};

constexpr std::uint32_t kUp = kKeyFlagUp;

TEST_F(KeyboardHookTest, SequencesCallTheHandler) {
    // There is one slot for the held modifier. Under Ctrl, pressing Shift overwrites 0x11 with
    // 0x10 and releasing Shift clears it, so the following 0x70 arrives with modifier 0. A release
    // is reported with key 0 and event 2, after the slot has been updated: letting go of 0xA2
    // gives (0, 0, 2).
    const SequenceCase cases[] = {
        {"Ctrl F7",
         {{0xA2, 0}, {0x76, 0}, {0x76, kUp}, {0xA2, kUp}},
         {{0x11, 0xA2, 1}, {0x11, 0x76, 1}, {0x11, 0, 2}, {0, 0, 2}},
         0},
        {"Shift released under Ctrl",
         {{0xA2, 0}, {0xA0, 0}, {0xA0, kUp}, {0x70, 0}},
         {{0x11, 0xA2, 1}, {0x10, 0xA0, 1}, {0, 0, 2}, {0, 0x70, 1}},
         0},
        {"right-hand modifiers",
         {{0xA3, 0x01}, {0xA5, 0x21}, {0xA1, 0}, {0x5C, 0x01}},
         {{0x11, 0xA3, 1}, {0x12, 0xA5, 1}, {0x10, 0xA1, 1}, {0x5B, 0x5C, 1}},
         0x5B},
        {"left Windows key", {{0x5B, 0x01}, {0x5B, 0x81}}, {{0x5B, 0x5B, 1}, {0, 0, 2}}, 0},
        {"plain release keeps the modifier",
         {{0xA4, 0x20}, {0x41, 0x20}, {0x41, 0xA0}},
         {{0x12, 0xA4, 1}, {0x12, 0x41, 1}, {0x12, 0, 2}},
         0x12},
        {"auto-repeat presses",
         {{0x70, 0}, {0x70, 0}, {0x70, 0}, {0x70, kUp}},
         {{0, 0x70, 1}, {0, 0x70, 1}, {0, 0x70, 1}, {0, 0, 2}},
         0},
        {"generic modifier codes are plain keys",
         {{0x11, 0}, {0x10, 0}, {0x11, kUp}},
         {{0, 0x11, 1}, {0, 0x10, 1}, {0, 0, 2}},
         0},
        {"flags 0x23 to 0x7F call nothing",
         {{0xA2, 0x30}, {0x41, 0x23}, {0x41, 0x7F}, {0xA2, 0x10}},
         {{0x11, 0xA2, 1}},
         0x11},
        {"flag edges",
         {{0x41, 0x22}, {0x41, 0x80}, {0x41, 0xFFFFFFFF}},
         {{0, 0x41, 1}, {0, 0, 2}, {0, 0, 2}},
         0},
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        gCalls.clear();
        // A case may end with a modifier still held, such as 0x5B, which would leak into the next
        // one.
        gHeldModifierKey = 0;
        InstallKeyboardHook(Record);
        for (const Event& e : c.events) {
            Send(e.vk, e.flags);
        }
        EXPECT_EQ(gCalls, c.calls);
        EXPECT_EQ(gHeldModifierKey, c.heldAfter);
        RemoveKeyboardHook();
    }
}

TEST_F(KeyboardHookTest, OtherCodesAndNoRecordCallNothingButPassOn) {
    InstallKeyboardHook(Record);
    // A value other than the default 0 shows that the result comes from callNext.
    gNextAnswer = 42;
    EXPECT_EQ(Send(0x70, 0, 3), 42);
    EXPECT_EQ(KeyboardHookProc(0, kKeyMessageDown, 0), 42);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(Send(0x70, 0), 42);  // a handled key is passed on as well
    EXPECT_EQ(gCalls.size(), 1u);
}

TEST_F(KeyboardHookTest, SecondInstallKeepsTheFirstHandler) {
    InstallKeyboardHook(Record);
    InstallKeyboardHook(RecordOther);
    EXPECT_EQ(gInstalls, 1);
    EXPECT_EQ(gKeyboardHook, 7);
    Send(0x70, 0);
    EXPECT_EQ(gCalls.size(), 1u);
    EXPECT_TRUE(gOtherCalls.empty());
    RemoveKeyboardHook();
    // The source gets back the same handle that install answered.
    EXPECT_EQ(gRemoved, 7);
    EXPECT_EQ(gKeyboardHook, 0);
    // Once removed, a new handler may be installed.
    InstallKeyboardHook(RecordOther);
    EXPECT_EQ(gInstalls, 2);
    Send(0x70, 0);
    EXPECT_EQ(gOtherCalls.size(), 1u);
}

TEST_F(KeyboardHookTest, FailedInstallationIsTriedAgain) {
    gInstallAnswer = 0;
    InstallKeyboardHook(Record);
    EXPECT_EQ(gKeyboardHook, 0);
    gInstallAnswer = 9;
    // An answer of 0 leaves no hook behind, so this call reaches install again and its handler is
    // the one that counts.
    InstallKeyboardHook(RecordOther);
    EXPECT_EQ(gInstalls, 2);
    EXPECT_EQ(gKeyboardHook, 9);
    EXPECT_EQ(gHotKeyHandler, &RecordOther);
}

TEST_F(KeyboardHookTest, RemoveWithoutHookReportsNothing) {
    gKeyboardHook = 0;
    RemoveKeyboardHook();
    EXPECT_EQ(gKeyboardHook, 0);
    EXPECT_EQ(gRemoved, 0);
    SetKeyboardHookSource({});
    // The handle is cleared even when there is no remove function to call.
    gKeyboardHook = 5;
    RemoveKeyboardHook();  // without a source either
    EXPECT_EQ(gKeyboardHook, 0);
}

TEST_F(KeyboardHookTest, WithoutSourceNothingIsInstalledAndNoHandlerIsSafe) {
    SetKeyboardHookSource({});
    InstallKeyboardHook(Record);
    EXPECT_EQ(gKeyboardHook, 0);
    // Cleared by hand, so the press below runs without a handler whatever the install attempt
    // stored. The modifier is tracked all the same, and with no next hook the answer is 0.
    gHotKeyHandler = nullptr;
    EXPECT_EQ(Send(0xA2, 0), 0);
    EXPECT_EQ(gHeldModifierKey, 0x11);
}

}  // namespace
