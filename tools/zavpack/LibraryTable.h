// Reading a library source table (the format of data/README.md) into the
// parts of a packed library file.
//
// The table is UTF-8; the result holds GBK texts, ready for PackLibrary. A
// table that breaks any rule of the format is refused with the number of the
// first offending line. Pure functions; safe on any thread.
#pragma once

#include "CommandEntry.h"
#include "RtText.h"

#include <cstddef>
#include <string>
#include <string_view>

// Tables are far smaller (the default library's is under 100 KB); a larger
// input is refused unread.
constexpr std::size_t kMaxTableBytes = 16u * 1024 * 1024;

struct LibraryTable {
    Text name;
    Text description;
    TextArray categories;
    CommandList commands;
};

struct LibraryTableError {
    int line = 0;         // 1-based line of the table
    std::string message;  // English, for the build log
};

// Parses the table; false with error filled in when it is malformed.
bool ReadLibraryTable(std::string_view utf8, LibraryTable& table, LibraryTableError& error);
