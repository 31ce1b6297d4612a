// Handlers of the main code editor's events: after every update the
// line-number margin width, the editing menu states, the fold levels computed
// from the braces and the highlighted parenthesis around the caret; clicks in
// the fold and bookmark margins; the pop-up menu "编辑" on a right click.
//
// They act on gMainEditor; SetUpEditor binds them. User-interface thread only.
#pragma once

#include <cstdint>

class CodeEditor;

void OnEditorUpdateUi(int updated);
void UpdateEditMenuState();
void ComputeFoldLevels();
void HighlightBraces();
void OnEditorMarginClick(int margin, int position, int modifiers);
std::intptr_t OnEditorRightButtonUp(std::intptr_t wParam, std::intptr_t lParam);

// The folded-line mark: indicator 1 drawn as a black box over the whole of a
// fold header line, set while the line is folded and cleared otherwise.
void MarkFoldedLine(CodeEditor& editor, int line);

// Fold levels as the component stores them.
constexpr int kFoldBase = 0x400;
constexpr int kFoldHeader = 0x2000;
