#include "EditorSetup.h"

#include "Catalogue.h"
#include "CodeEditor.h"
#include "CommandHelp.h"
#include "Completion.h"
#include "EditorEvents.h"
#include "Encoding.h"
#include "GbkLiteral.h"
#include "Globals.h"
#include "MainWindow.h"
#include "RtDialogs.h"
#include "RtFonts.h"
#include "RtProgram.h"
#include "VbLexer.h"

namespace {

constexpr int kStyleDefault = 32;
constexpr int kStyleLineNumber = 33;
constexpr int kStyleBraceLight = 34;
constexpr int kStyleIndentGuide = 37;
constexpr int kEolCrLf = 0;

// The component on this platform reads font names as UTF-8.
void SetFont(CodeEditor& editor, int style, std::string_view gbkName) {
    // The view is made from the pointer alone, so its length runs to the first zero byte: the
    // converted name has to end with one.
    const Bytes name = GbkToUtf8(gbkName);
    editor.StyleSetFont(style, std::string_view(reinterpret_cast<const char*>(name.data())));
}

void SetLook(CodeEditor& editor) {
    editor.SetUtf8Mode(true);
    editor.SetStyleBits(5);
    editor.SetLexer(8);  // SCLEX_VB; the VbLexer takes over its styles below
    editor.SetProperty("styling.within.preprocessor", "1");
    editor.SetScrollBars(3);
    RtUseFontSubstitutes();  // where 宋体 is missing, a font of the same widths
    SetFont(editor, kStyleDefault, GBK("宋体"));
    editor.StyleSetSize(kStyleDefault, 10);
    editor.SetLineSpacing(3);
    editor.SetCaretPeriod(500);
    editor.SetCaretWidth(2);
    editor.SetCaretLineVisible(true);
    editor.SetCaretLineBack(0xcbfed1);
    editor.SetMouseDwellTime(500);
    editor.CallTipSetBack(0xe1ffff);
    editor.CallTipSetFore(0);
    editor.CallTipSetForeHlt(0xff0000);
    editor.SetSelBack(0x800000);
    editor.SetSelFore(0xffffff);
    editor.EmptyUndoBuffer();
    editor.SetTabWidth(4);
    editor.SetIndentationGuides(1);
    editor.StyleSetFore(kStyleIndentGuide, 0x808080);
    editor.StyleSetBack(kStyleIndentGuide, 0xffffff);
    editor.StyleSetFore(kVbDefault, 0);
    editor.StyleSetFore(kVbComment, 0x8000);
    editor.StyleSetFore(kVbNumber, 0x80);
    editor.StyleSetFore(kVbKeyword, 0xff0000);
    editor.StyleSetFore(kVbString, 0x808000);
    editor.StyleSetFore(kVbPreprocessor, 0xff);
    editor.StyleSetFore(kVbOperator, 0x80);
    editor.StyleSetFore(kVbDate, 0xff8800);
    editor.StyleSetFore(kStyleBraceLight, 0xff);
    editor.StyleSetBack(kStyleBraceLight, 0xffff);
    editor.StyleSetFore(kVbKeyword2, 0x80);
    // Lines typed or pasted end in CR LF, as the texts the environment reads
    // and writes do.
    editor.SetEOLMode(kEolCrLf);
}

void DefineMarker(CodeEditor& editor, int marker, int symbol, int fore, int back) {
    editor.MarkerDefine(marker, symbol);
    editor.MarkerSetFore(marker, fore);
    editor.MarkerSetBack(marker, back);
}

void SetFolding(CodeEditor& editor) {
    editor.SetProperty("fold", "1");
    editor.SetMarginWidthN(2, 15);
    // Bits 25 to 31, one for each of the seven fold markers defined below. The literal is unsigned
    // because it does not fit a positive int; the cast keeps the bit pattern.
    editor.SetMarginMaskN(2, static_cast<int>(0xfe000000u));
    editor.SetMarginSensitiveN(2, true);
    editor.SetFoldMarginColour(true, 0x808080);
    editor.SetFoldMarginHiColour(true, 0x808080);
    editor.SetMarginCursorN(2, 2);
    DefineMarker(editor, 31, 14, 0xffffff, 0);  // folder open: box minus
    DefineMarker(editor, 30, 12, 0xffffff, 0);  // folder: box plus
    DefineMarker(editor, 29, 9, 0xffffff, 0);   // folder sub: vertical line
    DefineMarker(editor, 28, 10, 0xffffff, 0);  // folder tail: lower corner
    DefineMarker(editor, 25, 13, 0xffffff, 0);  // folder end: box plus connected
    DefineMarker(editor, 26, 15, 0xffffff, 0);  // folder open mid: box minus connected
    DefineMarker(editor, 27, 9, 0xffffff, 0);   // folder mid tail: vertical line
    editor.SetFoldFlags(6);
}

void SetMargins(CodeEditor& editor) {
    editor.SetMarginTypeN(0, 0);
    editor.SetMarginWidthN(0, 15);
    // A mask has one bit per marker number: 1 << 1 = 2 lets only marker 1, the bookmark, appear
    // here. A bookmark under another number needs another mask.
    editor.SetMarginMaskN(0, 2);
    editor.SetMarginSensitiveN(0, true);
    DefineMarker(editor, 1, 3, 0, 0xff00);  // bookmark: small rectangle
    editor.SetMarginCursorN(0, 2);
    editor.SetMarginTypeN(1, 1);
    // Only a starting width; the update handler fits it to the line numbers later.
    editor.SetMarginWidthN(1, 15);
    editor.SetMarginMaskN(1, 1);
    SetFont(editor, kStyleLineNumber, GBK("宋体"));
    editor.StyleSetSize(kStyleLineNumber, 10);
    editor.StyleSetFore(kStyleLineNumber, 0xe080);
    editor.StyleSetBack(kStyleLineNumber, 0x7b5743);
    editor.SetMarginCursorN(1, 2);
}

// Adapts a function of four arguments to the ten that an event handler receives; the last six are
// dropped. fn is copied into the returned handler, so it may be a temporary, as the lambdas in
// BindEvents are.
template <class Fn>
CodeEditorHandler Handler(Fn fn) {
    return [fn](std::intptr_t a, std::intptr_t b, std::intptr_t c, std::intptr_t d, std::intptr_t,
                std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                std::intptr_t) -> std::intptr_t { return fn(a, b, c, d); };
}

void BindEvents(CodeEditor& editor) {
    using E = CodeEditorEvent;
    // The two handlers that return nothing are wrapped to answer 0; the other events pass their
    // handler's own result back to the editor.
    editor.BindEvent(E::UpdateUi, Handler([](auto updated, auto, auto, auto) {
                         OnEditorUpdateUi(static_cast<int>(updated));
                         return std::intptr_t{0};
                     }));
    editor.BindEvent(E::MarginClick, Handler([](auto margin, auto position, auto modifiers, auto) {
                         OnEditorMarginClick(static_cast<int>(margin), static_cast<int>(position),
                                             static_cast<int>(modifiers));
                         return std::intptr_t{0};
                     }));
    editor.BindEvent(E::LButtonUp, Handler([](auto, auto, auto, auto) { return ShowHintForCaretWord(); }));
    editor.BindEvent(E::RButtonUp, Handler([](auto wParam, auto lParam, auto, auto) {
                         return OnEditorRightButtonUp(wParam, lParam);
                     }));
    editor.BindEvent(
        E::Char, Handler([](auto ch, auto, auto, auto) { return OnEditorCharTyped(static_cast<int>(ch)); }));
    editor.BindEvent(E::KeyDown, Handler([](auto key, auto lParam, auto, auto) {
                         return OnEditorKeyDown(static_cast<int>(key), lParam);
                     }));
    editor.BindEvent(E::Dwell, Handler([](auto position, auto x, auto y, auto end) {
                         return OnEditorDwell(static_cast<int>(position), static_cast<int>(x),
                                              static_cast<int>(y), static_cast<int>(end));
                     }));
}

}  // namespace

