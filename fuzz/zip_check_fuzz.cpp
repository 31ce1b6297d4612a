// Arbitrary bytes as a downloaded data archive: the entry checks never fail,
// and every entry they accept follows the archive's name rule, checked here
// on its own terms: a relative GBK path of "/"-separated parts under an
// allowed folder, no part empty, "." or "..", no "\" or zero byte where a
// character starts (a GBK trail byte may be 0x5C), no part or path longer
// than the file system holds; no path twice and no file where another entry
// needs a folder; within the limits.
#include "RtCodeSet.h"
#include "RtZip.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

// The parts of a GBK path, split at the "/" that start a character.
std::vector<std::string> Parts(const std::string& path) {
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < path.size(); ++i) {
        const auto byte = static_cast<unsigned char>(path[i]);
        if (byte == '/') {
            parts.emplace_back();
            continue;
        }
        Require(byte != '\\' && byte != '\0');
        parts.back() += path[i];
        if (byte >= 0x81 && byte <= 0xFE && i + 1 < path.size())
            parts.back() += path[++i];
    }
    return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    RtZipLimits limits;
    limits.allowedTopFolders = {"zav", "zav_l"};
    limits.maxTotalBytes = 1 << 20;
    limits.maxEntries = 256;
    const RtZipCheckResult result = RtZipCheck(Bytes(data, data + size), limits);
    if (result.refusal != RtZipRefusal::None) {
        Require(result.entries.empty());
        return 0;
    }
    Require(!result.entries.empty() && result.entries.size() <= limits.maxEntries);
    std::uint64_t total = 0;
    std::set<std::string> files;
    std::set<std::string> folders;
    for (const RtZipEntry& entry : result.entries) {
        const std::vector<std::string> parts = Parts(entry.path);
        Require(parts.front() == "zav" || parts.front() == "zav_l");
        Require(parts.size() > 1 || entry.folder);
        Require(RtGbkToUtf8Text(entry.path).size() < 4096);
        std::string above;
        for (size_t i = 0; i < parts.size(); ++i) {
            const std::string& part = parts[i];
            Require(!part.empty() && part != "." && part != "..");
            Require(RtGbkToUtf8Text(part).size() <= 255);
            if (i + 1 < parts.size()) {
                above += (i == 0 ? "" : "/") + part;
                Require(!files.contains(above));
                folders.insert(above);
            }
        }
        if (entry.folder) {
            Require(entry.size == 0 && !files.contains(entry.path));
            folders.insert(entry.path);
        } else {
            Require(!folders.contains(entry.path) && files.insert(entry.path).second);
        }
        total += entry.size;
    }
    Require(total <= limits.maxTotalBytes);
    return 0;
}
