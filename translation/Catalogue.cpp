/*
 * Loads the library files of a folder into the command tree and into command lists that share one
 * index. Worker threads read, decrypt and parse the files, while the tree and the lists are
 * touched by the calling thread alone, which takes the results in an order that makes the core
 * library number 1. The lookup index and the generation counter are updated after the lists are
 * filled, because the index is built from them. Window messages are dispatched during the folder
 * listing and the waits, so a handler can run in the middle of a load and find the lists empty or
 * partly filled.
 */
#include "Catalogue.h"

#include "RtMessageLoop.h"

#include "GbkLiteral.h"
#include "LibraryKeys.h"
#include "Lookups.h"
#include "RtCrypt.h"
#include "RtDialogs.h"
#include "RtFiles.h"
#include "RtTree.h"
#include "RtXml.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

TextArray gLibraryPaths;
TextArray gCommandNames;
TextArray gEnglishNames;
TextArray gSdkFunctionNames;
TextArray gSdkDescriptions;

namespace {

std::vector<int> gCommandLibraries;  // parallel to gCommandNames
std::atomic<std::uint64_t> gGeneration{1};
std::atomic<const RtTreeBox*> gTree{nullptr};

// One library file as the loader reads it.
struct ParsedCommand {
    Text name;
    Text englishName;
};
struct ParsedCategory {
    Text name;
    std::vector<ParsedCommand> commands;
};
struct ParsedLibrary {
    // Starts true so that an early return from the parser, for a file that does not decrypt or has
    // no root element, already reports it as forged.
    bool forged = true;
    Text root;
    std::vector<ParsedCategory> categories;
};

// Reads, decrypts and walks one file by the element paths the catalogue
// uses: the children of ROOT, of ROOT/CAT/ and the text of ROOT/CAT/CMD/.
ParsedLibrary ParseLibraryFile(const Text& path, RtXmlDocument& document) {
    ParsedLibrary library;
    const Bytes plain = RtCryptDecrypt(RtReadFile(path), LibraryKey(), 1);
    if (plain.empty())
        return library;
    RtXmlLoad(document, plain);
    library.root = RtXmlRootName(document);
    if (library.root.empty()) {
        RtXmlFree(document);
        return library;
    }
    library.forged = false;
    TextArray categories;
    RtXmlChildNames(document, library.root, categories);
    library.categories.reserve(categories.size());
    TextArray commands;
    Text elementPath;
    for (Text& cat : categories) {
        ParsedCategory& category = library.categories.emplace_back();
        // With root "R" and category "C" the path is "R/C/" and catPathLength is 4; each command
        // "X" then gives "R/C/X/" in the same buffer. The path must be built before cat is moved
        // into category.name.
        elementPath = library.root + "/" + cat + "/";
        const size_t catPathLength = elementPath.size();
        category.name = std::move(cat);
        RtXmlChildNames(document, elementPath, commands);
        category.commands.reserve(commands.size());
        for (Text& cmd : commands) {
            // Cuts the previous command off, leaving the category's path with its trailing slash.
            elementPath.resize(catPathLength);
            elementPath += cmd;
            elementPath += '/';
            category.commands.push_back({std::move(cmd), RtXmlNodeText(document, elementPath)});
        }
    }
    RtXmlFree(document);
    return library;
}

// Reads, decrypts and parses library files on worker threads, in listing
// order, while the loader takes the results one by one in the same order and
// fills the tree. Workers start no file at or beyond the limit.
class ParsePool {
  public:
    explicit ParsePool(const TextArray& files)
        : files_(files), results_(files.size()), ready_(files.size(), 0), limit_(files.size()) {
        if (files.empty())
            return;
        // hardware_concurrency may return 0 when the count is unknown. One processor is left to
        // the calling thread: 8 give 7 workers, 0 or 1 give one, and there are never more workers
        // than files.
        unsigned workers = std::thread::hardware_concurrency();
        workers = workers > 1 ? workers - 1 : 1;
        workers = std::min<unsigned>(workers, static_cast<unsigned>(files.size()));
        for (unsigned t = 0; t < workers; ++t) threads_.emplace_back([this] { Work(); });
    }
    ~ParsePool() {
        // A limit of 0 lets each worker finish the file it is on and then stop. The joins must
        // come before the members go, since the workers still use the results, the mutex and the
        // file list.
        limit_.store(0);
        for (auto& t : threads_) t.join();
    }
    ParsePool(const ParsePool&) = delete;
    ParsePool& operator=(const ParsePool&) = delete;

