#include "Snippets.h"

void InsertSnippet(Snippet which) {
    (void)which;
}

void ShowHelpText(HelpText which) {
    (void)which;
}
