// Any file opened by the library tool: as file content, and as a plaintext
// under the project key (so the parser sees separators). The plaintext of a
// saved project is the file deciphered. A project whose texts all end on a
// whole character must save to a file that loads again, and that file must
// be stable: saving what it loads gives its bytes back once the empty
// categories at its ends, which round trips drop, are gone. (A text that
// ends on a lead byte takes the first byte of the separator after it as its
// trail byte, so that separator is not found again.)
#include "ProjectFile.h"
#include "RtText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "project_file_fuzz: %s\n", what);
        std::abort();
    }
}

// Stepping through the text a character at a time, as the text operations
// do (a lead byte takes the next byte with it), ends exactly at its end.
bool EndsWhole(const Text& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        i += RtIsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
    }
    return i == text.size();
}

bool AllEndWhole(const LibraryProject& project) {
    bool whole = EndsWhole(project.libraryName);
    for (const Text& category : project.categories) {
        whole = whole && EndsWhole(category);
    }
    for (const CommandEntry& c : project.commands) {
        whole = whole && EndsWhole(c.name) && EndsWhole(c.callFormat) && EndsWhole(c.englishName) &&
                EndsWhole(c.comment) && EndsWhole(c.category);
    }
    return whole;
}

// The field separator is a run of "|": a field before one that ends on "|"
// gives that "|" to the next field when the file is read.
bool FieldsKeepTheirEnds(const LibraryProject& project) {
    auto keeps = [](const Text& field) { return field.empty() || field.back() != '|'; };
    return std::all_of(project.commands.begin(), project.commands.end(), [&](const CommandEntry& c) {
        return keeps(c.name) && keeps(c.callFormat) && keeps(c.englishName) && keeps(c.comment);
    });
}

// The categories as a round trip leaves them: without the empty ones at the
// start, and without the last one when it is empty.
TextArray WithoutEmptyEnds(TextArray categories) {
    std::size_t leading = 0;
    while (leading < categories.size() && categories[leading].empty()) {
        ++leading;
    }
    categories.erase(categories.begin(), categories.begin() + static_cast<long>(leading));
    if (!categories.empty() && categories.back().empty()) {
        categories.pop_back();
    }
    return categories;
}

void LoadSaveLoad(const Bytes& bytes) {
    const auto first = LoadProjectText(bytes);
    if (!first) {
        return;
    }
    const Bytes saved = SaveProjectText(*first);
    Check(DecryptProjectBytes(saved, ToolProjectKey()) == ProjectPlainText(*first),
          "the file is not the plaintext enciphered");
    if (!AllEndWhole(*first)) {
        return;
    }
    // Empty categories at the start are not written and the last one at the
    // end is not read back; the rest and the commands must come back as they
    // were, and once no empty category is left at either end, the file is
    // stable.
    LibraryProject current = *first;
    Bytes file = saved;
    for (;;) {
        const auto next = LoadProjectText(file);
        Check(next.has_value(), "a loaded project saves to a file that does not load");
        Check(next->libraryName == first->libraryName, "the library name changed");
        Check(next->commands.size() == first->commands.size(), "the number of commands changed");
        Check(!FieldsKeepTheirEnds(*first) || next->commands == first->commands, "a command changed");
        Check(next->categories == WithoutEmptyEnds(current.categories), "the categories changed");
        if (next->categories == current.categories) {
            Check(SaveProjectText(*next) == file, "saving the reloaded project gives other bytes");
            break;
        }
        current = *next;
        file = SaveProjectText(current);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LoadSaveLoad(Bytes(data, data + size));
    const std::string_view plain(reinterpret_cast<const char*>(data), size);
    LoadSaveLoad(EncryptProjectText(plain, ToolProjectKey()));
    return 0;
}
