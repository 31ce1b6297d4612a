// Loading the catalogue: 99 library files of 500 commands each (goal: under
// 250 ms), and the per-name lookups the translator makes, cached and indexed
// against a plain read-and-decrypt per call.
#include "Catalogue.h"
#include "CommandEntry.h"
#include "GbkLiteral.h"
#include "LibraryKeys.h"
#include "Lookups.h"
#include "PackedLibrary.h"
#include "RtCrypt.h"
#include "RtFiles.h"
#include "RtTree.h"
#include "TextUtil.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <thread>

namespace {

// Library numbers run from 0 to 98, so two digits are enough for a file name, and 99 * 500 makes
// 49,500 commands in all.
constexpr int kLibraries = 99;
constexpr int kCommands = 500;

// Spells library * 500 + command in decimal, lowest digit first, one syllable a digit. Library 3,
// command 250 is number 1750, so the digits 0, 5, 7, 1 give 命令取位置文件置; number 0 gives the bare
// prefix. No syllable begins another, so names stay distinct as long as command is below
// kCommands.
Text CommandName(int library, int command) {
    static const TextArray syllables = {GBK("取"),   GBK("置"),   GBK("文本"), GBK("数组"), GBK("长度"),
                                        GBK("位置"), GBK("时间"), GBK("文件"), GBK("读"),   GBK("写")};
    Text name = GBK("命令");
    for (int v = library * kCommands + command; v > 0; v /= 10) name += syllables[v % 10];
    return name;
}

// Owns the generated library files: the constructor writes them and the destructor deletes the
// folder. The process id in the path keeps two runs at the same time apart.
struct Folder {
    std::filesystem::path root;
    Folder() {
        root = std::filesystem::temp_directory_path() / ("zavbench_" + std::to_string(getpid()));
        // A process id can come round again, and files left under the same name would otherwise be
        // mixed with the new ones.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        for (int lib = 0; lib < kLibraries; ++lib) {
            TextArray categories;
            for (int c = 0; c < 10; ++c) categories.push_back(GBK("分类") + std::to_string(c));
            CommandList commands;
            for (int k = 0; k < kCommands; ++k) {
                const Text name = CommandName(lib, k);
                const Text english = "php_function_" + std::to_string(lib) + "_" + std::to_string(k);
                const Text format = name + GBK("(参数一 为 文本型, 参数二 为 整数型) 为 文本型");
                const Text comment = GBK("调用格式： ") + format + "\r\n\r\n" + GBK("英文名称： ") + english +
                                     "\r\n\r\n" + GBK("解释：\r\n返回处理后的文本，出错时返回空文本。");
                // Command k goes to category k % 10, so each of the ten categories gets 50
                // commands.
                commands.push_back({name, format, english, comment, categories[k % 10]});
            }
            const Text libName = lib == 0 ? GBK("核心支持库") : GBK("支持库") + std::to_string(lib);
            RtWriteFile(Path(lib), PackLibrary(libName, GBK("说明"), categories, commands));
        }
        // Files this fresh are read again at every check; let them settle.
        std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    }
    ~Folder() { std::filesystem::remove_all(root); }
    Text Dir() const { return root.string() + "/"; }
    Text Path(int lib) const {
        // The longest name built here, "lib98.zvl", takes 10 bytes with its terminator.
        char file[32];
        std::snprintf(file, sizeof file, "lib%02d.zvl", lib);
        return Dir() + file;
    }
};

// The folder is built at the first call, which the benchmarks make before their timed loops, so
// neither the writing nor the two-second wait is measured.
Folder& TheFolder() {
    static Folder folder;
    return folder;
}

// The tree's construction and destruction and both resets count towards the time. The last reset
// leaves the global catalogue cleared, while TheCatalogue() fills it only once, so this benchmark
// has to run before the lookups; it is registered first for that.
void BM_LoadLibraries(benchmark::State& state) {
    Folder& folder = TheFolder();
    for (auto _ : state) {
        ResetCatalogue();
        RtTreeBox tree;
        LoadLibrariesFrom(folder.Dir(), nullptr, tree);
        benchmark::DoNotOptimize(gCommandNames.size());
        ResetCatalogue();
    }
    state.counters["commands"] = kLibraries * kCommands;
}
BENCHMARK(BM_LoadLibraries)->Unit(benchmark::kMillisecond)->UseRealTime();

// One library file read and decrypted.
void BM_DecryptOneLibrary(benchmark::State& state) {
    // The file is read before the loop, which leaves only the decryption in the measured time.
    const Text path = TheFolder().Path(1);
    const Bytes bytes = RtReadFile(path);
    for (auto _ : state) benchmark::DoNotOptimize(RtCryptDecrypt(bytes, LibraryKey(), 1));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_DecryptOneLibrary)->Unit(benchmark::kMillisecond);

// Keeps the tree alive beside the global catalogue filled with it, because the reference lookup
// scans that tree.
struct Loaded {
    RtTreeBox tree;
    Loaded() {
        ResetCatalogue();
        LoadLibrariesFrom(TheFolder().Dir(), nullptr, tree);
    }
};
Loaded& TheCatalogue() {
    static Loaded loaded;
    return loaded;
}

// A translation's lookups: a new snapshot, then names of a few libraries.
void BM_SnapshotEnglishNameFor(benchmark::State& state) {
    // Called for its effect: the catalogue must be loaded before a snapshot is begun.
    TheCatalogue();
    TextArray names;
    // As 500 is a multiple of 5, k and k + 500 give the same name: 7 and 507 both mean library 2,
    // command 7. The list thus holds 500 different names, each twice.
    for (int k = 0; k < 1000; ++k) names.push_back(CommandName(k % 5, k % kCommands));
    for (auto _ : state) {
        CatalogueSnapshot snapshot = BeginTranslation();
        for (const Text& name : names) benchmark::DoNotOptimize(snapshot.EnglishNameFor(name));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_SnapshotEnglishNameFor);

// The plain way: find the library by a tree scan, read and decrypt per name.
void BM_ReferenceEnglishNameFor(benchmark::State& state) {
    const RtTreeBox& tree = TheCatalogue().tree;
    const Text name = CommandName(3, 250);
    for (auto _ : state) {
        const Text lowered = RtToLower(name);
        Text path;
        for (int i = 0; i < RtTreeItemCount(tree) && path.empty(); ++i) {
            // The value is checked before it serves as an index. It counts libraries from one, so
            // a value of 4 selects gLibraryPaths[3]. The first match fills path and ends the scan.
            if (RtToLower(RtTreeItemText(tree, i)) == lowered && IsCommandItemValue(RtTreeItemValue(tree, i)))
                path = gLibraryPaths[RtTreeItemValue(tree, i) - 1];
        }
        const Text text = RtToText(RtCryptDecrypt(RtReadFile(path), LibraryKey(), 1));
        benchmark::DoNotOptimize(TextBetween(text, "<" + name + ">", "\r\n", 0, true));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReferenceEnglishNameFor)->Unit(benchmark::kMillisecond);

}  // namespace
