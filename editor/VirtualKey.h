// Keyboard and mouse input in the classic message encoding.
//
// The editor's key events carry Windows virtual-key codes and key-message
// lParam words; its mouse events carry MK_* flags. These routines translate
// Qt's input events into that encoding. Pure functions; any thread.
#pragma once

#include <cstdint>

class QKeyEvent;
class QMouseEvent;

// The virtual-key code (VK_*) of a key event; 0 for a key without one.
int VirtualKeyOf(const QKeyEvent& event);

// The code a low-level keyboard event carries: VirtualKeyOf, except that
// Shift, Ctrl, Alt and the Windows key are told apart as their left and
// right keys (0xA0 to 0xA5, 0x5B, 0x5C); the left key when the event does
// not say which.
int LowLevelVirtualKeyOf(const QKeyEvent& event);

// lParam of WM_KEYDOWN / WM_KEYUP: repeat count 1, scan code, extended-key
// flag, previous key state and (for a release) the transition flag.
std::intptr_t KeyMessageLParam(const QKeyEvent& event, bool release);

// wParam of a mouse message: MK_* flags of the buttons held after the event
// and of Shift and Ctrl.
std::uintptr_t MouseMessageWParam(const QMouseEvent& event);
