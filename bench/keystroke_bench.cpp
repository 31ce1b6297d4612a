// One keystroke in zavide's main editor holding a 100,000-line Chinese-keyword
// program, at its start, in its middle and at its end: a digit typed, then
// taken back with Backspace, through real key events to the shown editor (its
// lexer, fold update, completion and every editor event included). Reported
// time = one keystroke (the mean of the two):
//   /0  the key's handling alone (the paint it asks for is left out)
//   /1  the key and the repaint of the editor it causes
// Goals: 1 ms or less without the repaint; under one frame (16 ms) with it.
#include "CodeEditor.h"
#include "GbkLiteral.h"
#include "Globals.h"
#include "MainWindow.h"
#include "RtProgram.h"
#include "Shell.h"
#include "Startup.h"
#include "ZavideBench.h"

#include <benchmark/benchmark.h>

#include <Qsci/qsciscintillabase.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>

#include <string>

namespace {

constexpr int kLines = 100000;

// Blocks of five lines, as users write them, to kLines lines.
Text Program() {
    Text text;
    for (int block = 0; block < kLines / 5; ++block) {
        const Text n = std::to_string(block);
        text += GBK("如果 (取文本长度($文本") + n + GBK(") > 1) {\r\n");
        text += GBK("    遍历循环 ($数组 作为 $值) {\r\n");
        text += GBK("        输出 \"人数：\" . $值\r\n");
        text += GBK("    }\r\n");
        text += GBK("}\r\n");
    }
    return text;
}

void Key(QWidget* editor, Qt::Key key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(editor, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(editor, &release);
}

// range(0): 0 start, 1 middle, 2 end of the file; range(1): 1 with the repaint.
void BM_Keystroke(benchmark::State& state) {
    BenchProgramFolder program;
    ShowMainWindow();
    gMainEditor->SetText(Program());
    const int lines = gMainEditor->GetLineCount();
    const int line = state.range(0) == 0 ? 1 : state.range(0) == 1 ? lines / 2 : lines - 3;
    const int at = gMainEditor->PositionFromLine(line) + 4;
    gMainEditor->GotoPos(at);
    QsciScintillaBase* editor = gMainEditor->GetEditorHandle();
    editor->setFocus();
    const bool repaint = state.range(1) != 0;
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }

    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        Key(editor, Qt::Key_1, QStringLiteral("1"));
        if (repaint) {
            editor->viewport()->repaint();
        }
        qint64 ns = clock.nsecsElapsed();
        QApplication::processEvents();  // the paint left out, outside the time
        clock.restart();
        Key(editor, Qt::Key_Backspace, QString());
        if (repaint) {
            editor->viewport()->repaint();
        }
        ns += clock.nsecsElapsed();
        QApplication::processEvents();
        state.SetIterationTime(static_cast<double>(ns) / 2e9);
    }
    if (gMainEditor->GetLineCount() != lines || gMainEditor->GetCurrentPos() != at) {
        state.SkipWithError("the keystrokes did not leave the text as it was");
    }
    state.counters["lines"] = lines;
    RtCloseWindow(MainWindowClass());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    FreeGlobals();
}
BENCHMARK(BM_Keystroke)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"at", "repaint"})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return RunQtBenchmarks(argc, argv);
}
