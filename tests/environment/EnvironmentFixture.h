// A zavide of its own for each test: a temporary program folder (zav/ and
// zav_l/ of the build linked into it, no zavck.ini unless the test writes
// one), a temporary HOME, the dialog hook on, the end of the program and the
// opening of web addresses caught.
#pragma once

#include "Catalogue.h"
#include "Globals.h"
#include "HotKeys.h"
#include "MainWindow.h"
#include "RtDialogs.h"
#include "RtFiles.h"
#include "RtProgram.h"
#include "RtWindow.h"
#include "SmallWindows.h"
#include "Startup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <string>

class EnvironmentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(programDir_.isValid());
        ASSERT_TRUE(homeDir_.isValid());
        const QString bin = QString::fromUtf8(ZAV_BIN_DIR);
        QFile::link(bin + "/zav", programDir_.path() + "/zav");
        QFile::link(bin + "/zav_l", programDir_.path() + "/zav_l");
        oldHome_ = qgetenv("HOME");
        qputenv("HOME", homeDir_.path().toUtf8());
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CONFIG_HOME");
        RtTestSetProgramFolder(programDir_.path().toStdString());
        RtTestEnableDialogHook(true);
        RtTestClearDialogs();
        RtTestRecordUrls(true);
        RtTestResetProgram();
        RtTestSetEndHook([this](int code) { endCodes_.push_back(code); });
        RtSetCommandLine(0, nullptr);
    }

    void TearDown() override {
        CloseEnvironment();
        RtTestSetEndHook({});
        RtTestRecordUrls(false);
        RtTestOpenedUrls();
        RtTestClearDialogs();
        RtTestSetProgramFolder("");
        qputenv("HOME", oldHome_);
    }

    // The program's start up to the running message loop.
    MainWindow* StartEnvironment(std::vector<std::string> args = {}) {
        std::vector<char*> argv;
        std::string program = "zavide";
        argv.push_back(program.data());
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        RtSetCommandLine(static_cast<int>(argv.size()), argv.data());
        InitGlobals();
        RtRegisterExitRoutine(FreeGlobals);
        LoadMainWindow();
        QApplication::processEvents();
        return MainWindowForm();
    }

    void CloseEnvironment() {
        RemoveHotKeys();  // as the close box does: no test inherits the keyboard hook
        RtCloseWindow(ExamplesWindowClass());
        RtCloseWindow(MainWindowClass());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        RtRunExitRoutines();
        FreeGlobals();
        RtTestResetProgram();
    }

    std::string ProgramFolder() const { return programDir_.path().toStdString(); }
    std::string SettingsFile() const { return ProgramFolder() + "/zavck.ini"; }
    std::string Home() const { return homeDir_.path().toStdString(); }

    QTemporaryDir programDir_;
    QTemporaryDir homeDir_;
    QByteArray oldHome_;
    std::vector<int> endCodes_;
};
