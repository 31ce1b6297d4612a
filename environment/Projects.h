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
// Makes the GBK text the editor's whole text as a program not saved yet: no
// project path (the next save asks for one), the caption of an unsaved
// project, and no earlier project's name proposed for it.
void StartUnsavedProgram(std::string_view gbk);
void OpenProjectDialog();
void SaveCurrentProject();
// Opens the file into the main editor, with CR LF line ends, and takes over
// its path. A path with no file yet opens as an empty project under it. A
// file that cannot be read or deciphered is refused with a message naming it:
// the editor, the path and the caption stay (false).
bool OpenProject(std::string_view path);
// Saves the editor text (UTF-8) to the project path, or to the path chosen
// in the save dialog when there is none. A text with characters GBK cannot
// spell (they become "?") is saved only when the user agrees. When the file
// cannot be written the old file stays and the save dialog is offered again,
// until a write succeeds or the user cancels. True when the file was written.
bool SaveProject(std::string_view textUtf8);
// Asks whether to save a changed text before it is replaced or the program
// ends, with 是 (save, then go on), 否 (go on without saving) and 取消 (also
// Escape and the question's close button: stop). True when the caller may go
// on: nothing to ask, 否, or 是 and the text was saved.
bool PromptSaveIfModified();
// The name the shared file dialog proposes for a file of this kind ("zav" or
// "php"): the last file of that kind opened, saved or chosen, else the last of
// the other kind with this extension ("" when there is none).
Text ProposedFileName(std::string_view extension);
// Takes a chosen or opened path as the last file of its kind (by its
// extension, "zav" or "php" in any letter case; other paths are ignored).
void RememberFileName(std::string_view path);
// The main window's caption for the current project path: the product
// title and " - 未保存工程文件" without a path, else the title, " - " and the path.
void ShowProjectCaption();
