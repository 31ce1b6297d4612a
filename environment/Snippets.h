// HTML snippets and special symbols inserted into the editor, and the fixed help texts of the hint pane.
//
// User-interface thread only.
#pragma once

#include "RtText.h"

enum class Snippet {
    HorizontalRule,
    Copyright,
    Space,
    PerMille,
    GreaterThan,
    LessThan,
    Ampersand,
    Quote,
    Comment,
    Form,
    Table,
    TextBox,
    TextArea,
    PasswordBox,
    Button,
    Link
};
enum class HelpText { CommonSql, DeclareVariables, WriteLibraries };

void InsertSnippet(Snippet which);
void ShowHelpText(HelpText which);
