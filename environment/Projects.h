// Project files (*.zav): new, open, save and the question to save.
//
// User-interface thread only.
#pragma once

#include "RtText.h"

void NewProject();
void OpenProjectDialog();
void SaveCurrentProject();
void OpenProject(std::string_view path);
bool SaveProject(std::string_view textUtf8);
bool PromptSaveIfModified();
