#include "Catalogue.h"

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

using u8 = unsigned char;

inline u8 FoldAscii(u8 c) { return (c >= 'A' && c <= 'Z') ? static_cast<u8>(c + 32) : c; }

// Splits a GBK text into characters (a byte of 0x80 or more takes the next
// byte with it) as views.
std::vector<std::string_view> Characters(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        size_t w = (static_cast<u8>(s[i]) >= 0x80 && i + 1 < s.size()) ? 2 : 1;
        out.push_back(s.substr(i, w));
        i += w;
    }
    return out;
}

bool SameCharacter(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (a.size() == 1) return FoldAscii(static_cast<u8>(a[0])) == FoldAscii(static_cast<u8>(b[0]));
    return a == b;
}

// Wildcard match by characters: "*" any run, "?" one character, ASCII letters
// without regard to case.
bool MaskMatches(std::string_view mask, std::string_view name) {
    const auto m = Characters(mask);
    const auto n = Characters(name);
    size_t i = 0, j = 0, starI = std::string_view::npos, starJ = 0;
    while (j < n.size()) {
        if (i < m.size() && m[i] == "*") {
            starI = i++;
            starJ = j;
        } else if (i < m.size() && (m[i] == "?" || SameCharacter(m[i], n[j]))) {
            ++i;
            ++j;
        } else if (starI != std::string_view::npos) {
            i = starI + 1;
            j = ++starJ;
        } else {
            return false;
        }
    }
    while (i < m.size() && m[i] == "*") ++i;
    return i == m.size();
}

// Name order: ASCII letters folded, then the bytes themselves.
void SortByName(TextArray& names) {
    std::sort(names.begin(), names.end(), [](const Text& a, const Text& b) {
        const Text la = RtToLower(a), lb = RtToLower(b);
        if (la != lb) return la < lb;
        return a < b;
    });
}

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
    bool forged = true;
    Text root;
    std::vector<ParsedCategory> categories;
};

// Reads, decrypts and walks one file by the element paths the catalogue
// uses: the children of ROOT, of ROOT/CAT/ and the text of ROOT/CAT/CMD/.
ParsedLibrary ParseLibraryFile(const Text& path, RtXmlDocument& document) {
    ParsedLibrary library;
    const Bytes plain = RtCryptDecrypt(RtReadFile(path), LibraryKey(), 1);
    if (plain.empty()) return library;
    RtXmlLoad(document, plain);
    library.root = RtXmlRootName(document);
    if (library.root.empty()) {
        RtXmlFree(document);
        return library;
    }
    library.forged = false;
    TextArray categories;
    RtXmlChildNames(document, library.root, categories);
    TextArray commands;
    for (const Text& cat : categories) {
        ParsedCategory category;
        category.name = cat;
        const Text catPath = library.root + "/" + cat + "/";
        RtXmlChildNames(document, catPath, commands);
        category.commands.reserve(commands.size());
        for (const Text& cmd : commands) {
            category.commands.push_back({cmd, RtXmlNodeText(document, catPath + cmd + "/")});
        }
        library.categories.push_back(std::move(category));
    }
    RtXmlFree(document);
    return library;
}

// Parses files[begin, end) on several threads into parsed (already parsed
// entries are kept).
void ParseRange(const TextArray& files, size_t begin, size_t end, std::vector<std::optional<ParsedLibrary>>& parsed) {
    std::vector<size_t> todo;
    for (size_t i = begin; i < end; ++i) {
        if (!parsed[i]) todo.push_back(i);
    }
    if (todo.empty()) return;
    unsigned workers = std::max(1u, std::thread::hardware_concurrency());
    workers = std::min<unsigned>(workers, static_cast<unsigned>(todo.size()));
    std::atomic<size_t> next{0};
    auto work = [&]() {
        RtXmlDocument document;
        for (;;) {
            size_t k = next.fetch_add(1);
            if (k >= todo.size()) break;
            parsed[todo[k]] = ParseLibraryFile(files[todo[k]], document);
        }
    };
    if (workers <= 1) {
        work();
        return;
    }
    std::vector<std::thread> threads;
    threads.reserve(workers - 1);
    for (unsigned t = 1; t < workers; ++t) threads.emplace_back(work);
    work();
    for (auto& t : threads) t.join();
}

