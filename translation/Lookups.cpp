#include "Lookups.h"

#include "Catalogue.h"
#include "GbkLiteral.h"
#include "LibraryKeys.h"
#include "RtCrypt.h"
#include "RtFiles.h"
#include "RtTree.h"
#include "RtXml.h"
#include "TextUtil.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <shared_mutex>

namespace {

using u8 = unsigned char;

// Hash maps keyed by text that are probed with a string_view (no copy).
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <class V>
using TextMap = std::unordered_map<Text, V, TextHash, std::equal_to<>>;

// A name with its ASCII letters folded exactly as RtToLower folds them (the
// trail byte of a double-byte character stays), on the stack when short.
class LoweredName {
  public:
    explicit LoweredName(std::string_view text) {
        const size_t n = text.size();
        char* out = small_;
        if (n > sizeof(small_)) {
            large_.resize(n);
            out = large_.data();
        }
        for (size_t i = 0; i < n; ++i) {
            const u8 c = static_cast<u8>(text[i]);
            out[i] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
            if (RtIsLeadByte(c) && i + 1 < n) {
                ++i;
                out[i] = text[i];
            }
        }
        view_ = std::string_view(out, n);
    }
    LoweredName(const LoweredName&) = delete;
    LoweredName& operator=(const LoweredName&) = delete;
    std::string_view View() const { return view_; }

