// Arbitrary source tables through the packer's reader: a table is either
// refused with a line inside it or gives a library that packs and loads.
#include "LibraryTable.h"
#include "PackedLibrary.h"
#include "RtXml.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    LibraryTable table;
    LibraryTableError error;
    if (!ReadLibraryTable(text, table, error)) {
        const long lines = std::count(text.begin(), text.end(), '\n') + 1;
        if (error.line < 1 || error.line > lines || error.message.empty()) {
            std::abort();
        }
        return 0;
    }
    if (table.name.empty() ||
        PackLibrary(table.name, table.description, table.categories, table.commands).empty()) {
        std::abort();
    }
    // Every library it accepts loads: the document parses and gives back the
    // library, its categories and each category's commands, in order.
    RtXmlDocument document;
    if (!RtXmlLoad(document,
                   LayOutLibrary(table.name, table.description, table.categories, table.commands)) ||
        RtXmlRootName(document) != table.name) {
        std::abort();
    }
    TextArray names;
    RtXmlChildNames(document, table.name, names);
    if (names != table.categories) {
        std::abort();
    }
    for (const Text& category : table.categories) {
        TextArray expected;
        for (const CommandEntry& command : table.commands) {
            if (command.category == category) {
                expected.push_back(command.name);
            }
        }
        RtXmlChildNames(document, table.name + "/" + category, names);
        if (names != expected) {
            std::abort();
        }
    }
    return 0;
}
