#include "RtZip.h"

#include "RtCodeSet.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// zip_discard closes without writing anything back, which suits archives that are opened read-only
// here.
struct ZipClose {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ZipClose>;

// The source reads the caller's bytes in place (the 0 leaves their ownership with the caller), so
// bytes must outlive the returned archive. Null for empty bytes and for bytes that do not open as
// a consistent archive.
Archive OpenBuffer(const Bytes& bytes) {
    if (bytes.empty())
        return nullptr;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_error_fini(&error);
    if (source == nullptr)
        return nullptr;
    zip_error_init(&error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    zip_error_fini(&error);
    // A successful open takes over the source and releases it with the archive; after a failed
    // open it still belongs to this function. Freeing it in both cases would free it twice.
    if (archive == nullptr)
        zip_source_free(source);
    return Archive(archive);
}

bool HasHighByte(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    }
    return false;
}

// The entry's name as UTF-8: CP936 unless the UTF-8 flag is set. libzip's
// strict reading leaves a flagged name as it is and converts any other name
// from CP437, so a name with high bytes that comes back unchanged is flagged.
std::optional<std::string> EntryNameUtf8(zip_t* archive, zip_uint64_t index) {
    const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
    if (raw == nullptr)
        return std::nullopt;
    const std::string name(raw);
    // Plain ASCII is the same in CP936 and UTF-8, so neither the flag nor a conversion matters.
    if (!HasHighByte(name))
        return name;
    const char* strict = zip_get_name(archive, index, ZIP_FL_ENC_STRICT);
    // For example, the unflagged GBK bytes C4 E3 come back from CP437 as E2 94 80 CF 80, which
    // differs from the raw name, so they go on to the GBK conversion. A flagged name comes back
    // equal and must then still prove to be valid UTF-8.
    if (strict != nullptr && name == strict) {
        if (!RtUtf8ToUtf16Strict(name))
            return std::nullopt;
        return name;
    }
    return RtGbkToUtf8Strict(name);
}

// The file system's limits, in bytes of the UTF-8 name: one name in a folder,
// and a whole path (the target folder's own path needs room as well).
constexpr size_t kMaxNameBytes = NAME_MAX;
constexpr size_t kMaxPathBytes = PATH_MAX - 1;

// The relative path of a name ("/"-separated, no "." or empty parts), or
// nullopt for an absolute name, one that climbs out, one that is empty or one
// that the file system cannot hold.
std::optional<std::string> NormalPath(std::string name) {
    for (char& c : name) {
        if (c == '\\')
            c = '/';
    }
    if (name.empty() || name[0] == '/' || (name.size() >= 2 && name[1] == ':'))
        return std::nullopt;
    std::string path;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string part = name.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == ".." || part.size() > kMaxNameBytes)
            return std::nullopt;
        if (!path.empty())
            path += '/';
        path += part;
    }
    if (path.empty() || path.size() > kMaxPathBytes)
        return std::nullopt;
    return path;
}

// The folders a "/"-separated path lies in, the outermost first.
std::vector<std::string> FoldersAbove(const std::string& path) {
    std::vector<std::string> folders;
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
        folders.push_back(path.substr(0, slash));
    return folders;
}

// An entry that has passed the checks: index finds its content in the archive, path is relative
// and normalised, and size stays 0 for a folder.
struct CheckedEntry {
    zip_uint64_t index = 0;
    std::string path;  // UTF-8
    bool folder = false;
    zip_uint64_t size = 0;
};

