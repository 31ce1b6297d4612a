// A folder tree as path -> content, to show that an operation changed nothing.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

// Keys are paths under the root as written (a link by its own name, not its
// target's); "/" stands for a folder, "->target" for a link; files give
// their bytes.
inline std::map<std::string, std::string> FolderSnapshot(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> tree;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string key = it->path().lexically_relative(root).string();
        if (it->is_symlink()) {
            tree[key] = "->" + fs::read_symlink(it->path()).string();
        } else if (it->is_directory()) {
            tree[key] = "/";
        } else {
            std::ifstream in(it->path(), std::ios::binary);
            tree[key] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return tree;
}
