// zavproject: turns a readable example source into the project file zavide
// opens (*.zav).
//
//   zavproject <source> <output.zav>
//
// The source is UTF-8 (an initial byte order mark is skipped) whose every
// character has a GBK form; its line ends become CR LF, the line end of the
// editor. Errors are reported on standard error with status 1 and nothing is
// written; the output appears only complete.
#include "RtCodeSet.h"
#include "RtFiles.h"
#include "TextUtil.h"
#include "ZavProject.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: zavproject <source> <output.zav>\n";
        return 2;
    }
    const std::string source = argv[1];
    const std::string output = argv[2];
    const std::optional<std::string> sourcePath = RtUtf8ToGbkStrict(source);
    const std::optional<std::string> outputPath = RtUtf8ToGbkStrict(output);
    if (!sourcePath || !outputPath) {
        std::cerr << "zavproject: paths must have a GBK form\n";
        return 1;
    }
    RtReadFailure failure = RtReadFailure::None;
    const Bytes bytes = RtReadFile(*sourcePath, size_t{64} << 20, failure);
    if (failure != RtReadFailure::None) {
        std::cerr << source << ": cannot be read\n";
        return 1;
    }
    std::string_view utf8(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (utf8.substr(0, 3) == "\xEF\xBB\xBF") {
        utf8.remove_prefix(3);
    }
    if (utf8.find('\0') != std::string_view::npos) {
        std::cerr << source << ": holds a zero byte\n";
        return 1;
    }
    const std::optional<std::string> gbk = RtUtf8ToGbkStrict(utf8);
    if (!gbk) {
        std::cerr << source << ": is not UTF-8 text whose characters all have a GBK form\n";
        return 1;
    }
    const Text text = ToCrLfLineEnds(*gbk);
    const Bytes project = EncodeProjectFile(text);
    if ((project.empty() && !text.empty()) || !RtWriteFile(*outputPath, project)) {
        std::cerr << output << ": cannot be written\n";
        return 1;
    }
    return 0;
}