RtZipRefusal CheckArchive(zip_t* archive, const RtZipLimits& limits, std::vector<CheckedEntry>& entries) {
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count <= 0)
        return RtZipRefusal::NotAnArchive;
    if (static_cast<std::uint64_t>(count) > limits.maxEntries)
        return RtZipRefusal::TooManyEntries;
    std::set<std::string> allowed;
    for (const Text& folder : limits.allowedTopFolders) allowed.insert(RtGbkToUtf8Text(folder));
    std::set<std::string> files;
    std::set<std::string> folders;
    std::uint64_t total = 0;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, i, ZIP_FL_ENC_RAW, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return RtZipRefusal::NotAnArchive;
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive, i, 0, &system, &attributes) != 0)
            return RtZipRefusal::NotAnArchive;
        const std::optional<std::string> name = EntryNameUtf8(archive, i);
        if (!name)
            return RtZipRefusal::BadName;
        bool folder = !name->empty() && (name->back() == '/' || name->back() == '\\');
        if (system == ZIP_OPSYS_UNIX) {
            const unsigned type = (attributes >> 16) & S_IFMT;
            if (type == S_IFDIR)
                folder = true;
            else if (type != 0 && type != S_IFREG)
                return RtZipRefusal::SpecialEntry;
        }
        const std::optional<std::string> path = NormalPath(*name);
        if (!path)
            return RtZipRefusal::BadName;
        const std::string top = path->substr(0, path->find('/'));
        if (!allowed.empty() && (!allowed.contains(top) || (top == *path && !folder)))
            return RtZipRefusal::OutsideFolders;
        if (!folder) {
            if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
                return RtZipRefusal::Unreadable;
            if (!(st.valid & ZIP_STAT_COMP_METHOD) || !zip_compression_method_supported(st.comp_method, 0))
                return RtZipRefusal::Unreadable;
            if (st.size > limits.maxTotalBytes - total)
                return RtZipRefusal::TooLarge;
            total += st.size;
        }
        // Every folder above the entry must not be a file, and a file must be
        // neither a folder nor a file already.
        for (const std::string& above : FoldersAbove(*path)) {
            if (files.contains(above))
                return RtZipRefusal::Conflict;
            folders.insert(above);
        }
        if (folder) {
            if (files.contains(*path))
                return RtZipRefusal::Conflict;
            folders.insert(*path);
        } else {
            if (folders.contains(*path) || !files.insert(*path).second)
                return RtZipRefusal::Conflict;
        }
        entries.push_back({i, *path, folder, folder ? 0 : st.size});
    }
    return RtZipRefusal::None;
}

// Unpacks one file, replacing an existing one at that place. budget is shared by all entries of
// one extraction and shrinks with each block written. On failure a partly written file may remain.
bool WriteEntry(zip_t* archive, const CheckedEntry& entry, const fs::path& to, std::uint64_t& budget) {
    zip_file_t* in = zip_fopen_index(archive, entry.index, 0);
    if (in == nullptr)
        return false;
    std::FILE* out = std::fopen(to.c_str(), "wb");
    bool ok = out != nullptr;
    std::vector<char> buffer(1 << 16);
    std::uint64_t written = 0;
    while (ok) {
        const zip_int64_t n = zip_fread(in, buffer.data(), buffer.size());
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        // Never more than the entry declared, and never more than the limit.
        written += static_cast<std::uint64_t>(n);
        if (written > entry.size || static_cast<std::uint64_t>(n) > budget) {
            ok = false;
            break;
        }
        budget -= static_cast<std::uint64_t>(n);
        ok = std::fwrite(buffer.data(), 1, static_cast<size_t>(n), out) == static_cast<size_t>(n);
    }
    // Content shorter than declared fails too; the loop only catches content that is longer.
    ok = ok && written == entry.size;
    // fclose writes out what is still buffered, so a full disk may show only here.
    if (out != nullptr && std::fclose(out) != 0)
        ok = false;
    zip_fclose(in);
    return ok;
}

bool ExtractChecked(zip_t* archive, const std::vector<CheckedEntry>& entries, const fs::path& target,
                    const RtZipLimits& limits) {
    std::error_code error;
    std::uint64_t budget = limits.maxTotalBytes;
    for (const CheckedEntry& entry : entries) {
        const fs::path to = target / entry.path;
        if (entry.folder) {
            fs::create_directories(to, error);
            if (error || !fs::is_directory(to, error))
                return false;
            continue;
        }
        fs::create_directories(to.parent_path(), error);
        if (error)
            return false;
        const bool isFolder = fs::is_directory(to, error);
        if (isFolder || !WriteEntry(archive, entry, to, budget))
            return false;
    }
    return true;
}

// The whole archive is checked first, so a refused one does not even create the target folder.
// WriteFailed, in contrast, can leave some files behind.
RtZipRefusal ExtractArchive(zip_t* archive, const fs::path& target, const RtZipLimits& limits) {
    std::vector<CheckedEntry> entries;
    const RtZipRefusal refusal = CheckArchive(archive, limits, entries);
    if (refusal != RtZipRefusal::None)
        return refusal;
    std::error_code error;
    fs::create_directories(target, error);
    if (error || !ExtractChecked(archive, entries, target, limits))
        return RtZipRefusal::WriteFailed;
    return RtZipRefusal::None;
}

