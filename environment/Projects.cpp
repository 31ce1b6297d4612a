#include "Projects.h"

void NewProject() {}

void OpenProjectDialog() {}

void SaveCurrentProject() {}

void OpenProject(std::string_view path) {
    (void)path;
}

bool SaveProject(std::string_view textUtf8) {
    (void)textUtf8;
    return false;
}

bool PromptSaveIfModified() {
    return true;
}
