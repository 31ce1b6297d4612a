#include "Projects.h"

#include "CodeEditor.h"
#include "Encoding.h"
#include "GbkLiteral.h"
#include "Globals.h"
#include "MainWindow.h"
#include "RtCodeSet.h"
#include "RtControls.h"
#include "RtDialogs.h"
#include "RtFiles.h"
#include "RtWidgets.h"
#include "TextUtil.h"

#include <string>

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

bool HasExtension(std::string_view path, std::string_view extension) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && slash > dot) ||
        path.size() - dot - 1 != extension.size()) {
        return false;
    }
    for (size_t i = 0; i < extension.size(); ++i) {
        const char c = path[dot + 1 + i];
        if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != extension[i]) {
            return false;
        }
    }
    return true;
}

// The characters of a UTF-8 text that GBK cannot spell, which a save turns
// into "?": a few of them with their lines, for the question before saving.
struct UnspellableCharacters {
    size_t count = 0;
    std::string shown;  // UTF-8: "第 3 行：한 국 어", one line per text line
};

// How many of them the question names.
constexpr size_t kShownUnspellable = 5;

UnspellableCharacters FindUnspellable(std::string_view utf8) {
    UnspellableCharacters found;
    // Most texts convert whole: one pass, no question.
    if (RtUtf8ToGbkStrict(utf8)) {
        return found;
    }
    const std::u16string text = RtUtf8ToUtf16(utf8);
    int line = 1;
    int shownLine = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\n' || (c == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n'))) {
            ++line;
            continue;
        }
        // A character beyond the BMP is a pair of units; code page 936 has none.
        const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                          text[i + 1] <= 0xDFFF;
        if (!pair && (c < 0x80 || RtGbkCanEncode(c))) {
            continue;
        }
        if (found.count++ < kShownUnspellable) {
            if (line != shownLine) {
                found.shown +=
                    (shownLine == 0 ? "" : "\n") + std::string("第 ") + std::to_string(line) + " 行：";
                shownLine = line;
            } else {
                found.shown += " ";
            }
            found.shown += RtUtf16ToUtf8(text.substr(i, pair ? 2 : 1));
        }
        i += pair ? 1 : 0;
    }
    return found;
}

// Before a text with characters GBK cannot spell is saved: names them and
// asks whether to save anyway. True when there are none or the user says 是.
bool AcceptUnspellableCharacters(std::string_view utf8) {
    const UnspellableCharacters found = FindUnspellable(utf8);
    if (found.count == 0) {
        return true;
    }
    std::string question = "下面的字符不能用 GBK 编码保存，保存后会变成“?”：\n" + found.shown;
    if (found.count > kShownUnspellable) {
        question += "\n……（共 " + std::to_string(found.count) + " 个）";
    }
    question += "\n\n是否仍然保存？";
    return RtMessageBoxUtf8(question, 4 + 48, GBK("保存工程"), MainWindowForm()) == kRtIdYes;
}

// The save question: 是 saves and goes on when the save happened, 否 goes on
// without saving, 取消 (also Escape and the box's close button) stops.
bool AskToSave(std::string_view question, std::string_view textUtf8) {
    switch (RtMessageBox(question, 3, {}, MainWindowForm())) {
        case kRtIdYes:
            return SaveProject(textUtf8);
        case kRtIdNo:
            return true;
        default:
            return false;
    }
}

}  // namespace

Text ProposedFileName(std::string_view extension) {
    const bool project = extension == "zav";
    const Text& own = project ? gLastProjectFile : gLastPhpFile;
    if (!own.empty()) {
        return own;
    }
    return RtWithExtension(project ? gLastPhpFile : gLastProjectFile, extension);
}

void RememberFileName(std::string_view path) {
    if (HasExtension(path, "zav")) {
        gLastProjectFile = Text(path);
    } else if (HasExtension(path, "php")) {
        gLastPhpFile = Text(path);
    }
}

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
    StartUnsavedProgram("");
}

void StartUnsavedProgram(std::string_view gbk) {
    gCurrentProjectPath.clear();
    // The save dialog proposes no name of a project this text does not come from.
    gLastProjectFile.clear();
    gMainEditor->SetText(gbk);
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
    dialog.FileName = ProposedFileName("zav");
    if (RtShowFileDialog(dialog, w) && !dialog.FileName.empty()) {
        OpenProject(dialog.FileName);
    }
}

bool OpenProject(std::string_view path) {
    bool missing = false;
    Text reason;
    const std::optional<Text> text = ReadProjectFile(path, missing, reason);
    if (!text) {
        RtMessageBox(GBK("无法打开工程文件“") + Text(path) + GBK("”：") + reason, 48, {}, MainWindowForm());
        return false;
    }
    gCurrentProjectPath = Text(path);
    RememberFileName(path);
    ShowProjectCaption();
    gMainEditor->SetText(ToCrLfLineEnds(*text));
    return true;
}

bool SaveProject(std::string_view textUtf8) {
    MainWindow* w = MainWindowForm();
    if (!w) {
        return false;
    }
    RtFileDialog& dialog = w->通用对话框1;
    SetUpProjectDialog(dialog, 1, GBK("保存工程"));
    RtSetTabPage(w->ui.高级选择夹1, 1);
    if (!AcceptUnspellableCharacters(textUtf8)) {
        AppendOutput(GBK("保存文件失败（用户取消保存）....\r\n"));
        return false;
    }
    const Text gbk = Utf8ToGbk(textUtf8);
    if (!gCurrentProjectPath.empty()) {
        if (WriteProjectFile(gCurrentProjectPath, gbk)) {
            AppendOutput(GBK("保存工程文件成功\r\n"));
            ShowProjectCaption();
            return true;
        }
    }
    // No path yet, or the file could not be written: the user chooses a path
    // (again after each failed write) or cancels, and the text stays.
    dialog.FileName = gCurrentProjectPath.empty() ? ProposedFileName("zav") : gCurrentProjectPath;
    for (;;) {
        if (!RtShowFileDialog(dialog, w) || dialog.FileName.empty()) {
            AppendOutput(GBK("保存文件失败（用户取消保存）....\r\n"));
            return false;
        }
        const Text chosen = dialog.FileName;
        if (WriteProjectFile(chosen, gbk)) {
            AppendOutput(GBK("文件路径：") + chosen + "\r\n");
            AppendOutput(GBK("保存工程文件成功....\r\n"));
            gCurrentProjectPath = chosen;
            RememberFileName(chosen);
            ShowProjectCaption();
            return true;
        }
    }
}

void SaveCurrentProject() {
    SaveProject(EditorText());
}

bool PromptSaveIfModified() {
    if (!gMainEditor) {
        return true;
    }
    const Text current = EditorText();
    if (gCurrentProjectPath.empty()) {
        if (current.empty()) {
            return true;
        }
        return AskToSave(GBK("是否保存文件-以便下次开发？"), current);
    }
    const Text saved =
        DecodeProjectFile(RtReadFile(gCurrentProjectPath, kMaxProjectFileBytes)).value_or(Text());
    // The file's text as OpenProject put it in the editor.
    if (RtTrim(Utf8ToGbk(current)) == RtTrim(ToCrLfLineEnds(saved))) {
        return true;
    }
    return AskToSave(GBK("文件已修改是否保存？"), current);
}
