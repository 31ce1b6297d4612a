/*
 * Creates, opens and saves projects and keeps the editor text, gCurrentProjectPath and the window
 * caption in step. The editor gives UTF-8, while project files are encoded from GBK, so saving
 * converts first. New and open both go through PromptSaveIfModified, which may call SaveProject,
 * and they stop when it returns false. An empty path means the project has no file yet, and saving
 * then asks for one.
 */
#include "Projects.h"

#include "CodeEditor.h"
#include "Encoding.h"
#include "GbkLiteral.h"
#include "Globals.h"
#include "MainWindow.h"
#include "RtControls.h"
#include "RtDialogs.h"
#include "RtFiles.h"
#include "RtWidgets.h"
#include "TextUtil.h"

namespace {

const Text& ProjectFilter() {
    return GBK("ZAV工程（*.ZAV）|*.zav");
}

// The main editor's whole text as it holds it (UTF-8).
Text EditorText() {
    return gMainEditor ? gMainEditor->GetText(gMainEditor->GetTextLength()) : Text();
}

// Without a main window the line is dropped, so callers need no check of their own.
void AppendOutput(std::string_view line) {
    if (MainWindow* w = MainWindowForm()) {
        RtEditAppendText(w->ui.编辑框_输出, line);
    }
}

void SetUpProjectDialog(RtFileDialog& dialog, int kind, std::string_view title) {
    dialog.Kind = kind;
    dialog.Title = Text(title);
    dialog.Filter = ProjectFilter();
    dialog.DefaultExtension = "zav";
}

// The text of the project file, or nullopt with the reason shown to the user.
std::optional<Text> ReadProjectFile(std::string_view path, bool& missing, Text& reason) {
    RtReadFailure failure = RtReadFailure::None;
    const Bytes content = RtReadFile(path, kMaxProjectFileBytes, failure);
    missing = failure == RtReadFailure::Missing;
    switch (failure) {
        case RtReadFailure::None:
            break;
        case RtReadFailure::Missing:
            // A missing file counts as an empty project, not as an error: OpenProject then
            // succeeds with an empty editor, and the next save writes to that path.
            return Text();
        case RtReadFailure::NotAFile:
            reason = GBK("它不是文件。");
            return std::nullopt;
        case RtReadFailure::TooLarge:
            reason = GBK("文件太大。");
            return std::nullopt;
        case RtReadFailure::Unreadable:
            reason = GBK("文件无法读取。");
            return std::nullopt;
    }
    std::optional<Text> text = DecodeProjectFile(content);
    if (!text) {
        reason = GBK("它不是ZAV工程文件，或者已经损坏。");
    }
    return text;
}

// Writes the project file; on failure the old file stays and the output
// pane tells which file could not be written.
bool WriteProjectFile(std::string_view path, std::string_view gbkText) {
    const Bytes content = EncodeProjectFile(gbkText);
    // An empty result for text that is not empty means the encoding failed. Stopping before
    // RtWriteFile keeps the old file from being replaced by an empty one.
    if ((content.empty() && !gbkText.empty()) || !RtWriteFile(path, content)) {
        AppendOutput(GBK("保存文件失败（无法写入文件：") + Text(path) + GBK("）....\r\n"));
        return false;
    }
    return true;
}

}  // namespace

// Call it after each change of gCurrentProjectPath. With the path /work/a.zav the caption ends in
// " - /work/a.zav".
void ShowProjectCaption() {
    if (gCurrentProjectPath.empty()) {
        RtSetCaption(MainWindowForm(), ProductTitle() + GBK(" - 未保存工程文件"));
    } else {
        RtSetCaption(MainWindowForm(), ProductTitle() + " - " + gCurrentProjectPath);
    }
}

void NewProject() {
    if (!PromptSaveIfModified()) {
        return;
    }
    // The path is cleared after the prompt, which needs it to compare and save the old project.
    // With the path empty, the next save asks for a file name.
    gCurrentProjectPath.clear();
    gMainEditor->SetText("");
    ShowProjectCaption();
}

