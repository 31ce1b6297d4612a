// Golden-file tests: the inputs of a golden folder, whole-file reads and
// writes, and whether this run writes the expected files (ZAV_REGEN_GOLDEN
// set, as scripts/regen-golden does) instead of comparing with them.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace golden {

inline std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The files of the folder with the extension (".zh"), in name order.
inline std::vector<std::filesystem::path> Inputs(const std::filesystem::path& folder,
                                                 const std::string& extension) {
    std::vector<std::filesystem::path> inputs;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == extension)
            inputs.push_back(entry.path());
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

inline bool Regenerating() {
    return std::getenv("ZAV_REGEN_GOLDEN") != nullptr;
}

}  // namespace golden
