// F1 (help for the word at the caret) and F7 (compile) from any zavide
// window: the keyboard hook's installation at the end of start-up and its
// removal by the close box.
//
// User-interface thread only.
#pragma once

void InstallHotKeys();
void RemoveHotKeys();
