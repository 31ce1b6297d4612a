#include "FileType.h"

void ToggleFileAssociation() {}

void RegisterProjectFileType(std::string_view iconFile) {
    (void)iconFile;
}
