// The project file type: its registration with the user's desktop and its removal.
//
// User-interface thread only.
#pragma once

#include "RtText.h"

void ToggleFileAssociation();
// The first run's registration of the project file type, with the project
// icon written to iconFile.
void RegisterProjectFileType(std::string_view iconFile);
