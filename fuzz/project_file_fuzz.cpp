// Any file opened by the library tool: as file content, and as a plaintext
// under the project key (so the parser sees separators).
#include "ProjectFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes bytes(data, data + size);
    (void)LoadProjectText(bytes);
    const std::string_view plain(reinterpret_cast<const char*>(data), size);
    if (auto p = LoadProjectText(EncryptProjectText(plain, ToolProjectKey()))) {
        (void)LoadProjectText(SaveProjectText(*p));
    }
    return 0;
}