    // The file's result, once a worker has it; the window stays responsive
    // while waiting.
    ParsedLibrary Take(size_t i) {
        // Call this once for each index: the result is moved out while its ready flag stays set,
        // so a second call would return an empty library marked as forged.
        std::unique_lock<std::mutex> lock(mutex_);
        while (!ready_[i]) {
            if (cv_.wait_for(lock, std::chrono::milliseconds(20)) == std::cv_status::timeout) {
                // The lock is released while messages are handled, so that workers can store
                // results meanwhile and no handler runs under it.
                lock.unlock();
                ProcessPendingMessages();
                lock.lock();
            }
        }
        ParsedLibrary result = std::move(results_[i]);
        results_[i] = ParsedLibrary();  // no file stays in memory after its load
        return result;
    }
    // Only ever lowers the limit. The load and the store are separate steps, so this relies on a
    // single calling thread. A file already started is still finished.
    void Limit(size_t n) { limit_.store(std::min(n, limit_.load())); }

  private:
    void Work() {
        // One document per worker, reused from file to file; ParseLibraryFile frees it after each
        // load.
        RtXmlDocument document;
        for (;;) {
            // The atomic increment gives each index to exactly one worker, in listing order,
            // though files may finish in another order.
            const size_t i = next_.fetch_add(1);
            if (i >= files_.size() || i >= limit_.load())
                return;
            ParsedLibrary parsed = ParseLibraryFile(files_[i], document);
            std::lock_guard<std::mutex> lock(mutex_);
            results_[i] = std::move(parsed);
            ready_[i] = 1;
            cv_.notify_all();
        }
    }

    // A reference, not a copy: the list must outlive the pool and stay unchanged while workers
    // run.
    const TextArray& files_;
    std::vector<ParsedLibrary> results_;
    std::vector<char> ready_;
    std::atomic<size_t> next_{0};
    std::atomic<size_t> limit_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::thread> threads_;
};

// Library number 3 gives a library item valued -3, category items valued 0 and command items
// valued 3. The three lists must grow together, because one index addresses the same command in
// all of them.
void AddLibrary(RtTreeBox& tree, const ParsedLibrary& library, int number) {
    const int libraryItem = RtTreeAddItem(tree, kRtTreeTopLevel, library.root, kImageLibrary, kImageLibrary,
                                          LibraryItemValue(number));
    for (const ParsedCategory& category : library.categories) {
        const int categoryItem = RtTreeAddItem(tree, libraryItem, category.name, kImageCategory,
                                               kImageCategory, kItemValueCategory);
        for (const ParsedCommand& command : category.commands) {
            RtTreeAddItem(tree, categoryItem, command.name, kImageCommand, kImageCommand, number);
            gCommandNames.push_back(command.name);
            gEnglishNames.push_back(command.englishName);
            gCommandLibraries.push_back(number);
        }
    }
}

}  // namespace

bool IsCommandItemValue(int value) {
    return value >= 1 && value <= static_cast<int>(gLibraryPaths.size());
}

const Text& CoreLibraryName() {
    return GBK("核心支持库");
}
const Text& ForgedLibraryMessage() {
    return GBK("以下支持库是伪造支持库并非用官方支持库编写器编写：\r\n\r\n");
}
const Text& ForgedLibraryTitle() {
    return GBK("警告：");
}

const RtTreeBox* CommandTree() {
    return gTree.load();
}

std::uint64_t CatalogueGeneration() {
    return gGeneration.load();
}

const std::vector<int>& CommandLibraryNumbers() {
    return gCommandLibraries;
}

void ResetCatalogue() {
    gLibraryPaths.clear();
    gCommandNames.clear();
    gEnglishNames.clear();
    gSdkFunctionNames.clear();
    gSdkDescriptions.clear();
    gCommandLibraries.clear();
    gTree.store(nullptr);
    // Runs after the lists are emptied, so the index it builds is empty too.
    RebuildLookupIndex();
    ClearEnglishNameCache();
    gGeneration.fetch_add(1);
}

