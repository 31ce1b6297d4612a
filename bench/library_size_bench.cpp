// Loading one large library: 20,000 categories of one command each, and
// 20,000 commands in one category (goal: 100 ms or less each). Loading must
// grow linearly with the size of a library.
#include "Catalogue.h"
#include "CommandEntry.h"
#include "PackedLibrary.h"
#include "RtFiles.h"
#include "RtTree.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kSize = 20000;

// A program folder's "zav/" with one library file.
struct LibraryFolder {
    std::filesystem::path root;
    // The tag keeps the two folders of this process apart, since both stay alive until the program
    // ends. root must be set before Dir() is used for the file.
    LibraryFolder(const char* tag, bool oneCategory) {
        root = std::filesystem::temp_directory_path() /
               ("zavbench_size_" + std::string(tag) + "_" + std::to_string(getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        TextArray categories;
        CommandList commands;
        // With one category it is added up front, so categories.back() is valid from the first
        // command on. Otherwise each command's category is added just before it: command7 lands in
        // category7.
        if (oneCategory)
            categories.push_back("category");
        for (int i = 0; i < kSize; ++i) {
            const std::string n = std::to_string(i);
            if (!oneCategory)
                categories.push_back("category" + n);
            commands.push_back({"command" + n, "command" + n + "()", "php_function_" + n, "comment " + n,
                                categories.back()});
        }
        RtWriteFile(Dir() + "library.zvl", PackLibrary("library", "description", categories, commands));
    }
    ~LibraryFolder() { std::filesystem::remove_all(root); }
    Text Dir() const { return root.string() + "/"; }
};

// Times LoadLibrariesFrom alone; clearing the catalogue and building and destroying the tree
// happen while the timer is paused. The tree is on the heap so that it can be destroyed at a
// chosen point, not at the end of the scope, when the timer runs again.
void Load(benchmark::State& state, const LibraryFolder& folder) {
    for (auto _ : state) {
        state.PauseTiming();
        ResetCatalogue();
        auto tree = std::make_unique<RtTreeBox>();
        state.ResumeTiming();
        LoadLibrariesFrom(folder.Dir(), nullptr, *tree);
        state.PauseTiming();
        // A partial load would look fast, so a wrong command count is reported as an error.
        if (gCommandNames.size() != kSize)
            state.SkipWithError("the library did not load whole");
        ResetCatalogue();
        tree.reset();
        // The timer has to be running when the iteration ends, because the next one begins by
        // pausing it.
        state.ResumeTiming();
    }
    state.counters["commands"] = kSize;
}

void BM_LoadManyCategories(benchmark::State& state) {
    // The benchmark function may be called several times to settle the iteration count; being
    // static, the folder is still written only once.
    static const LibraryFolder folder("categories", false);
    Load(state, folder);
}
BENCHMARK(BM_LoadManyCategories)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadManyCommandsInOneCategory(benchmark::State& state) {
    static const LibraryFolder folder("commands", true);
    Load(state, folder);
}
BENCHMARK(BM_LoadManyCommandsInOneCategory)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