void OpenProjectDialog() {
    if (!PromptSaveIfModified()) {
        return;
    }
    MainWindow* w = MainWindowForm();
    if (!w) {
        return;
    }
    RtFileDialog& dialog = w->通用对话框1;
    SetUpProjectDialog(dialog, 0, GBK("请选择ZAV工程打开"));
    if (RtShowFileDialog(dialog, w) && !dialog.FileName.empty()) {
        OpenProject(dialog.FileName);
    }
}

// Does not ask about unsaved text; OpenProjectDialog does that beforehand. The file is read before
// anything changes, so on failure the current path, caption and text all stay.
bool OpenProject(std::string_view path) {
    bool missing = false;
    Text reason;
    const std::optional<Text> text = ReadProjectFile(path, missing, reason);
    if (!text) {
        RtMessageBox(GBK("无法打开工程文件“") + Text(path) + GBK("”：") + reason, 48, {}, MainWindowForm());
        return false;
    }
    gCurrentProjectPath = Text(path);
    ShowProjectCaption();
    gMainEditor->SetText(ToCrLfLineEnds(*text));
    return true;
}

// Returns true once the text is in the file. A cancelled dialog, a failed write or a missing main
// window gives false, which PromptSaveIfModified passes on to halt its caller.
bool SaveProject(std::string_view textUtf8) {
    MainWindow* w = MainWindowForm();
    if (!w) {
        return false;
    }
    RtFileDialog& dialog = w->通用对话框1;
    SetUpProjectDialog(dialog, 1, GBK("保存工程"));
    RtSetTabPage(w->ui.高级选择夹1, 1);
    const Text gbk = Utf8ToGbk(textUtf8);
    if (!gCurrentProjectPath.empty()) {
        if (!WriteProjectFile(gCurrentProjectPath, gbk)) {
            return false;
        }
        AppendOutput(GBK("保存工程文件成功\r\n"));
        ShowProjectCaption();
        return true;
    }
    if (!RtShowFileDialog(dialog, w) || dialog.FileName.empty()) {
        AppendOutput(GBK("保存文件失败（用户取消保存）....\r\n"));
        return false;
    }
    const Text chosen = dialog.FileName;
    if (!WriteProjectFile(chosen, gbk)) {
        return false;
    }
    AppendOutput(GBK("文件路径：") + chosen + "\r\n");
    AppendOutput(GBK("保存工程文件成功....\r\n"));
    // Set after the write has succeeded, so a failed first save leaves the project without a path
    // and the next attempt asks again.
    gCurrentProjectPath = chosen;
    ShowProjectCaption();
    return true;
}

void SaveCurrentProject() {
    SaveProject(EditorText());
}

// True means the caller may replace the text, also when the user declines to save and the changes
// are lost. False comes from a save that failed or was cancelled, as when the user picks OK and
// then closes the file dialog.
bool PromptSaveIfModified() {
    if (!gMainEditor) {
        return true;
    }
    const Text current = EditorText();
    if (gCurrentProjectPath.empty()) {
        if (current.empty()) {
            return true;
        }
        if (RtMessageBox(GBK("是否保存文件-以便下次开发？"), 1, {}, MainWindowForm()) != kRtIdOk) {
            return true;
        }
        return SaveProject(current);
    }
    // Compares against the file on disk, not a modified flag. Line ends are converted as on
    // opening, or a file holding "a\nb" would look changed beside the editor's "a\r\nb". Trimming
    // makes differences in outer white space not count. A file that cannot be decoded reads as
    // empty text.
    const Text saved =
        DecodeProjectFile(RtReadFile(gCurrentProjectPath, kMaxProjectFileBytes)).value_or(Text());
    // The file's text as OpenProject put it in the editor.
    if (RtTrim(Utf8ToGbk(current)) == RtTrim(ToCrLfLineEnds(saved))) {
        return true;
    }
    if (RtMessageBox(GBK("文件已修改是否保存？"), 1, {}, MainWindowForm()) != kRtIdOk) {
        return true;
    }
    return SaveProject(current);
}
