// What the build commands and the PHP-file commands need of the environment
// that runs them: the main editor, the output pane, the shared file dialog,
// the output encoding, the site settings and a few windows and services. The
// environment implements it over its widgets; tests implement it with a fake
// that records what the commands do and answers their questions.
//
// Thread rules: the commands call the host only on the thread they run on,
// the user-interface thread.
#pragma once

#include "RtText.h"
#include "Translator.h"

#include <cstdint>
#include <optional>
#include <string_view>

// A use of the shared file dialog. Only what is given changes the dialog; the
// rest keeps what its last use left.
struct FileDialogRequest {
    int kind = 0;  // 0 open, 1 save
    Text title;
    Text filter;
    std::optional<Text> defaultExtension;  // without the dot
};

class BuildHost {
  public:
    virtual ~BuildHost() = default;

    // The main editor's whole text, UTF-8, as the editor holds it.
    virtual std::string EditorText() = 0;
    // Makes a GBK text from elsewhere the main editor's whole text as a new,
    // unsaved program: no project path, so the next save asks for one.
    virtual void OpenUnsavedProgram(std::string_view gbk) = 0;
    // Appends a GBK text to the output pane.
    virtual void AppendOutput(std::string_view gbk) = 0;
    // The checked item of the output-encoding menu.
    virtual OutputEncoding Encoding() = 0;
    // Shows the shared file dialog; true with the chosen path (GBK) when the
    // user confirmed.
    virtual bool ShowFileDialog(const FileDialogRequest& request, Text& fileName) = 0;
    // The site folder and the site address of the settings file ("" when unset).
    virtual void ReadSiteSettings(Text& siteFolder, Text& siteDomain) = 0;
    // The environment's ask-to-save step for the current project; false when
    // the user cancelled, or asked to save and the save did not happen (the
    // command stops).
    virtual bool PromptSaveIfModified() = 0;
    // Opens the site-settings window, without owner and not modal.
    virtual void OpenSiteSettings() = 0;
    // Opens a web address in the browser (http and https only). When that
    // fails, now or once the browser could not be started, the host appends
    // failureLine (GBK) to the output pane.
    virtual bool OpenUrl(std::string_view url, std::string_view failureLine) = 0;
    // A message box (GBK texts; flags as RtMessageBox); the button pressed.
    virtual int MessageBox(std::string_view text, int flags, std::string_view title) = 0;
    // Handles the window messages waiting for the user-interface thread.
    virtual void ProcessEvents() = 0;
    // Milliseconds from a fixed moment, steady.
    virtual std::int64_t TickCount() = 0;
};
