// The charset settings of a GBK build over arbitrary bytes: putting them in
// and taking them out again gives the program back, taking them out of any
// file (one the user opens) never crashes, and a file that opens with an
// interpreter line keeps it first.
#include "GbkPage.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view php(reinterpret_cast<const char*>(data), size);
    const Text built = WithGbkPageSettings(php);
    if (WithoutGbkPageSettings(built) != php)
        __builtin_trap();
    if (php.starts_with("#!")) {
        const size_t end = php.find_first_of("\r\n");
        if (built.substr(0, end) != php.substr(0, end))
            __builtin_trap();
    } else if (built.find(kGbkPageSettings) == Text::npos) {
        __builtin_trap();
    }
    (void)WithoutGbkPageSettings(php);
    return 0;
}
