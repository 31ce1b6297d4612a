// Shared parts of the benchmarks that run zavide in the process: a program
// folder of its own (the build's zav/ and zav_l/ linked in, a settings file
// that keeps the examples window shut, the program's end caught) and the
// main() they need, with a QApplication (offscreen unless told otherwise).
#pragma once

#include "GbkLiteral.h"
#include "RtFiles.h"
#include "RtIni.h"
#include "RtProgram.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

class BenchProgramFolder {
  public:
    BenchProgramFolder() {
        QFile::link(QStringLiteral(ZAV_BIN_DIR "/zav"), dir_.path() + "/zav");
        QFile::link(QStringLiteral(ZAV_BIN_DIR "/zav_l"), dir_.path() + "/zav_l");
        RtTestSetProgramFolder(dir_.path().toStdString());
        RtIniWrite(dir_.path().toStdString() + "/zavck.ini", GBK("例程提示"), GBK("是否启动"), GBK("假"));
        RtTestSetEndHook([](int) {});
    }
    ~BenchProgramFolder() { RtTestSetProgramFolder(""); }

  private:
    QTemporaryDir dir_;
};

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
