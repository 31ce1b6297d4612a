// Test catalogues for the translator tests: library files packed into a
// temporary folder and loaded into the catalogue. Texts are given in UTF-8.
#pragma once

#include "Catalogue.h"
#include "GbkLiteral.h"
#include "PackedLibrary.h"
#include "RtFiles.h"
#include "RtTree.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace translator_test {

inline Text G(std::string_view utf8) {
    return RtGbkFromUtf8Literal(utf8);
}

struct Library {
    std::string file;                                           // file name in the folder, e.g. "a.zvl"
    std::string root;                                           // UTF-8
    std::vector<std::pair<std::string, std::string>> commands;  // Chinese name, English name (UTF-8)
    std::string category = "分类";
};

// Commands (Chinese name, English name) split into libraries of 500 each, the
// first of them the core library, as the benchmarks' large catalogues are.
inline std::vector<Library> LibrariesOf500(const std::vector<std::pair<std::string, std::string>>& commands) {
    std::vector<Library> libraries;
    for (size_t c = 0; c < commands.size(); ++c) {
        if (c % 500 == 0) {
            Library library;
            library.file = "lib" + std::to_string(100 + c / 500) + ".zvl";
            library.root = c == 0 ? "核心支持库" : "库" + std::to_string(c / 500);
            libraries.push_back(std::move(library));
        }
        libraries.back().commands.push_back(commands[c]);
    }
    return libraries;
}

inline Bytes PackTestLibrary(const Library& library) {
    CommandList commands;
    for (const auto& [name, english] : library.commands) {
        CommandEntry entry;
        entry.name = G(name);
        entry.englishName = G(english);
        entry.category = G(library.category);
        commands.push_back(std::move(entry));
    }
    return PackLibrary(G(library.root), G("测试库"), {G(library.category)}, commands);
}

// Owns a temporary library folder and the catalogue loaded from it.
class TestCatalogue {
  public:
    TestCatalogue() {
        static int counter = 0;
        folder_ = std::filesystem::temp_directory_path() /
                  ("zav_translator_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        std::filesystem::create_directories(folder_);
    }
    ~TestCatalogue() {
        ResetCatalogue();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    TestCatalogue(const TestCatalogue&) = delete;
    TestCatalogue& operator=(const TestCatalogue&) = delete;

    std::string Folder() const { return folder_.string() + "/"; }
    std::string PathOf(const std::string& file) const { return Folder() + file; }

    void Write(const Library& library) { RtWriteFile(PathOf(library.file), PackTestLibrary(library)); }
    void Remove(const std::string& file) { std::filesystem::remove(folder_ / file); }
    // Copies a library file (the default library of the build, say) into the folder.
    bool Copy(const std::string& from, const std::string& file) {
        std::error_code error;
        std::filesystem::copy_file(from, folder_ / file, std::filesystem::copy_options::overwrite_existing,
                                   error);
        return !error;
    }

    void Load(const std::vector<Library>& libraries) {
        for (const Library& library : libraries) Write(library);
        Reload();
    }
    // The default library of the build; false when the build has not packed it.
    bool AddDefaultLibrary() { return Copy(std::string(ZAV_BIN_DIR) + "/zav/core.zvl", "core.zvl"); }

    void Reload() {
        ResetCatalogue();
        LoadLibrariesFrom(Folder(), nullptr, tree_);
    }

  private:
    std::filesystem::path folder_;
    RtTreeBox tree_;
};

}  // namespace translator_test
