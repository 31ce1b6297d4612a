// zavide's start-up in the process: from the program's first step (the
// globals) to the first paint of 窗口_主, with the default library and the
// shipped SDKs loaded, under the offscreen platform. Goal: 150 ms or less.
//
// Each iteration starts in a program folder of its own that holds a settings
// file (no first run), and closes the window and frees the globals after.
#include "GbkLiteral.h"
#include "Globals.h"
#include "MainWindow.h"
#include "RtFiles.h"
#include "RtIni.h"
#include "RtProgram.h"
#include "Startup.h"
#include "ZavideBench.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <chrono>

namespace {

class PaintWatch : public QObject {
  public:
    bool painted = false;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched == MainWindowForm()) {
            painted = true;
        }
        return false;
    }
};

void BM_StartupToFirstPaint(benchmark::State& state) {
    BenchProgramFolder program;
    PaintWatch watch;
    qApp->installEventFilter(&watch);
    for (auto _ : state) {
        watch.painted = false;
        const auto start = std::chrono::steady_clock::now();
        InitGlobals();
        LoadMainWindow();
        while (!watch.painted) {
            QApplication::processEvents(QEventLoop::AllEvents);
        }
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        RtCloseWindow(MainWindowClass());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        while (RtRunningThreads() > 0) {
            QApplication::processEvents();
        }
        FreeGlobals();
    }
    qApp->removeEventFilter(&watch);
}
BENCHMARK(BM_StartupToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    return RunQtBenchmarks(argc, argv);
}
