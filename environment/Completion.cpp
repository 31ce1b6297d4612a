#include "Completion.h"

void UseChineseCompletion() {}

void UseEnglishCompletion() {}

void OnCompletionListKeyDown(int key) {
    (void)key;
}

void OnCompletionListItemChosen() {}
