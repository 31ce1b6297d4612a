// Opening any file as a zavide project: no crash; a refused file leaves the
// editor text and the project path as they were; an accepted one puts its
// text, with CR LF line ends, in the editor. The input also goes through the
// format as a text (enciphered, then opened).
#include "CodeEditor.h"
#include "Encoding.h"
#include "Globals.h"
#include "Projects.h"
#include "RtDialogs.h"
#include "RtFiles.h"
#include "TextUtil.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <sanitizer/lsan_interface.h>

#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir* gFolder = nullptr;
QWidget* gWindow = nullptr;

Text EditorText() {
    return gMainEditor->GetText(gMainEditor->GetTextLength());
}

// Opens the file content; aborts when the outcome breaks the rules above.
void CheckOpen(const Bytes& content) {
    const Text path = gFolder->path().toStdString() + "/input.zav";
    if (!RtWriteFile(path, content)) {
        return;
    }
    const Text before = "kept text\r\n";
    gMainEditor->SetText(before);
    gCurrentProjectPath = "/kept/path.zav";
    RtTestClearDialogs();
    const bool opened = OpenProject(path);
    const std::optional<Text> text = DecodeProjectFile(content);
    if (opened != text.has_value()) {
        std::abort();
    }
    if (!opened && (EditorText() != before || gCurrentProjectPath != "/kept/path.zav")) {
        std::abort();
    }
    if (opened) {
        // The editor holds UTF-8, converted as the editor converts GBK.
        const Bytes utf8 = AnsiToUtf8(ToCrLfLineEnds(*text));
        const Text expected(utf8.begin(), utf8.end() - 2);
        if (EditorText() != expected || gCurrentProjectPath != path) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Qt's font database (fontconfig) leaks a little when it is set up; that
    // happens here, once, and is no leak of a run.
    __lsan_disable();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_zav_project_open";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    gFolder = new QTemporaryDir();
    RtTestEnableDialogHook(true);
    gWindow = new QWidget();
    gMainEditor = new CodeEditor();
    gMainEditor->Create(gWindow);
    gMainEditor->SetUtf8Mode(true);
    gMainEditor->SetText("a\r\nb");  // the component realises its fonts
    gMainEditor->SetText("");
    __lsan_enable();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes bytes(data, data + size);
    CheckOpen(bytes);
    const std::string_view plain(reinterpret_cast<const char*>(data), size);
    const Bytes sealed = EncodeProjectFile(plain);
    const std::optional<Text> back = DecodeProjectFile(sealed);
    if (!back || *back != Text(plain.substr(0, plain.find('\0')))) {
        std::abort();
    }
    CheckOpen(sealed);
    return 0;
}
