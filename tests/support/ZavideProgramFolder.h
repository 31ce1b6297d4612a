// A program folder of its own for a zavide run in the process (screenshots,
// benchmarks): the build's zav/ and zav_l/ linked in, a settings file whose
// examples entry keeps the examples window shut, a temporary HOME, and the
// program's end caught. Needs ZAV_BIN_DIR; make it after the QApplication.
#pragma once

#include "GbkLiteral.h"
#include "RtFiles.h"
#include "RtIni.h"
#include "RtProgram.h"

#include <QFile>
#include <QTemporaryDir>

#include <string>

class ZavideProgramFolder {
  public:
    ZavideProgramFolder() {
        qputenv("HOME", home_.path().toUtf8());
        QFile::link(QStringLiteral(ZAV_BIN_DIR "/zav"), dir_.path() + "/zav");
        QFile::link(QStringLiteral(ZAV_BIN_DIR "/zav_l"), dir_.path() + "/zav_l");
        RtTestSetProgramFolder(dir_.path().toStdString());
        RtIniWrite(SettingsFile(), GBK("例程提示"), GBK("是否启动"), GBK("假"));
        RtTestSetEndHook([](int) {});
    }
    ~ZavideProgramFolder() {
        RtTestSetEndHook({});
        RtTestSetProgramFolder("");
    }
    ZavideProgramFolder(const ZavideProgramFolder&) = delete;
    ZavideProgramFolder& operator=(const ZavideProgramFolder&) = delete;

    std::string SettingsFile() const { return dir_.path().toStdString() + "/zavck.ini"; }

  private:
    QTemporaryDir dir_;
    QTemporaryDir home_;
};