void LoadLibraries(QWidget* window, RtTreeBox& tree) {
    LoadLibrariesFrom(RtGetProgramFolder() + "/zav/", window, tree);
}

void LoadLibrariesFrom(std::string_view libraryFolder, QWidget* window, RtTreeBox& tree) {
    // The lists are empty at start-up; emptying them keeps a second load
    // (tests) from piling up.
    gLibraryPaths.clear();
    gCommandNames.clear();
    gEnglishNames.clear();
    gCommandLibraries.clear();
    ClearEnglishNameCache();

    TextArray files;
    FindFiles(libraryFolder, "*.zvl", files, true);
    RtTreeClear(tree);

    ParsePool pool(files);
    // Holds what pass 1 has already taken from the pool, so that pass 2 can use it without a
    // second Take.
    std::vector<std::optional<ParsedLibrary>> examined(files.size());
    auto take = [&](size_t i) -> ParsedLibrary {
        if (examined[i]) {
            ParsedLibrary library = std::move(*examined[i]);
            examined[i].reset();
            return library;
        }
        return pool.Take(i);
    };

    Text forged;
    auto load = [&](size_t i) {
        // The path is added before the forged check, so a forged file also uses up a number and
        // keeps its place in gLibraryPaths. The size after the push is the 1-based number.
        gLibraryPaths.push_back(files[i]);
        const int number = static_cast<int>(gLibraryPaths.size());
        const ParsedLibrary library = take(i);
        if (library.forged) {
            forged += files[i] + "\r\n";
        } else {
            AddLibrary(tree, library, number);
        }
    };

    // Pass 1: the first file whose root is the core library becomes number 1.
    std::optional<size_t> core;
    // Without a core library this loop examines every file, and pass 2 then finds all it needs in
    // examined.
    for (size_t i = 0; i < files.size(); ++i) {
        examined[i] = take(i);
        if (!examined[i]->forged && examined[i]->root == CoreLibraryName()) {
            core = i;
            break;
        }
    }
    // Pass 2 needs no file beyond the first 99 (besides the core library).
    pool.Limit(std::max<size_t>(core ? *core + 1 : 0, kMaxLibraries));
    // Loaded before the others so that it gets number 1 wherever it stands in the listing.
    if (core)
        load(*core);
    // Pass 2: every other file in listing order, while numbers are left.
    for (size_t i = 0; i < files.size(); ++i) {
        if (core && i == *core)
            continue;
        if (static_cast<int>(gLibraryPaths.size()) >= kMaxLibraries)
            break;
        load(i);
    }

    if (!forged.empty()) {
        // The paths are shown whole: with "/" as separator, removing the
        // separators would leave them unreadable.
        RtMessageBox(ForgedLibraryMessage() + forged, 64, ForgedLibraryTitle(), window);
    }
    if (RtTreeItemCount(tree) > 0)
        RtTreeExpand(tree, 0);

    gTree.store(&tree);
    RebuildLookupIndex();
    // Raised last, so that a reader who sees the new generation finds the lists and the index
    // complete.
    gGeneration.fetch_add(1);
}

int FindFiles(std::string_view folder, std::string_view mask, TextArray& names, bool withFullPath) {
    names.clear();
    Text dir(folder);
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    // The whole listing is taken before any message is dispatched, so handlers run only while its
    // entries are copied.
    const TextArray found = RtListFolder(dir, mask, 0);
    for (const Text& name : found) {
        names.push_back(withFullPath ? dir + name : name);
        ProcessPendingMessages();
    }
    return static_cast<int>(names.size());
}

namespace {
std::atomic<void (*)()> gMessagePump{nullptr};
}

void SetMessagePump(void (*pump)()) {
    gMessagePump.store(pump);
}

void ProcessPendingMessages() {
    // The pointer is read once, so a change made by SetMessagePump between the test and the call
    // cannot lead to a null call.
    if (auto pump = gMessagePump.load())
        pump();
    else
        RtProcessPendingMessages();
}