// The install works inside the target folder, so that every move is a
// rename on one file system:
//   .zav-staging   the archive unpacked
//   .zav-backup    the files the install replaces, moved aside
//   .zav-install   the journal: what the swap changes, written before it
//                  starts and removed once every file is in place
// A journal left behind means a swap that did not finish: it is undone.
constexpr const char* kStaging = ".zav-staging";
constexpr const char* kBackup = ".zav-backup";
constexpr const char* kJournal = ".zav-install";
constexpr const char* kJournalNew = ".zav-install.new";
constexpr std::string_view kJournalHeader = "zav-install 1";
// Far above any real journal (20000 entries of long names).
constexpr std::uintmax_t kMaxJournalBytes = 256ULL << 20;

std::atomic<RtZipStepHook> gStepHook{nullptr};

// Every change the install makes to the target folder asks first.
bool Step() {
    const RtZipStepHook hook = gStepHook.load();
    return hook == nullptr || hook();
}

// The same, for a change whose failure is told by its error: a change
// refused fails as the call itself would.
bool Step(std::error_code& error) {
    if (Step())
        return true;
    error = std::make_error_code(std::errc::io_error);
    return false;
}

// What the swap changes, in the order it changes it. Paths are relative.
struct Change {
    enum Kind : char { AddFolder = 'D', AddFile = 'A', ReplaceFile = 'R' };
    Kind kind;
    std::string path;
};

// What stands at a path: nothing, a folder (or a link to one), or anything
// else; nullopt when that cannot be told.
enum class Standing { Nothing, Folder, Other };

std::optional<Standing> StandingAt(const fs::path& path) {
    std::error_code error;
    if (fs::symlink_status(path, error).type() == fs::file_type::not_found)
        return Standing::Nothing;
    if (error)
        return std::nullopt;
    return fs::is_directory(fs::status(path, error)) ? Standing::Folder : Standing::Other;
}

// The folders the target lacks (outer ones first), then every file: a new
// one or one that replaces a file. False when an entry cannot take its
// place: a folder on its way is not a folder, a file would replace a folder
// or a folder a file, or it would land on one of the install's own files.
bool PlanChanges(const std::vector<CheckedEntry>& entries, const fs::path& target, std::vector<Change>& plan) {
    for (const CheckedEntry& entry : entries) {
        const std::string top = entry.path.substr(0, entry.path.find('/'));
        if (top == kStaging || top == kBackup || top == kJournal || top == kJournalNew)
            return false;
    }
    std::set<std::string> seen;
    std::vector<Change> files;
    auto folder = [&](const std::string& path) {
        if (!seen.insert(path).second)
            return true;
        const std::optional<Standing> at = StandingAt(target / path);
        if (at == Standing::Nothing)
            plan.push_back({Change::AddFolder, path});
        return at == Standing::Nothing || at == Standing::Folder;
    };
    for (const CheckedEntry& entry : entries) {
        for (const std::string& above : FoldersAbove(entry.path)) {
            if (!folder(above))
                return false;
        }
        if (entry.folder) {
            if (!folder(entry.path))
                return false;
            continue;
        }
        const std::optional<Standing> at = StandingAt(target / entry.path);
        if (!at || at == Standing::Folder)
            return false;
        files.push_back({at == Standing::Other ? Change::ReplaceFile : Change::AddFile, entry.path});
    }
    plan.insert(plan.end(), files.begin(), files.end());
    return true;
}

