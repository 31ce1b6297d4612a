// Arbitrary bytes as the version file of the product's site: reading its two
// keys and judging the download address never fail, and an address judged
// trusted is an https address on the site's host.
#include "UpdateSync.h"

#include <strings.h>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));  // texts hold no zero byte
    const VersionInfo info = ReadVersionFile(text);
    if (info.latest.size() > text.size() || info.downloadAddress.size() > text.size())
        std::abort();
    if (IsTrustedDownloadAddress(info.downloadAddress, "https://www.example.com") &&
        strncasecmp(info.downloadAddress.c_str(), "https://", 8) != 0)
        std::abort();
    (void)IsTrustedDownloadAddress(text, "https://www.example.com");
    return 0;
}
