// The regular CodeEditor methods, generated from the member list: each sends
// one message (a property's get or set message) with its pattern's arguments.
// Integer messages go straight to the component; text ones pass an address.
#include "CodeEditor.h"

#include "EditorUiThread.h"

#include <string>

namespace {

// Widens to the type Num takes for both arguments; the sign survives, so -1 arrives as -1.
inline long L(int v) {
    return static_cast<long>(v);
}
// Narrows an answer to int; where long is wider than int the upper bits are lost, so pointer-sized
// answers go through ZE_GP instead.
inline int I(long v) {
    return static_cast<int>(v);
}

}  // namespace

// Expands to nothing: the header declares these members from the same list, but each needs a body
// written by hand.
#define ZE_SPECIAL(...)
// The lambda captures by reference, here and in the patterns below. That relies on RunOnUiThread
// finishing the call before it returns, because the parameters live on the caller's stack.
#define ZE_C(name, m)                     \
    void CodeEditor::name() {             \
        RunOnUiThread([&]() { Num(m); }); \
    }
#define ZE_G(name, m)                                      \
    int CodeEditor::name() {                               \
        return RunOnUiThread([&]() { return I(Num(m)); }); \
    }
#define ZE_S(name, m)                              \
    void CodeEditor::name(int a) {                 \
        RunOnUiThread([&]() { Num(m, L(a), 0); }); \
    }
// The argument travels in lParam and wParam stays 0, the reverse of ZE_S. Listing a message under
// the wrong one of the two still compiles but sends the value in the wrong place.
#define ZE_Sl(name, m)                             \
    void CodeEditor::name(int a) {                 \
        RunOnUiThread([&]() { Num(m, 0, L(a)); }); \
    }
#define ZE_GA(name, m)                                              \
    int CodeEditor::name(int a) {                                   \
        return RunOnUiThread([&]() { return I(Num(m, L(a), 0)); }); \
    }
#define ZE_Gl(name, m)                                              \
    int CodeEditor::name(int a) {                                   \
        return RunOnUiThread([&]() { return I(Num(m, 0, L(a))); }); \
    }
#define ZE_S2(name, m)                                \
    void CodeEditor::name(int a, int b) {             \
        RunOnUiThread([&]() { Num(m, L(a), L(b)); }); \
    }
#define ZE_G2(name, m)                                                 \
    int CodeEditor::name(int a, int b) {                               \
        return RunOnUiThread([&]() { return I(Num(m, L(a), L(b))); }); \
    }
// Only an answer of exactly 1 counts as true; 2 or -1 gives false. ZE_Fn is the pattern for
// messages where any non-zero answer means true.
#define ZE_F(name, m)                                        \
    bool CodeEditor::name() {                                \
        return RunOnUiThread([&]() { return Num(m) == 1; }); \
    }
#define ZE_Fn(name, m)                                       \
    bool CodeEditor::name() {                                \
        return RunOnUiThread([&]() { return Num(m) != 0; }); \
    }
#define ZE_FA(name, m)                                                \
    bool CodeEditor::name(int a) {                                    \
        return RunOnUiThread([&]() { return Num(m, L(a), 0) == 1; }); \
    }
#define ZE_SF(name, m)                                  \
    void CodeEditor::name(bool f) {                     \
        RunOnUiThread([&]() { Num(m, f ? 1 : 0, 0); }); \
    }
// The number goes in wParam and the flag in lParam as 1 or 0; the header's default makes an
// omitted flag 0.
#define ZE_SAF(name, m)                                    \
    void CodeEditor::name(int a, bool f) {                 \
        RunOnUiThread([&]() { Num(m, L(a), f ? 1 : 0); }); \
    }
// The test is whether an argument was given, not its value: name() reads with mGet, while
// name(false) writes 0 with mSet. A write returns false whatever was set, so name(true) also
// returns false and callers must read again to see the state.
#define ZE_PF(name, mGet, mSet)                    \
    bool CodeEditor::name(std::optional<bool> f) { \
        return RunOnUiThread([&]() -> bool {       \
            if (!f)                                \
                return Num(mGet) == 1;             \
            Num(mSet, *f ? 1 : 0, 0);              \
            return false;                          \
        });                                        \
    }
// As in ZE_PF, presence decides: name(0) is a write of 0, not a read. A write returns 0, which
// says nothing about the old or new value.
#define ZE_PI(name, mGet, mSet)                  \
    int CodeEditor::name(std::optional<int> a) { \
        return RunOnUiThread([&]() -> int {      \
            if (!a)                              \
                return I(Num(mGet));             \
            Num(mSet, L(*a), 0);                 \
            return 0;                            \
        });                                      \
    }
// The copy supplies the terminating zero that a string_view need not have. No length is sent and
// the bytes are not converted. The copy dies when the lambda ends, so the address is good only
// during the Ptr call.
#define ZE_T(name, m)                              \
    void CodeEditor::name(std::string_view text) { \
        RunOnUiThread([&]() {                      \
            const std::string sent(text);          \
            Ptr(m, 0, sent.c_str());               \
        });                                        \
    }
#define ZE_AT(name, m)                                    \
    void CodeEditor::name(int a, std::string_view text) { \
        RunOnUiThread([&]() {                             \
            const std::string sent(text);                 \
            Ptr(m, L(a), sent.c_str());                   \
        });                                               \
    }
// Skips the narrowing of I, so the whole long reaches the caller.
#define ZE_GP(name, m)                                                   \
    std::intptr_t CodeEditor::name() {                                   \
        return RunOnUiThread([&]() -> std::intptr_t { return Num(m); }); \
    }
#define ZE_SlP(name, m)                                            \
    void CodeEditor::name(std::intptr_t a) {                       \
        RunOnUiThread([&]() { Num(m, 0, static_cast<long>(a)); }); \
    }
#define ZE_GlP(name, m)                                                             \
    int CodeEditor::name(std::intptr_t a) {                                         \
        return RunOnUiThread([&]() { return I(Num(m, 0, static_cast<long>(a))); }); \
    }

#include "CodeEditorMethods.inc"
