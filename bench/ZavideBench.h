// Shared parts of the benchmarks that run zavide in the process: a program
// folder of its own (the build's zav/ and zav_l/ linked in, a settings file
// that keeps the examples window shut, the program's end caught) and the
// main() they need, with a QApplication (offscreen unless told otherwise).
#pragma once

#include "Globals.h"
#include "MainWindow.h"
#include "Startup.h"
#include "ZavideProgramFolder.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>

// The benchmarks' program folder.
using BenchProgramFolder = ZavideProgramFolder;

// zavide's globals and main window, shown, exposed and active (inside a
// BenchProgramFolder).
inline MainWindow* ShowMainWindow() {
    InitGlobals();
    LoadMainWindow();
    MainWindow* w = MainWindowForm();
    w->show();
    (void)QTest::qWaitForWindowExposed(w);
    w->activateWindow();
    return w;
}

inline int RunQtBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
