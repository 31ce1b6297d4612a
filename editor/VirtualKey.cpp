#include "VirtualKey.h"

#include "EditorMessages.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace {

struct KeyPair {
    int qtKey;
    int vk;
};

// Keys whose code does not follow from a letter or digit. Shifted symbols
// map to the key that produces them on a US layout.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, 0x08},  {Qt::Key_Tab, 0x09},         {Qt::Key_Backtab, 0x09},
    {Qt::Key_Clear, 0x0C},      {Qt::Key_Return, 0x0D},      {Qt::Key_Enter, 0x0D},
    {Qt::Key_Shift, 0x10},      {Qt::Key_Control, 0x11},     {Qt::Key_Alt, 0x12},
    {Qt::Key_AltGr, 0x12},      {Qt::Key_Pause, 0x13},       {Qt::Key_CapsLock, 0x14},
    {Qt::Key_Escape, 0x1B},     {Qt::Key_Space, 0x20},       {Qt::Key_PageUp, 0x21},
    {Qt::Key_PageDown, 0x22},   {Qt::Key_End, 0x23},         {Qt::Key_Home, 0x24},
    {Qt::Key_Left, 0x25},       {Qt::Key_Up, 0x26},          {Qt::Key_Right, 0x27},
    {Qt::Key_Down, 0x28},       {Qt::Key_Select, 0x29},      {Qt::Key_Print, 0x2C},
    {Qt::Key_Execute, 0x2B},    {Qt::Key_Insert, 0x2D},      {Qt::Key_Delete, 0x2E},
    {Qt::Key_Help, 0x2F},       {Qt::Key_Meta, 0x5B},        {Qt::Key_Super_L, 0x5B},
    {Qt::Key_Super_R, 0x5C},    {Qt::Key_Menu, 0x5D},        {Qt::Key_Sleep, 0x5F},
    {Qt::Key_NumLock, 0x90},    {Qt::Key_ScrollLock, 0x91},  {Qt::Key_Semicolon, 0xBA},
    {Qt::Key_Colon, 0xBA},      {Qt::Key_Equal, 0xBB},       {Qt::Key_Plus, 0xBB},
    {Qt::Key_Comma, 0xBC},      {Qt::Key_Less, 0xBC},        {Qt::Key_Minus, 0xBD},
    {Qt::Key_Underscore, 0xBD}, {Qt::Key_Period, 0xBE},      {Qt::Key_Greater, 0xBE},
    {Qt::Key_Slash, 0xBF},      {Qt::Key_Question, 0xBF},    {Qt::Key_QuoteLeft, 0xC0},
    {Qt::Key_AsciiTilde, 0xC0}, {Qt::Key_BracketLeft, 0xDB}, {Qt::Key_BraceLeft, 0xDB},
    {Qt::Key_Backslash, 0xDC},  {Qt::Key_Bar, 0xDC},         {Qt::Key_BracketRight, 0xDD},
    {Qt::Key_BraceRight, 0xDD}, {Qt::Key_Apostrophe, 0xDE},  {Qt::Key_QuoteDbl, 0xDE},
    {Qt::Key_Exclam, 0x31},     {Qt::Key_At, 0x32},          {Qt::Key_NumberSign, 0x33},
    {Qt::Key_Dollar, 0x34},     {Qt::Key_Percent, 0x35},     {Qt::Key_AsciiCircum, 0x36},
    {Qt::Key_Ampersand, 0x37},  {Qt::Key_Asterisk, 0x38},    {Qt::Key_ParenLeft, 0x39},
    {Qt::Key_ParenRight, 0x30},
};

int KeypadKey(int key) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        return 0x60 + (key - Qt::Key_0);  // VK_NUMPAD0..9
    }
    switch (key) {
        case Qt::Key_Asterisk:
            return 0x6A;
        case Qt::Key_Plus:
            return 0x6B;
        case Qt::Key_Minus:
            return 0x6D;
        case Qt::Key_Period:
            return 0x6E;
        case Qt::Key_Comma:
            return 0x6E;
        case Qt::Key_Slash:
            return 0x6F;
        default:
            return 0;
    }
}

bool IsExtendedKey(int key, bool keypad) {
    if (keypad) {
        return key == Qt::Key_Enter || key == Qt::Key_Slash;
    }
    switch (key) {
        case Qt::Key_Insert:
        case Qt::Key_Delete:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Menu:
        case Qt::Key_Meta:
            return true;
        default:
            return false;
    }
}