  private:
    char small_[96];
    Text large_;
    std::string_view view_;
};

// --- the name index (built at load, read only afterwards) ---
struct NameIndex {
    TextMap<int> libraryByName;        // RtToLower(name) -> library number
    TextMap<size_t> chineseByEnglish;  // English name -> first command
};
std::shared_mutex gIndexLock;  // taken only while the index is rebuilt (tests)
NameIndex gIndex;

// --- what identifies one state of a file ---
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modified = 0;  // ns
    long long changed = 0;   // ns
    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(std::string_view path) {
    FileStamp stamp;
    const std::string fs = RtGbkToUtf8Text(path);
    struct stat st {};
    if (fs.empty() || stat(fs.c_str(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modified = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    stamp.changed = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    return stamp;
}

Text DecodeEntities(std::string_view text) {
    if (text.find('&') == std::string_view::npos)
        return Text(text);
    Text e = RtReplaceText(text, "&lt;", "<");
    e = RtReplaceText(e, "&gt;", ">");
    e = RtReplaceText(e, "&quot;", "\"");
    e = RtReplaceText(e, "&apos;", "'");
    return RtReplaceText(e, "&amp;", "&");
}

}  // namespace

// One state of a library file: its decrypted text and, for every start tag
// "<X>" in it, the English name the first such tag gives (keyed by X with
// ASCII letters folded), so that a lookup is one hash probe.
struct CachedLibrary {
    std::uint64_t identity = 0;  // unique to this reading
    FileStamp stamp;
    bool stable = false;  // the file did not change while it was read
    Text text;
    TextMap<Text> byTag;

    void Build() {
        const size_t n = text.size();
        const char* t = text.data();
        // Walk the text one character at a time, as the text search does:
        // positions of CR LF and of "<" at character starts.
        std::vector<size_t> lineBreaks;
        std::vector<size_t> opens;
        for (size_t i = 0; i < n;) {
            const u8 c = static_cast<u8>(t[i]);
            if (RtIsLeadByte(c)) {
                if (i + 1 >= n)
                    break;
                i += 2;
                continue;
            }
            if (c == '\r' && i + 1 < n && t[i + 1] == '\n')
                lineBreaks.push_back(i);
            if (c == '<')
                opens.push_back(i);
            ++i;
        }
        // A tag "<X>" whose X holds no ">" ends at the first ">" after its "<".
        // The byte after that ">" always begins a character, so the search for
        // the CR LF after the tag follows the same walk.
        size_t close = 0;
        for (size_t p : opens) {
            if (close <= p) {
                const void* hit = std::memchr(t + p + 1, '>', n - p - 1);
                if (hit == nullptr)
                    break;
                close = static_cast<size_t>(static_cast<const char*>(hit) - t);
            }
            Text key = RtToLower(std::string_view(t + p + 1, close - p - 1));
            if (byTag.find(key) != byTag.end())
                continue;
            const size_t from = close + 1;
            auto lb = std::lower_bound(lineBreaks.begin(), lineBreaks.end(), from);
            Text value;
            if (lb != lineBreaks.end())
                value = DecodeEntities(std::string_view(t + from, *lb - from));
            byTag.emplace(std::move(key), std::move(value));
        }
    }

    Text EnglishNameOf(std::string_view name) const {
        Text english;
        EnglishNameInto(name, english);
        return english;
    }

    void EnglishNameInto(std::string_view name, Text& english) const {
        if (name.find('#') != std::string_view::npos || name.find('>') != std::string_view::npos) {
            const Text expanded = RtReplaceText(name, GBK("#引号"), "\"");
            if (expanded.find('>') != Text::npos) {
                // Rare: a name holding ">" is searched in the text itself.
                english = DecodeEntities(TextBetween(text, "<" + expanded + ">", "\r\n", 0, true));
                return;
            }
            Find(expanded, english);
            return;
        }
        Find(name, english);
    }

  private:
    void Find(std::string_view name, Text& english) const {
        const LoweredName key(name);
        auto it = byTag.find(key.View());
        if (it == byTag.end())
            english.clear();
        else
            english.assign(it->second);
    }
};

namespace {

std::mutex gCacheLock;
std::unordered_map<Text, std::shared_ptr<const CachedLibrary>> gCache;

// File times advance in coarse steps (a few milliseconds, on some file
// systems seconds), so a file written twice within one step can keep its
// stamp. A file changed this recently is not trusted to stay as read: it is
// read again at its next use.
constexpr long long kRacyWindowNs = 2'000'000'000LL;

long long NowNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

std::atomic<std::uint64_t> gNextIdentity{1};

std::shared_ptr<const CachedLibrary> ReadLibrary(std::string_view path, const FileStamp& before) {
    auto library = std::make_shared<CachedLibrary>();
    library->identity = gNextIdentity.fetch_add(1);
    library->stamp = before;
    if (before.exists) {
        library->text = RtToText(RtCryptDecrypt(RtReadFile(path), LibraryKey(), 1));
        const long long settled = NowNs() - kRacyWindowNs;
        library->stable = StampOf(path) == before && before.modified < settled && before.changed < settled;
        library->Build();
    } else {
        library->stable = true;  // a missing file gives "" until it appears
    }
    return library;
}

// The library as its file stands now, from the cache when unchanged.
std::shared_ptr<const CachedLibrary> CurrentLibrary(std::string_view path) {
    const FileStamp stamp = StampOf(path);
    const Text key(path);
    {
        std::lock_guard<std::mutex> lock(gCacheLock);
        auto it = gCache.find(key);
        if (it != gCache.end() && it->second->stable && it->second->stamp == stamp)
            return it->second;
    }
    auto library = ReadLibrary(path, stamp);
    std::lock_guard<std::mutex> lock(gCacheLock);
    gCache[key] = library;
    return library;
}

}  // namespace

void ClearEnglishNameCache() {
    std::lock_guard<std::mutex> lock(gCacheLock);
    gCache.clear();
}

void RebuildLookupIndex() {
    NameIndex index;
    const auto& numbers = CommandLibraryNumbers();
    const size_t count = std::min(gCommandNames.size(), numbers.size());
    index.libraryByName.reserve(count);
    index.chineseByEnglish.reserve(gEnglishNames.size());
    for (size_t i = 0; i < count; ++i) {
        if (numbers[i] >= 1 && numbers[i] <= static_cast<int>(gLibraryPaths.size())) {
            index.libraryByName.emplace(RtToLower(gCommandNames[i]), numbers[i]);
        }
    }
    for (size_t i = 0; i < gEnglishNames.size() && i < gCommandNames.size(); ++i) {
        index.chineseByEnglish.emplace(gEnglishNames[i], i);
    }
    std::unique_lock<std::shared_mutex> lock(gIndexLock);
    gIndex = std::move(index);
}

Text SdkDescriptionOf(std::string_view name) {
    for (size_t i = 0; i < gSdkFunctionNames.size(); ++i) {
        if (gSdkFunctionNames[i] == name)
            return i < gSdkDescriptions.size() ? gSdkDescriptions[i] : Text();
    }
    return {};
}

bool ReadCommandHelp(const RtTreeBox& tree, int item, Text& englishName, Text& comment) {
    englishName.clear();
    comment.clear();
    const int v = RtTreeItemValue(tree, item);
    if (!IsCommandItemValue(v))
        return false;
    RtXmlDocument document;
    if (!RtXmlLoad(document, RtCryptDecrypt(RtReadFile(gLibraryPaths[v - 1]), LibraryKey(), 1)))
        return false;  // gone, unreadable, forged or damaged
    const Text root = RtXmlNodeName(document);
    const Text category = RtTreeItemText(tree, RtTreeParent(tree, item));
    const Text command = RtTreeItemText(tree, item);
    const Text path = root + "/" + category + "/" + command;
    englishName = RtXmlNodeText(document, path);
    comment = RtXmlNodeText(document, path + "/F1/");
    RtXmlFree(document);
    return true;
}

Text ChineseNameOf(std::string_view englishName) {
    std::shared_lock<std::shared_mutex> lock(gIndexLock);
    auto it = gIndex.chineseByEnglish.find(englishName);
    if (it == gIndex.chineseByEnglish.end() || it->second >= gCommandNames.size())
        return {};
    return gCommandNames[it->second];
}

int LookupLibraryNumber(std::string_view name) {
    const LoweredName key(name);
    std::shared_lock<std::shared_mutex> lock(gIndexLock);
    auto it = gIndex.libraryByName.find(key.View());
    if (it == gIndex.libraryByName.end() || it->second > static_cast<int>(gLibraryPaths.size()))
        return 0;
    return it->second;
}

Text LookupLibraryPath(std::string_view name) {
    const int number = LookupLibraryNumber(name);
    return number == 0 ? Text() : gLibraryPaths[number - 1];
}

Text EnglishNameOf(std::string_view name, std::string_view libraryPath) {
    if (libraryPath.empty())
        return {};
    return CurrentLibrary(libraryPath)->EnglishNameOf(name);
}

Text ReadLibraryDescription(std::string_view libraryPath) {
    RtXmlDocument document;
    RtXmlLoad(document, RtCryptDecrypt(RtReadFile(libraryPath), LibraryKey(), 1));
    Text description = RtXmlNodeText(document, "@1");
    RtXmlFree(document);
    return description;
}

// --- snapshot ---

CatalogueSnapshot::CatalogueSnapshot() = default;
CatalogueSnapshot::~CatalogueSnapshot() = default;
CatalogueSnapshot::CatalogueSnapshot(CatalogueSnapshot&&) noexcept = default;
CatalogueSnapshot& CatalogueSnapshot::operator=(CatalogueSnapshot&&) noexcept = default;

Text CatalogueSnapshot::EnglishNameOf(std::string_view name, std::string_view libraryPath) {
    if (libraryPath.empty())
        return {};
    const Text key(libraryPath);
    auto it = libraries_.find(key);
    if (it == libraries_.end())
        it = libraries_.emplace(key, CurrentLibrary(libraryPath)).first;
    return it->second->EnglishNameOf(name);
}

const CachedLibrary* CatalogueSnapshot::LibraryAt(int number) {
    if (number < 1 || number > static_cast<int>(gLibraryPaths.size()))
        return nullptr;
    if (byNumber_.size() < static_cast<size_t>(number))
        byNumber_.resize(number);
    auto& library = byNumber_[number - 1];
    if (!library) {
        const Text& path = gLibraryPaths[number - 1];
        auto it = libraries_.find(path);
        if (it == libraries_.end())
            it = libraries_.emplace(path, CurrentLibrary(path)).first;
        library = it->second;
    }
    return library.get();
}

Text CatalogueSnapshot::EnglishNameFor(std::string_view name) {
    const CachedLibrary* library = LibraryAt(LookupLibraryNumber(name));
    return library ? library->EnglishNameOf(name) : Text();
}

int CatalogueSnapshot::LibraryNumberOf(std::string_view name) {
    return LookupLibraryNumber(name);
}

std::uint64_t CatalogueSnapshot::LibraryIdentity(int number) {
    const CachedLibrary* library = LibraryAt(number);
    return library ? library->identity : 0;
}

void CatalogueSnapshot::EnglishNameIn(int number, std::string_view name, Text& english) {
    const CachedLibrary* library = LibraryAt(number);
    if (library)
        library->EnglishNameInto(name, english);
    else
        english.clear();
}

CatalogueSnapshot BeginTranslation() {
    return CatalogueSnapshot();
}
