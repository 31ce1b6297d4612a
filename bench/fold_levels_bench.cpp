// The main editor's fold update after one keystroke in the middle of a
// 100,000-line Chinese-keyword file (blocks of five lines, nested braces):
//   Keystroke   one character typed in the middle, then the fold levels
//               computed again over the whole document
//   EditOnly    the same keystroke without the fold update: the component's
//               own cost of an edit (see bench_vb_lexer on what dominates it)
//   Unchanged   the computation when nothing changed (a caret move)
// Goal: within 1 ms together with the restyling (bench_vb_lexer).
#include "CodeEditor.h"
#include "EditorEvents.h"
#include "Globals.h"

#include <Qsci/qsciscintillabase.h>
#include <QApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <string>

namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "bench_fold_levels";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

CodeEditor& Editor() {
    static CodeEditor* editor = [] {
        App();
        auto* parent = new QWidget;
        auto* e = new CodeEditor;
        e->Create(parent);
        e->SetUtf8Mode(true);
        std::string text;
        for (int block = 0; text.size() < 3'000'000 && block < 20000; ++block) {
            text += "如果 (取文本长度($文本) > " + std::to_string(block) + ") {\r\n";
            text += "    遍历循环 ($数组 作为 $值) {\r\n";
            text += "        输出 $值\r\n";
            text += "    }\r\n";
            text += "}\r\n";
        }
        e->GetEditorHandle()->SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, text.c_str());
        gMainEditor = e;
        ComputeFoldLevels();
        return e;
    }();
    return *editor;
}

void Edit(benchmark::State& state, bool fold) {
    CodeEditor& e = Editor();
    const int middle = e.PositionFromLine(e.GetLineCount() / 2) + 2;
    bool insert = true;
    for (auto _ : state) {
        if (insert) {
            e.GetEditorHandle()->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT,
                                               static_cast<unsigned long>(middle), "{");
        } else {
            e.GetEditorHandle()->SendScintilla(QsciScintillaBase::SCI_DELETERANGE,
                                               static_cast<unsigned long>(middle), 1L);
        }
        insert = !insert;
        if (fold) {
            ComputeFoldLevels();
        }
    }
    state.counters["lines"] = e.GetLineCount();
}

void Unchanged(benchmark::State& state) {
    CodeEditor& e = Editor();
    for (auto _ : state) {
        ComputeFoldLevels();
    }
    state.counters["lines"] = e.GetLineCount();
}

}  // namespace

BENCHMARK_CAPTURE(Edit, Keystroke, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Edit, EditOnly, false)->Unit(benchmark::kMillisecond);
BENCHMARK(Unchanged)->Unit(benchmark::kMillisecond);