void AddLibrary(RtTreeBox& tree, const ParsedLibrary& library, int number) {
    const int libraryItem =
        RtTreeAddItem(tree, kRtTreeTopLevel, library.root, kImageLibrary, kImageLibrary, LibraryItemValue(number));
    for (const ParsedCategory& category : library.categories) {
        const int categoryItem =
            RtTreeAddItem(tree, libraryItem, category.name, kImageCategory, kImageCategory, kItemValueCategory);
        for (const ParsedCommand& command : category.commands) {
            RtTreeAddItem(tree, categoryItem, command.name, kImageCommand, kImageCommand, number);
            gCommandNames.push_back(command.name);
            gEnglishNames.push_back(command.englishName);
            gCommandLibraries.push_back(number);
        }
    }
}

}  // namespace

bool IsCommandItemValue(int value) { return value >= 1 && value <= static_cast<int>(gLibraryPaths.size()); }

const Text& CoreLibraryName() { return GBK("核心支持库"); }
const Text& ForgedLibraryMessage() { return GBK("以下支持库是伪造支持库并非用官方支持库编写器编写：\r\n\r\n"); }
const Text& ForgedLibraryTitle() { return GBK("警告："); }

const RtTreeBox* CommandTree() { return gTree.load(); }

std::uint64_t CatalogueGeneration() { return gGeneration.load(); }

const std::vector<int>& CommandLibraryNumbers() { return gCommandLibraries; }

void ResetCatalogue() {
    gLibraryPaths.clear();
    gCommandNames.clear();
    gEnglishNames.clear();
    gSdkFunctionNames.clear();
    gSdkDescriptions.clear();
    gCommandLibraries.clear();
    gTree.store(nullptr);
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

    // Files are decrypted and parsed on several threads, a batch at a time and
    // only as far as the two passes need them; the tree and the lists are
    // filled here, in listing order.
    std::vector<std::optional<ParsedLibrary>> parsed(files.size());
    const size_t batch = std::max<size_t>(kMaxLibraries, 4 * std::max(1u, std::thread::hardware_concurrency()));
    size_t parsedUpTo = 0;
    auto ensure = [&](size_t i) {
        if (i < parsedUpTo) return;
        const size_t end = std::min(files.size(), std::max(i + 1, parsedUpTo + batch));
        ParseRange(files, parsedUpTo, end, parsed);
        parsedUpTo = end;
        ProcessPendingMessages();
    };

    Text forged;
    auto load = [&](size_t i) {
        gLibraryPaths.push_back(files[i]);
        const int number = static_cast<int>(gLibraryPaths.size());
        ensure(i);
        const ParsedLibrary& library = *parsed[i];
        if (library.forged) {
            forged += files[i] + "\r\n";
        } else {
            AddLibrary(tree, library, number);
        }
        parsed[i].reset();  // no file stays in memory after its load
    };

    // Pass 1: the first file whose root is the core library becomes number 1.
    std::optional<size_t> core;
    for (size_t i = 0; i < files.size(); ++i) {
        ensure(i);
        if (!parsed[i]->forged && parsed[i]->root == CoreLibraryName()) {
            core = i;
            break;
        }
    }
    if (core) load(*core);
    // Pass 2: every other file in listing order, while numbers are left.
    for (size_t i = 0; i < files.size(); ++i) {
        if (core && i == *core) continue;
        if (static_cast<int>(gLibraryPaths.size()) >= kMaxLibraries) break;
        load(i);
    }

    if (!forged.empty()) {
        // The paths are shown whole: with "/" as separator, removing the
        // separators would leave them unreadable.
        RtMessageBox(ForgedLibraryMessage() + forged, 64, ForgedLibraryTitle(), window);
    }
    if (RtTreeItemCount(tree) > 0) RtTreeExpand(tree, 0);

    gTree.store(&tree);
    RebuildLookupIndex();
    gGeneration.fetch_add(1);
}

int FindFiles(std::string_view folder, std::string_view mask, TextArray& names, bool withFullPath) {
    names.clear();
    Text dir(folder);
    if (dir.empty() || dir.back() != '/') dir += '/';
    TextArray found = RtListFolder(dir, "*", 0);
    TextArray matching;
    for (Text& name : found) {
        if (MaskMatches(mask, name)) matching.push_back(std::move(name));
    }
    SortByName(matching);
    for (const Text& name : matching) {
        names.push_back(withFullPath ? dir + name : name);
        ProcessPendingMessages();
    }
    return static_cast<int>(names.size());
}

namespace {
std::atomic<void (*)()> gMessagePump{nullptr};
}

void SetMessagePump(void (*pump)()) { gMessagePump.store(pump); }

void ProcessPendingMessages() {
    if (auto pump = gMessagePump.load()) pump();
}