bool SyncPath(const fs::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// The journal: its header, then one record per change (kind and path), each
// ended by a zero byte, which no entry name holds, then "E".
bool WriteJournal(const fs::path& target, const std::vector<Change>& plan) {
    std::string text(kJournalHeader);
    text += '\0';
    for (const Change& change : plan) {
        text += static_cast<char>(change.kind);
        text += change.path;
        text += '\0';
    }
    text += "E";
    text += '\0';
    const fs::path fresh = target / kJournalNew;
    std::FILE* out = std::fopen(fresh.c_str(), "wb");
    if (out == nullptr)
        return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0 &&
              ::fsync(::fileno(out)) == 0;
    ok = std::fclose(out) == 0 && ok;
    std::error_code error;
    if (ok && Step())
        fs::rename(fresh, target / kJournal, error);
    else
        error = std::make_error_code(std::errc::io_error);
    if (error) {
        fs::remove(fresh, error);
        return false;
    }
    return SyncPath(target, O_RDONLY | O_DIRECTORY);
}

// The journal's changes; nullopt when it is damaged. Every path must be one
// the archive check could have given.
std::optional<std::vector<Change>> ReadJournal(const fs::path& file) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    if (error || size > kMaxJournalBytes)
        return std::nullopt;
    std::string text(static_cast<size_t>(size), '\0');
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (in == nullptr)
        return std::nullopt;
    const bool read = std::fread(text.data(), 1, text.size(), in) == text.size();
    std::fclose(in);
    if (!read)
        return std::nullopt;
    std::vector<std::string> records;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\0', start);
        if (end == std::string::npos)
            return std::nullopt;
        records.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (records.size() < 2 || records.front() != kJournalHeader || records.back() != "E")
        return std::nullopt;
    std::vector<Change> plan;
    for (size_t i = 1; i + 1 < records.size(); ++i) {
        const std::string& record = records[i];
        if (record.size() < 2)
            return std::nullopt;
        const char kind = record[0];
        const std::string path = record.substr(1);
        if ((kind != Change::AddFolder && kind != Change::AddFile && kind != Change::ReplaceFile) ||
            NormalPath(path) != path)
            return std::nullopt;
        plan.push_back({static_cast<Change::Kind>(kind), path});
    }
    return plan;
}

// Undoes whatever part of the swap happened: each replaced file that was
// moved aside goes back, each added file and folder goes. Safe to repeat, so
// an undo that is itself cut short is finished by the next one.
bool UndoChanges(const fs::path& target, const std::vector<Change>& plan) {
    const fs::path backup = target / kBackup;
    bool ok = true;
    for (const Change& change : plan) {
        std::error_code error;
        if (change.kind == Change::ReplaceFile) {
            const fs::path saved = backup / change.path;
            if (fs::exists(fs::symlink_status(saved, error)) && Step(error))
                fs::rename(saved, target / change.path, error);
        } else if (change.kind == Change::AddFile) {
            if (fs::exists(fs::symlink_status(target / change.path, error)) && Step(error))
                fs::remove(target / change.path, error);
        }
        if (error && error != std::errc::no_such_file_or_directory)
            ok = false;
    }
    for (auto it = plan.rbegin(); it != plan.rend(); ++it) {
        std::error_code error;
        if (it->kind == Change::AddFolder && fs::exists(fs::symlink_status(target / it->path, error)) &&
            Step(error))
            fs::remove(target / it->path, error);
        if (error && error != std::errc::no_such_file_or_directory)
            ok = false;
    }
    return ok;
}

bool DoChanges(const fs::path& target, const std::vector<Change>& plan) {
    const fs::path staging = target / kStaging;
    const fs::path backup = target / kBackup;
    for (const Change& change : plan) {
        std::error_code error;
        const fs::path to = target / change.path;
        if (!Step())
            return false;
        if (change.kind == Change::AddFolder) {
            fs::create_directory(to, error);
            if (error)
                return false;
            continue;
        }
        if (change.kind == Change::ReplaceFile) {
            const fs::path saved = backup / change.path;
            fs::create_directories(saved.parent_path(), error);
            if (error)
                return false;
            fs::rename(to, saved, error);
            if (error || !Step())
                return false;
        }
        fs::rename(staging / change.path, to, error);
        if (error)
            return false;
    }
    return true;
}

