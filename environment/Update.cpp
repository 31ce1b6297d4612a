#include "Update.h"

void OnUpdateCheckMenu() {}

void OnDataSyncMenu() {}
