// Code completion by pinyin initials: the completion list and its keys.
//
// User-interface thread only.
#pragma once

#include "RtText.h"

void UseChineseCompletion();
void UseEnglishCompletion();
void OnCompletionListKeyDown(int key);
void OnCompletionListItemChosen();
