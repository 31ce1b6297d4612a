// Project files (*.zav): new, open, save and the question to save.
//
// A file that cannot be read or does not decipher is refused, never
// opened as an empty text under its path (saving would overwrite it).
//
// User-interface thread only. The file format: ZavProject.h.
#pragma once

#include "RtText.h"
#include "ZavProject.h"

// Largest project file that is read (bigger ones are refused unread).
constexpr size_t kMaxProjectFileBytes = size_t{256} << 20;

void NewProject();
void OpenProjectDialog();
void SaveCurrentProject();
// Opens the file into the main editor, with CR LF line ends, and takes over
// its path. A path with no file yet opens as an empty project under it. A
// file that cannot be read or deciphered is refused with a message naming it:
// the editor, the path and the caption stay (false).
bool OpenProject(std::string_view path);
// Saves the editor text (UTF-8) to the project path, or to the path chosen
// in the save dialog when there is none. True when the file was written;
// a failed write keeps the old file, the path and the caption.
bool SaveProject(std::string_view textUtf8);
// Asks whether to save a changed text before it is replaced or the program
// ends. False when the user asked to save and the save did not happen: the
// caller stops. True otherwise (Cancel goes on without saving).
bool PromptSaveIfModified();
// The main window's caption for the current project path: the product
// title and " - 未保存工程文件" without a path, else the title, " - " and the path.
void ShowProjectCaption();
