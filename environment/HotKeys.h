// F1 (help for the word at the caret) and F7 (compile) from any zavide
// window: the keyboard hook's installation at the end of start-up and its
// removal by the close box.
//
// The hook is fed by an event filter on the application object: every key
// press and release that reaches one of the program's windows becomes a
// key event record for KeyboardHookProc (KeyboardHook.h), with the
// platform's virtual-key codes (left and right modifier keys told apart),
// the extended-key, Alt and release flags, and a held key's repeats as
// repeated presses. Keys typed into other programs are not seen, and a key
// event that the program sends itself is not told apart from a typed one
// (no injected flag). The filter never consumes a key.
//
// User-interface thread only.
#pragma once

// Installs the hook with OnHotKey (CommandHelp.h) as its handler.
void InstallHotKeys();
void RemoveHotKeys();
