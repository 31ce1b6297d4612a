// The editor's colouring (VbLexer) with the shipped catalogue's keywords, on
// code made of the editor's golden sample programs repeated:
//   StyleRange1MB       the lexer alone over 1 MB, from scratch
//   Colourise1MB        1 MB coloured from scratch in a real editor: the
//                       component's request, the lexer and the styles set
//   Keystroke100KLines  one keystroke in the middle of a 100,000-line file and
//                       the restyling a paint then asks for: from the edited
//                       line to the end of a 40-line screen (see below for the
//                       three forms). Fold levels are not the lexer's (the
//                       environment's update handler sets them) and are not
//                       part of this.
// Goals: 50 MB/s or more from scratch; 1 ms or less per keystroke.
#include "CodeEditor.h"
#include "GoldenFiles.h"
#include "ShippedKeywords.h"
#include "VbLexer.h"

#include "Encoding.h"

#include <Qsci/qsciscintillabase.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

namespace {

// Made on first use and kept to the end of the process.
QApplication& App() {
    static int argc = 1;
    static char name[] = "bench_vb_lexer";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

// The golden sample programs, one after the other, as the editor holds them.
std::string Samples() {
    std::string all;
    for (const auto& path : golden::Inputs(ZAV_EDITOR_GOLDEN, ".zh")) {
        all += golden::ReadAll(path) + "\n";
    }
    return all;
}

std::string RepeatToBytes(const std::string& piece, std::size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += piece;
    return text;
}

std::string RepeatToLines(const std::string& piece, int lines) {
    std::string text;
    int count = 0;
    std::size_t at = 0;
    while (count < lines) {
        const std::size_t end = piece.find('\n', at);
        const std::size_t next = end == std::string::npos ? piece.size() : end + 1;
        text.append(piece, at, next - at);
        if (end != std::string::npos)
            ++count;
        at = next >= piece.size() ? 0 : next;
    }
    return text;
}

const Text& Keywords() {
    static const Text keywords = LoadShippedKeywords().keywords;
    return keywords;
}

// A shown editor with its lexer and the shipped keywords.
struct Editor {
    Editor() {
        parent.resize(800, 600);
        parent.show();
        editor.Create(&parent, 0, 0, 800, 600);
        editor.SetUtf8Mode(true);
        editor.SetLexer(8);
        VbLexer::Attach(editor)->SetKeyWords(0, Keywords());
    }
    void SetUtf8(const std::string& text) {
        editor.ClearAll();
        Sci()->SendScintilla(QsciScintillaBase::SCI_ADDTEXT, static_cast<unsigned long>(text.size()),
                             text.data());
    }
    QsciScintillaBase* Sci() { return editor.GetEditorHandle(); }
    QApplication& app = App();  // before any widget
    QWidget parent;
    CodeEditor editor;
};

void BM_StyleRange1MB(benchmark::State& state) {
    VbKeywords keywords;
    const Bytes utf8 = AnsiToUtf8(Keywords());
    keywords.Set(0, std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
    const std::string text = RepeatToBytes(Samples(), 1 << 20);
    std::vector<std::uint8_t> styles(text.size());
    for (auto _ : state) {
        VbStyleRange(keywords, text, true, text.size(), 0, styles.data());
        benchmark::DoNotOptimize(styles.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_StyleRange1MB)->Unit(benchmark::kMillisecond);

void BM_Colourise1MB(benchmark::State& state) {
    Editor e;
    const std::string text = RepeatToBytes(Samples(), 1 << 20);
    e.SetUtf8(text);
    for (auto _ : state) {
        e.editor.Colourise(0, -1);  // everything counts as unstyled again
    }
    if (e.editor.SendDirect(QsciScintillaBase::SCI_GETENDSTYLED) != static_cast<int>(text.size())) {
        state.SkipWithError("not styled to the end");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Colourise1MB)->Unit(benchmark::kMillisecond);

// Arg 0: the restyling alone, from the edited line to the end of the screen.
// Arg 1: a keystroke (typed, then taken back) and that restyling, with the
// modification events the editor asks for (CodeEditor::Create). Arg 2: the
// same without any modification event.
void BM_Keystroke100KLines(benchmark::State& state) {
    Editor e;
    e.SetUtf8(RepeatToLines(Samples(), 100000));
    e.editor.Colourise(0, -1);
    if (state.range(0) == 2) {
        e.editor.SetModEventMask(0);
    }
    const int line = e.editor.GetLineCount() / 2;
    const int at = e.editor.PositionFromLine(line) + 4;
    const int screenEnd = e.editor.PositionFromLine(line + 40);
    e.editor.SetSel(at, at);
    bool typed = false;
    for (auto _ : state) {
        if (state.range(0) != 0) {
            if (typed) {
                e.Sci()->SendScintilla(QsciScintillaBase::SCI_DELETEBACK);
            } else {
                e.Sci()->SendScintilla(QsciScintillaBase::SCI_ADDTEXT, 1UL, "x");
            }
            typed = !typed;
        }
        // What the paint after the keystroke asks for (the keystroke has
        // marked the text from its position on as unstyled).
        e.editor.Colourise(at, screenEnd);
    }
    state.counters["lines"] = e.editor.GetLineCount();
}
BENCHMARK(BM_Keystroke100KLines)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
