#include "HotKeys.h"

void InstallHotKeys() {}

void RemoveHotKeys() {}
