// Shared parts of the benchmarks that run zavide in the process: a program
// folder of its own (the build's zav/ and zav_l/ linked in, a settings file
// that keeps the examples window shut, the program's end caught) and the
// main() they need, with a QApplication (offscreen unless told otherwise).
#pragma once

#include "ZavideProgramFolder.h"

#include <benchmark/benchmark.h>

#include <QApplication>

// The benchmarks' program folder.
using BenchProgramFolder = ZavideProgramFolder;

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
