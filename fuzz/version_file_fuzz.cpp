// Arbitrary bytes as the version file of the product's site: reading its two
// keys and judging the download address never fail, and an address judged
// trusted is written out as "https://", the site's host (and port) and "/",
// is read by curl's parser as an https address on the site's host, and holds
// no blank, control character or backslash.
#include "HttpRequest.h"
#include "RtCodeSet.h"
#include "UpdateSync.h"

#include <strings.h>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void CheckTrusted(const std::string& address, const std::string& site) {
    if (!IsTrustedDownloadAddress(address, site))
        return;
    Text scheme;
    Text host;
    if (address.size() <= site.size() || strncasecmp(address.c_str(), site.c_str(), site.size()) != 0 ||
        address[site.size()] != '/' || !HttpAddressParts(address, scheme, host) || scheme != "https" ||
        host != "www.example.com")
        std::abort();
    const std::optional<std::string> characters = RtGbkToUtf8Strict(address);
    if (!characters)
        std::abort();
    for (const char c : *characters) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F || c == '\\')
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));  // texts hold no zero byte
    const VersionInfo info = ReadVersionFile(text);
    if (info.latest.size() > text.size() || info.downloadAddress.size() > text.size())
        std::abort();
    for (const char* site : {"https://www.example.com", "https://www.example.com:8443"}) {
        CheckTrusted(info.downloadAddress, site);
        CheckTrusted(text, site);
    }
    return 0;
}
