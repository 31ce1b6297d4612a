/*
 * Carries out four menu commands by putting an adapter between the build routines and the
 * environment's windows. A command function creates an EnvironmentHost on its stack and passes it
 * to one routine, which calls back through BuildHost for program text, dialogs, settings and
 * output. The host has no fields: it looks up the main window and the main editor again whenever a
 * callback needs them, so either may be absent. Reports go through ReportInOutputPane, which drops
 * them when there is no main window.
 */
#include "BuildMenu.h"

#include "BuildCommands.h"
#include "BuildHost.h"
#include "CodeEditor.h"
#include "GbkLiteral.h"
#include "Globals.h"
#include "MainWindow.h"
#include "Projects.h"
#include "ReverseTranslator.h"
#include "RtControls.h"
#include "RtDialogs.h"
#include "RtFiles.h"
#include "RtIni.h"
#include "RtMessageLoop.h"
#include "RtProgram.h"
#include "RtWidgets.h"
#include "Shell.h"
#include "SmallWindows.h"

namespace {

// Appends to the output pane and shows its page 输出, so that what a command
// reports is seen.
void ReportInOutputPane(std::string_view gbk) {
    if (MainWindow* w = MainWindowForm()) {
        RtEditAppendText(w->ui.编辑框_输出, gbk);
        RtSetTabPage(w->ui.高级选择夹1, 1);
    }
}

// The build commands' view of zavide: the main editor, the output pane 编辑框_输出,
// the shared file dialog 通用对话框1 of 窗口_主 and the settings file.
class EnvironmentHost : public BuildHost {
  public:
    std::string EditorText() override {
        // Without a main editor the result is "", which the caller cannot tell from an empty
        // document.
        return gMainEditor ? gMainEditor->GetText(gMainEditor->GetTextLength() + 1) : std::string();
    }
    void OpenUnsavedProgram(std::string_view gbk) override {
        if (gMainEditor)
            StartUnsavedProgram(gbk);
    }
    void AppendOutput(std::string_view gbk) override { ReportInOutputPane(gbk); }
    OutputEncoding Encoding() override { return CurrentOutputEncoding(); }
    bool ShowFileDialog(const FileDialogRequest& request, Text& fileName) override {
        MainWindow* w = MainWindowForm();
        if (!w)
            return false;
        // A reference to the shared dialog, so what is set here stays for its next use. A request
        // without a default extension keeps the extension and file name already there.
        RtFileDialog& dialog = w->通用对话框1;
        dialog.Kind = request.kind;
        dialog.Title = request.title;
        dialog.Filter = request.filter;
        if (request.defaultExtension) {
            dialog.DefaultExtension = *request.defaultExtension;
            // A name of the kind the command asks for, not the last file of
            // another command.
            dialog.FileName = ProposedFileName(*request.defaultExtension);
        }
        if (!RtShowFileDialog(dialog, w))
            return false;
        fileName = dialog.FileName;
        RememberFileName(fileName);
        return true;
    }
    void ReadSiteSettings(Text& siteFolder, Text& siteDomain) override {
        const Text file = RtGetProgramFolder() + "/zavck.ini";
        siteFolder = RtIniRead(file, GBK("环境设置"), GBK("站点目录"));
        siteDomain = RtIniRead(file, GBK("环境设置"), GBK("站点域名"));
    }
    // The :: is essential: without it the method would call itself without end.
    bool PromptSaveIfModified() override { return ::PromptSaveIfModified(); }
    void OpenSiteSettings() override { OpenSiteSettingsWindow(); }
    bool OpenUrl(std::string_view url, std::string_view failureLine) override {
        // The callback owns a copy of the line, because a captured string_view could dangle if it
        // ran after this call had returned.
        const bool asked = RtOpenUrl(url, [line = Text(failureLine)] { ReportInOutputPane(line); });
        if (!asked)
            ReportInOutputPane(failureLine);
        return asked;
    }
    int MessageBox(std::string_view text, int flags, std::string_view title) override {
        return RtMessageBox(text, flags, title, MainWindowForm());
    }
    void ProcessEvents() override { RtProcessPendingMessages(); }
    std::int64_t TickCount() override { return RtTickCount(); }
};

}  // namespace

void CompileToFileCommand() {
    EnvironmentHost host;
    CompileToFile(host);
}

void DebugRunCommand() {
    EnvironmentHost host;
    DebugRun(host);
}

void OpenPhpFileGbkCommand() {
    EnvironmentHost host;
    OpenPhpFileGbk(host);
}

void OpenPhpFileUtf8Command() {
    EnvironmentHost host;
    OpenPhpFileUtf8(host);
}