// Keys whose evdev code (the X key code less 8) differs from their PC scan
// code (set 1), with the scan code the platform's key messages carry and
// whether they are extended keys (the E0 prefix). The evdev codes 1 to 88
// are the scan codes themselves.
struct ScanCode {
    quint32 evdev;
    std::uint32_t scan;
    bool extended;
};
constexpr ScanCode kScanCodes[] = {
    {69, 0x45, true},    // Num Lock
    {96, 0x1C, true},    // keypad Enter
    {97, 0x1D, true},    // right Ctrl
    {98, 0x35, true},    // keypad /
    {99, 0x37, true},    // Print Screen
    {100, 0x38, true},   // right Alt
    {102, 0x47, true},   // Home
    {103, 0x48, true},   // Up
    {104, 0x49, true},   // Page Up
    {105, 0x4B, true},   // Left
    {106, 0x4D, true},   // Right
    {107, 0x4F, true},   // End
    {108, 0x50, true},   // Down
    {109, 0x51, true},   // Page Down
    {110, 0x52, true},   // Insert
    {111, 0x53, true},   // Delete
    {119, 0x45, false},  // Pause
    {125, 0x5B, true},   // left Windows key
    {126, 0x5C, true},   // right Windows key
    {127, 0x5D, true},   // Menu
};

const ScanCode* ScanCodeOf(quint32 evdev) {
    for (const ScanCode& code : kScanCodes) {
        if (code.evdev == evdev) {
            return &code;
        }
    }
    return nullptr;
}

// The right-hand modifier keys by X key symbol and by evdev code.
bool IsRightHandKey(const QKeyEvent& event) {
    switch (event.nativeVirtualKey()) {
        case 0xFFE2:  // Shift_R
        case 0xFFE4:  // Control_R
        case 0xFFE8:  // Meta_R
        case 0xFFEA:  // Alt_R
        case 0xFFEC:  // Super_R
        case 0xFE03:  // ISO_Level3_Shift (AltGr)
            return true;
        default:
            break;
    }
    const quint32 code = event.nativeScanCode();
    if (code <= 8) {
        return false;
    }
    switch (code - 8) {
        case 54:   // right Shift
        case 97:   // right Ctrl
        case 100:  // right Alt
        case 126:  // right Windows key
            return true;
        default:
            return false;
    }
}

}  // namespace

int VirtualKeyOf(const QKeyEvent& event) {
    const int key = event.key();
    if (event.modifiers() & Qt::KeypadModifier) {
        if (int vk = KeypadKey(key)) {
            return vk;
        }
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        return 'A' + (key - Qt::Key_A);
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        return '0' + (key - Qt::Key_0);
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        return 0x70 + (key - Qt::Key_F1);
    }
    for (const KeyPair& pair : kKeys) {
        if (pair.qtKey == key) {
            return pair.vk;
        }
    }
    return 0;
}

int LowLevelVirtualKeyOf(const QKeyEvent& event) {
    const int vk = VirtualKeyOf(event);
    const bool right = event.key() == Qt::Key_AltGr || IsRightHandKey(event);
    switch (vk) {
        case 0x10:
            return right ? 0xA1 : 0xA0;
        case 0x11:
            return right ? 0xA3 : 0xA2;
        case 0x12:
            return right ? 0xA5 : 0xA4;
        case 0x5B:
            return right ? 0x5C : 0x5B;
        default:
            return vk;
    }
}

std::intptr_t KeyMessageLParam(const QKeyEvent& event, bool release) {
    std::uint32_t value = 1;  // repeat count
    quint32 scan = event.nativeScanCode();
    if (scan > 8) {
        scan -= 8;  // X key codes are the evdev codes plus 8
    }
    bool extended = IsExtendedKey(event.key(), (event.modifiers() & Qt::KeypadModifier) != 0);
    if (const ScanCode* code = event.nativeScanCode() > 8 ? ScanCodeOf(scan) : nullptr) {
        scan = code->scan;
        extended = code->extended;
    }
    value |= (scan & 0xFFu) << 16;
    if (extended) {
        value |= 1u << 24;
    }
    if (event.modifiers() & Qt::AltModifier) {
        value |= 1u << 29;
    }
    if (release || event.isAutoRepeat()) {
        value |= 1u << 30;  // the key was down before
    }
    if (release) {
        value |= 1u << 31;
    }
    return static_cast<std::intptr_t>(value);
}

std::uintptr_t MouseMessageWParam(const QMouseEvent& event) {
    std::uintptr_t flags = 0;
    const Qt::MouseButtons buttons = event.buttons();
    if (buttons & Qt::LeftButton)
        flags |= editor_msg::kMkLButton;
    if (buttons & Qt::RightButton)
        flags |= editor_msg::kMkRButton;
    if (buttons & Qt::MiddleButton)
        flags |= editor_msg::kMkMButton;
    if (buttons & Qt::XButton1)
        flags |= editor_msg::kMkXButton1;
    if (buttons & Qt::XButton2)
        flags |= editor_msg::kMkXButton2;
    if (event.modifiers() & Qt::ShiftModifier)
        flags |= editor_msg::kMkShift;
    if (event.modifiers() & Qt::ControlModifier)
        flags |= editor_msg::kMkControl;
    return flags;
}
