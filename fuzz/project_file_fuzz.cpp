// Any file opened by the library tool: as file content, and as a plaintext
// under the project key (so the parser sees separators). The plaintext of a
// saved project is the file deciphered. A project whose texts all end on a
// whole character must save to a file that loads again, and that file must
// be stable: saving what it loads gives its bytes back, after the empty
// categories at the end are gone, one per round trip. (A text that ends on
// a lead byte takes the first byte of the separator after it as its trail
// byte, so that separator is not found again.)
#include "ProjectFile.h"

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

// Stepping through the text a character at a time (a byte of 0x80 or more
// takes the next byte with it) ends exactly at its end.
bool EndsWhole(const Text& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        i += static_cast<unsigned char>(text[i]) >= 0x80 ? 2 : 1;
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
    // Each round trip drops one empty category at the end (it is written but
    // not read back); once none is left, the file is stable.
    LibraryProject current = *first;
    Bytes file = saved;
    for (;;) {
        const auto next = LoadProjectText(file);
        Check(next.has_value(), "a loaded project saves to a file that does not load");
        Check(next->libraryName == first->libraryName, "the library name changed");
        Check(next->commands.size() == first->commands.size(), "the number of commands changed");
        if (current.categories.empty() || !current.categories.back().empty()) {
            Check(SaveProjectText(*next) == file, "saving the reloaded project gives other bytes");
            break;
        }
        Check(next->categories.size() + 1 == current.categories.size(),
              "other than the last empty category lost");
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