// An exclusive lock on the target folder for the install and the recovery,
// so that two programs never swap in one folder at once. The system drops it
// when the process ends, however it ends.
class FolderLock {
  public:
    explicit FolderLock(const fs::path& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~FolderLock() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool Held() const { return fd_ >= 0; }
    // Writes everything the swap did to the disk before the journal goes.
    bool SyncAll() const { return ::syncfs(fd_) == 0; }

  private:
    int fd_;
};

// Removes what an earlier install left behind, undoing its swap when its
// journal is still there. False when a swap could not be undone: its journal
// and backup then stay for the next try; the staging folder and a journal
// not yet in place are never needed and go all the same.
bool Recover(const fs::path& target, const FolderLock& lock) {
    const fs::path journal = target / kJournal;
    std::error_code error;
    bool undone = true;
    if (fs::exists(fs::symlink_status(journal, error))) {
        const std::optional<std::vector<Change>> plan = ReadJournal(journal);
        // The undo reaches the disk before the journal goes: without the
        // journal, a backup folder left over counts for nothing.
        undone = plan && UndoChanges(target, *plan) && lock.SyncAll() && Step() &&
                 fs::remove(journal, error) && SyncPath(target, O_RDONLY | O_DIRECTORY);
    } else if (error && error != std::errc::no_such_file_or_directory) {
        return false;
    }
    bool ok = undone;
    for (const char* leftover : {kJournalNew, kStaging, kBackup}) {
        if ((!undone && leftover == kBackup) || !fs::exists(fs::symlink_status(target / leftover, error)))
            continue;
        if (!Step())
            return false;
        fs::remove_all(target / leftover, error);
        ok = ok && !error;
    }
    return ok;
}

RtZipRefusal InstallChecked(zip_t* archive, const std::vector<CheckedEntry>& entries, const fs::path& target,
                            const RtZipLimits& limits, const FolderLock& lock) {
    std::error_code error;
    if (!fs::create_directory(target / kStaging, error) ||
        !ExtractChecked(archive, entries, target / kStaging, limits))
        return RtZipRefusal::WriteFailed;
    std::vector<Change> plan;
    if (!PlanChanges(entries, target, plan) || !Step() || !WriteJournal(target, plan))
        return RtZipRefusal::WriteFailed;
    // Every file in place and on the disk: removing the journal completes
    // the install. Anything short of that is undone, now when it can be,
    // else at the next recovery.
    if (DoChanges(target, plan) && lock.SyncAll() && Step() && fs::remove(target / kJournal, error))
        return RtZipRefusal::None;
    if (UndoChanges(target, plan) && lock.SyncAll() && Step())
        fs::remove(target / kJournal, error);
    return RtZipRefusal::WriteFailed;
}

}  // namespace

// Reads entry information only and writes nothing. The entries are filled in only when there is no
// refusal, with their paths converted back to GBK.
RtZipCheckResult RtZipCheck(const Bytes& archive, const RtZipLimits& limits) {
    RtZipCheckResult result;
    Archive opened = OpenBuffer(archive);
    if (!opened) {
        result.refusal = RtZipRefusal::NotAnArchive;
        return result;
    }
    std::vector<CheckedEntry> entries;
    result.refusal = CheckArchive(opened.get(), limits, entries);
    if (result.refusal != RtZipRefusal::None)
        return result;
    for (const CheckedEntry& entry : entries)
        result.entries.push_back({RtUtf8ToGbkText(entry.path), entry.folder, entry.size});
    return result;
}

// Writes directly into the target, creating it if needed and overwriting files as it goes. refusal
// may be null when the caller needs only success or failure.
bool RtZipExtract(std::string_view archivePath, std::string_view targetFolder, const RtZipLimits& limits,
                  RtZipRefusal* refusal) {
    const std::string path = RtGbkToUtf8Text(archivePath);
    int error = 0;
    Archive archive(zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    const RtZipRefusal result = archive ? ExtractArchive(archive.get(), RtGbkToUtf8Text(targetFolder), limits)
                                        : RtZipRefusal::NotAnArchive;
    if (refusal != nullptr)
        *refusal = result;
    return result == RtZipRefusal::None;
}

RtZipRefusal RtZipInstall(const Bytes& archive, std::string_view targetFolder, const RtZipLimits& limits) {
    Archive opened = OpenBuffer(archive);
    if (!opened)
        return RtZipRefusal::NotAnArchive;
    std::vector<CheckedEntry> entries;
    const RtZipRefusal refusal = CheckArchive(opened.get(), limits, entries);
    if (refusal != RtZipRefusal::None)
        return refusal;
    const fs::path target = RtGbkToUtf8Text(targetFolder);
    std::error_code error;
    if (!fs::is_directory(target, error))
        return RtZipRefusal::WriteFailed;
    const FolderLock lock(target);
    if (!lock.Held() || !Recover(target, lock))
        return RtZipRefusal::WriteFailed;
    const RtZipRefusal result = InstallChecked(opened.get(), entries, target, limits, lock);
    // What is left is removed now, or by the next recovery.
    Recover(target, lock);
    return result;
}

bool RtZipRecoverInstall(std::string_view targetFolder) {
    const fs::path target = RtGbkToUtf8Text(targetFolder);
    const FolderLock lock(target);
    return lock.Held() && Recover(target, lock);
}

void RtZipSetStepHook(RtZipStepHook hook) {
    gStepHook = hook;
}
