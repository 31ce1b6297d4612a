// Arbitrary bytes as a downloaded data archive: the entry checks never fail,
// and every entry they accept is a relative path under an allowed folder
// without a ".." part, within the limits.
#include "RtZip.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    RtZipLimits limits;
    limits.allowedTopFolders = {"zav", "zav_l"};
    limits.maxTotalBytes = 1 << 20;
    limits.maxEntries = 256;
    const RtZipCheckResult result = RtZipCheck(Bytes(data, data + size), limits);
    if (result.refusal != RtZipRefusal::None && !result.entries.empty())
        std::abort();
    std::uint64_t total = 0;
    for (const RtZipEntry& entry : result.entries) {
        const Text& p = entry.path;
        const bool underAllowed = p.rfind("zav/", 0) == 0 || p.rfind("zav_l/", 0) == 0 ||
                                  ((p == "zav" || p == "zav_l") && entry.folder);
        if (!underAllowed || p.find("..") != Text::npos || p.find('\\') != Text::npos || p.front() == '/')
            std::abort();
        total += entry.size;
    }
    if (total > limits.maxTotalBytes || result.entries.size() > limits.maxEntries)
        std::abort();
    return 0;
}
