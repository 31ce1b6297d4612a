// The update check and the data synchronisation with the product's web site.
//
// User-interface thread only.
#pragma once

#include "RtText.h"

void OnUpdateCheckMenu();
void OnDataSyncMenu();
