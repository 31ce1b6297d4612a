// Numbers and records shared by the code editor control and its owners.
//
// The editor control speaks the classic window-message vocabulary: its events
// carry the message numbers, button flags, virtual-key codes and packed
// positions that the environment's handlers decode. The Scintilla records are
// laid out as the component expects them on this platform (positions of
// Sci_PositionCR = long, surfaces are QPainter pointers).
//
// Plain constants and structs; no thread rules.
#pragma once

#include <cstdint>

namespace editor_msg {

// Window messages.
constexpr unsigned kSetFocus = 0x0007;     // WM_SETFOCUS
constexpr unsigned kKillFocus = 0x0008;    // WM_KILLFOCUS
constexpr unsigned kSize = 0x0005;         // WM_SIZE
constexpr unsigned kNotify = 0x004E;       // WM_NOTIFY
constexpr unsigned kContextMenu = 0x007B;  // WM_CONTEXTMENU
constexpr unsigned kKeyDown = 0x0100;      // WM_KEYDOWN
constexpr unsigned kKeyUp = 0x0101;        // WM_KEYUP
constexpr unsigned kChar = 0x0102;         // WM_CHAR
constexpr unsigned kSysKeyDown = 0x0104;   // WM_SYSKEYDOWN
constexpr unsigned kSysKeyUp = 0x0105;     // WM_SYSKEYUP
constexpr unsigned kSysChar = 0x0106;      // WM_SYSCHAR
constexpr unsigned kCommand = 0x0111;      // WM_COMMAND
constexpr unsigned kLButtonDown = 0x0201;  // WM_LBUTTONDOWN
constexpr unsigned kLButtonUp = 0x0202;    // WM_LBUTTONUP
constexpr unsigned kRButtonDown = 0x0204;  // WM_RBUTTONDOWN
constexpr unsigned kRButtonUp = 0x0205;    // WM_RBUTTONUP

// Mouse-message wParam flags (MK_*).
constexpr unsigned kMkLButton = 0x0001;
constexpr unsigned kMkRButton = 0x0002;
constexpr unsigned kMkShift = 0x0004;
constexpr unsigned kMkControl = 0x0008;
constexpr unsigned kMkMButton = 0x0010;
constexpr unsigned kMkXButton1 = 0x0020;
constexpr unsigned kMkXButton2 = 0x0040;

// MAKELPARAM(x, y): low word x, high word y, zero-extended.
constexpr std::intptr_t MakeLParam(int x, int y) {
    return static_cast<std::intptr_t>((static_cast<std::uint32_t>(x) & 0xFFFFu) |
                                      ((static_cast<std::uint32_t>(y) & 0xFFFFu) << 16));
}
constexpr int LParamX(std::intptr_t lParam) {
    return static_cast<std::int16_t>(lParam & 0xFFFF);
}
constexpr int LParamY(std::intptr_t lParam) {
    return static_cast<std::int16_t>((lParam >> 16) & 0xFFFF);
}

// Scintilla notification codes (SCN_*).
constexpr unsigned kScnStyleNeeded = 2000;
constexpr unsigned kScnCharAdded = 2001;
constexpr unsigned kScnSavePointReached = 2002;
constexpr unsigned kScnSavePointLeft = 2003;
constexpr unsigned kScnModifyAttemptRO = 2004;
constexpr unsigned kScnKey = 2005;
constexpr unsigned kScnDoubleClick = 2006;
constexpr unsigned kScnUpdateUi = 2007;
constexpr unsigned kScnModified = 2008;
constexpr unsigned kScnMacroRecord = 2009;
constexpr unsigned kScnMarginClick = 2010;
constexpr unsigned kScnNeedShown = 2011;
constexpr unsigned kScnPainted = 2013;
constexpr unsigned kScnUserListSelection = 2014;
constexpr unsigned kScnUriDropped = 2015;
constexpr unsigned kScnDwellStart = 2016;
constexpr unsigned kScnDwellEnd = 2017;
constexpr unsigned kScnZoom = 2018;
constexpr unsigned kScnHotspotClick = 2019;
constexpr unsigned kScnHotspotDoubleClick = 2020;
constexpr unsigned kScnCallTipClick = 2021;
constexpr unsigned kScnAutoCSelection = 2022;
constexpr unsigned kScnIndicatorClick = 2023;
constexpr unsigned kScnIndicatorRelease = 2024;
constexpr unsigned kScnAutoCCancelled = 2025;
constexpr unsigned kScnAutoCCharDeleted = 2026;
constexpr unsigned kScnHotspotReleaseClick = 2027;

}  // namespace editor_msg

// The notification record of WM_NOTIFY (Scintilla's SCNotification).
struct EditorNotifyHeader {
    std::intptr_t hwndFrom = 0;
    std::uintptr_t idFrom = 0;
    unsigned code = 0;
};

struct EditorNotification {
    EditorNotifyHeader nmhdr;
    std::intptr_t position = 0;
    int ch = 0;
    int modifiers = 0;
    int modificationType = 0;
    const char* text = nullptr;
    std::intptr_t length = 0;
    std::intptr_t linesAdded = 0;
    int message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    std::intptr_t line = 0;
    int foldLevelNow = 0;
    int foldLevelPrev = 0;
    int margin = 0;
    int listType = 0;
    int x = 0;
    int y = 0;
    int token = 0;
    std::intptr_t annotationLinesAdded = 0;
    int updated = 0;
};

// Sci_CharacterRange, Sci_TextRange, Sci_TextToFind, Sci_RangeToFormat.
struct EditorCharacterRange {
    long cpMin = 0;
    long cpMax = 0;
};

struct EditorTextRange {
    EditorCharacterRange chrg;
    char* lpstrText = nullptr;
};

struct EditorTextToFind {
    EditorCharacterRange chrg;
    const char* lpstrText = nullptr;
    EditorCharacterRange chrgText;
};

struct EditorRectangle {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// hdc and hdcTarget are QPainter pointers on this platform.
struct EditorRangeToFormat {
    void* hdc = nullptr;
    void* hdcTarget = nullptr;
    EditorRectangle rc;
    EditorRectangle rcPage;
    EditorCharacterRange chrg;
};