// The Visual Basic lexer lowers a word before it looks it up, so a name left with capitals here
// would never be coloured.
Text EditorKeywordText() {
    const CompletionJoin joined = JoinCompletionNames(true);
    return RtToLower(joined.chinese + " " + joined.english);
}

void SetUpEditor(CodeEditor& editor, bool noEvents) {
    MainWindow* w = MainWindowForm();
    // The null test has to stand first, because Create needs the form's central widget as parent.
    // If either fails, the program is ended and nothing below may touch the editor.
    if (w == nullptr || !editor.Create(w->ui.centralwidget)) {
        RtMessageBox(GBK("软件加载错误！"), 64);
        RtEndProgram(0);
        return;
    }
    SetLook(editor);
    if (!noEvents) {
        SetFolding(editor);
    }
    SetMargins(editor);
    const Text keywords = EditorKeywordText();
    // The component's own lexer gets the words too, so they still count if Attach returns null.
    editor.SetKeyWords(0, keywords);
    // The component's Visual Basic lexer never matches a keyword that starts
    // with a Chinese character; ours gives the same styles and does.
    if (VbLexer* lexer = VbLexer::Attach(editor)) {
        lexer->SetKeyWords(0, keywords);
    }
    if (!noEvents) {
        // Bound after the look, margins and keywords are set, so none of those calls can reach a
        // handler.
        BindEvents(editor);
        // The new entries go in front of what the index already holds. Nothing is replaced, so a
        // second call for a main editor would enter the same words again.
        gCompletionIndex = CompletionIndexOf(CompletionWords(false)) + gCompletionIndex;
    }
}
