// The fold levels of the main editor computed line by line, as a reference
// for the update handler that computes them incrementally.
#pragma once

#include "CodeEditor.h"
#include "Encoding.h"
#include "RtText.h"
#include "TextUtil.h"

#include <vector>

// Each line converted to GBK, trimmed, its line end removed (CR LF, LF or CR),
// then the last and first bytes compared.
inline std::vector<int> ReferenceLevels(CodeEditor& e) {
    std::vector<int> levels(static_cast<std::size_t>(e.GetLineCount()));
    int depth = 0;
    for (int line = 0; line < e.GetLineCount(); ++line) {
        Text t = ReplaceMany(RtTrim(Utf8ToGbk(e.GetLine(line))), -1, 1, true, "\r\n", "");
        if (!t.empty() && (t.back() == '\r' || t.back() == '\n')) {
            t.pop_back();
        }
        if (RtRightText(t, 1) == "{") {
            if (depth == 0) {
                levels[line] = 0x2400;
                depth = 1;
            } else if (depth > 0) {
                levels[line] = 0x400 + depth;
            } else {
                levels[line - 1] = 0x400;
                levels[line] = 0x2400;
                depth = 1;
            }
        } else if (RtLeftText(t, 1) == "}") {
            levels[line] = 0x400 + depth;
            --depth;
        } else {
            levels[line] = 0x400 + depth;
        }
    }
    return levels;
}
