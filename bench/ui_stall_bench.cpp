// The longest stall of zavide's user-interface thread while the user types
// into a 100 KB program with the PHP view shown: keys go to the main window
// every 30 ms (completion, colouring and the keyboard hook included), and the
// PHP view's tick runs every 500 ms (its real interval is longer), so that
// translations run on their worker while the typing goes on and hand their
// text over on the user-interface thread. A 1 ms heartbeat on that thread
// measures the longest time it did not get round to its events. Goal: no
// stall over 16 ms. Reported time = the longest stall of the iteration (wall
// time); longest_cpu_ms is the most processor time the thread spent between
// two heartbeats, the stall without the waits of a loaded machine.
#include "CodeEditor.h"
#include "GbkLiteral.h"
#include "Globals.h"
#include "MainWindow.h"
#include "RtFiles.h"
#include "RtIni.h"
#include "RtProgram.h"
#include "Shell.h"
#include "Startup.h"
#include "ZavideBench.h"

#include <benchmark/benchmark.h>

#include <Qsci/qsciscintillabase.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <ctime>

namespace {

// About 100 KB of GBK code made of the core library's commands.
Text Program() {
    Text text = GBK("<?php\r\n");
    for (int i = 0; text.size() < 100 * 1024; ++i) {
        const Text n = std::to_string(i);
        text += GBK("$名单") + n + GBK(" = 数组(\"张三\", \"李四\", \"王五\")\r\n");
        text += GBK("如果 (取数组成员数($名单") + n + GBK(") > 1) {\r\n");
        text += GBK("    输出 \"人数：\" . 取文本长度(\"abc\") . \"\\n\"\r\n");
        text += GBK("} 否则 {\r\n    输出 到大写(\"abc\")\r\n}\r\n");
    }
    return text + "?>\r\n";
}

qint64 ThreadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<qint64>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void WaitForPreview() {
    while (PreviewRunning() || RtRunningThreads() > 0) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

void BM_TypingWithPhpView(benchmark::State& state) {
    BenchProgramFolder program;
    MainWindow* w = ShowMainWindow();
    const Text text = Program();
    gMainEditor->SetText(text);
    gMainEditor->GotoPos(gMainEditor->GetLength() / 2);
    gMainEditor->GetEditorHandle()->setFocus();
    SyncPhpView();
    OnPreviewTimer();
    WaitForPreview();

    const Qt::Key keys[] = {Qt::Key_A,      Qt::Key_1, Qt::Key_Semicolon,
                            Qt::Key_Return, Qt::Key_B, Qt::Key_Backspace};
    const char* const texts[] = {"a", "1", ";", "\r", "b", "\b"};
    int typed = 0;
    int translations = 0;
    double longest = 0;
    double longestCpu = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        qint64 stall = 0;
        qint64 cpuLast = ThreadCpuNs();
        qint64 cpuStall = 0;
        QTimer heartbeat;
        heartbeat.setTimerType(Qt::PreciseTimer);
        QObject::connect(&heartbeat, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            stall = std::max(stall, now - last);
            const qint64 cpuNow = ThreadCpuNs();
            cpuStall = std::max(cpuStall, cpuNow - cpuLast);
            cpuLast = cpuNow;
            last = now;
        });
        QTimer typing;
        QObject::connect(&typing, &QTimer::timeout, [&] {
            const int k = typed++ % static_cast<int>(std::size(keys));
            qt_handleKeyEvent(w->windowHandle(), QEvent::KeyPress, keys[k], Qt::NoModifier, texts[k]);
            qt_handleKeyEvent(w->windowHandle(), QEvent::KeyRelease, keys[k], Qt::NoModifier, texts[k]);
        });
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (!PreviewRunning()) {
                ++translations;
            }
            OnPreviewTimer();
        });
        last = clock.nsecsElapsed();
        heartbeat.start(1);
        typing.start(30);
        tick.start(500);
        while (clock.elapsed() < 3000) {
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        }
        heartbeat.stop();
        typing.stop();
        tick.stop();
        WaitForPreview();
        state.SetIterationTime(static_cast<double>(stall) / 1e9);
        longest = std::max(longest, static_cast<double>(stall) / 1e6);
        longestCpu = std::max(longestCpu, static_cast<double>(cpuStall) / 1e6);
    }
    state.counters["keys"] = typed;
    state.counters["translations"] = translations;
    state.counters["longest_ms"] = longest;
    state.counters["longest_cpu_ms"] = longestCpu;
    RtCloseWindow(MainWindowClass());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    FreeGlobals();
}
BENCHMARK(BM_TypingWithPhpView)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    return RunQtBenchmarks(argc, argv);
}
