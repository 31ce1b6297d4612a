// One command of a library: the five texts the library tool edits and keeps.
#pragma once

#include "RtText.h"

#include <vector>

struct CommandEntry {
    Text name;         // Chinese command name
    Text callFormat;   // Chinese call format
    Text englishName;  // English or PHP name the translator writes
    Text comment;      // help text, carrying "调用格式： " and "英文名称： " lines
    Text category;     // category name the command is packed under

    bool operator==(const CommandEntry&) const = default;
};

using CommandList = std::vector<CommandEntry>;
