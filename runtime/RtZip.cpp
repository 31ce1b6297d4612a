/*
 * Checks ZIP archives against limits and unpacks them, from memory or from a file. CheckArchive
 * goes through the entries before any content is written and turns them into a list of normalised
 * UTF-8 paths; the extracting and moving steps work from that list alone. One route writes
 * straight into the target folder, while the install route unpacks into a staging folder inside
 * the target and then moves the files into place. Paths and folder names are GBK at the public
 * functions and UTF-8 within, with conversion at that border.
 */
#include "RtZip.h"

#include "RtCodeSet.h"

#include <sys/stat.h>
#include <zip.h>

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

// The relative path of a name ("/"-separated, no "." or empty parts), or
// nullopt for an absolute name, one that climbs out or one that is empty.
std::optional<std::string> NormalPath(std::string name) {
    for (char& c : name) {
        if (c == '\\')
            c = '/';
    }
    // The second test catches drive prefixes such as "C:x", which do not begin with a slash.
    if (name.empty() || name[0] == '/' || (name.size() >= 2 && name[1] == ':'))
        return std::nullopt;
    std::string path;
    size_t start = 0;
    // Once the last part is taken, start becomes size + 1 and the loop ends. "a\.\b//c/" gives
    // "a/b/c"; the final slash is lost, so a caller must tell a folder from the name before it is
    // normalised.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string part = name.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        // Refused even where the path would stay inside, as in "a/../b".
        if (part == "..")
            return std::nullopt;
        if (!path.empty())
            path += '/';
        path += part;
    }
    if (path.empty())
        return std::nullopt;
    return path;
}

// An entry that has passed the checks: index finds its content in the archive, path is relative
// and normalised, and size stays 0 for a folder.
struct CheckedEntry {
    zip_uint64_t index = 0;
    std::string path;  // UTF-8
    bool folder = false;
    zip_uint64_t size = 0;
};

// Appends to entries while it goes, so after a refusal the list is partial and must not be used.
// The first entry that breaks a rule decides the refusal. An archive with no entries counts as
// NotAnArchive.
RtZipRefusal CheckArchive(zip_t* archive, const RtZipLimits& limits, std::vector<CheckedEntry>& entries) {
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count <= 0)
        return RtZipRefusal::NotAnArchive;
    if (static_cast<std::uint64_t>(count) > limits.maxEntries)
        return RtZipRefusal::TooManyEntries;
    // Converted to UTF-8 because the entry paths they are compared with are UTF-8.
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
        // Either sign is enough: a trailing separator in the name, or the directory type in the
        // Unix mode below.
        bool folder = !name->empty() && (name->back() == '/' || name->back() == '\\');
        if (system == ZIP_OPSYS_UNIX) {
            // The upper 16 bits hold the Unix mode. Type 0 means that none was recorded and
            // passes; symbolic links, devices and the like are refused.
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
        // With "lib" allowed, "lib/x" and the folder "lib/" pass, while "other/x" and a plain file
        // named "lib" do not. An empty set allows every top name.
        if (!allowed.empty() && (!allowed.contains(top) || (top == *path && !folder)))
            return RtZipRefusal::OutsideFolders;
        if (!folder) {
            if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
                return RtZipRefusal::Unreadable;
            if (!(st.valid & ZIP_STAT_COMP_METHOD) || !zip_compression_method_supported(st.comp_method, 0))
                return RtZipRefusal::Unreadable;
            // total never exceeds the limit, so the subtraction cannot wrap, whereas total +
            // st.size could. With a limit of 100 and 90 used, a size of 11 is refused because 11 >
            // 10.
            if (st.size > limits.maxTotalBytes - total)
                return RtZipRefusal::TooLarge;
            total += st.size;
        }
        // Every folder above the entry must not be a file, and a file must be
        // neither a folder nor a file already.
        for (size_t slash = path->find('/'); slash != std::string::npos; slash = path->find('/', slash + 1)) {
            // For "a/b/c" this takes "a", then "a/b". Recording them as folders also catches a
            // file "a" that comes later in the archive.
            const std::string above = path->substr(0, slash);
            if (files.contains(above))
                return RtZipRefusal::Conflict;
            folders.insert(above);
        }
        if (folder) {
            if (files.contains(*path))
                return RtZipRefusal::Conflict;
            folders.insert(*path);
        } else {
            // insert reports false for a path already present, so a repeated file is a conflict; a
            // repeated folder is not.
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

// Works in archive order and stops at the first failure, leaving what was already written.
bool ExtractChecked(zip_t* archive, const std::vector<CheckedEntry>& entries, const fs::path& target,
                    const RtZipLimits& limits) {
    std::error_code error;
    std::uint64_t budget = limits.maxTotalBytes;
    for (const CheckedEntry& entry : entries) {
        const fs::path to = target / entry.path;
        if (entry.folder) {
            fs::create_directories(to, error);
            if (error || !fs::is_directory(to))
                return false;
            continue;
        }
        // An archive may list a file without listing its folders, so they are made here. An
        // existing folder is no error, hence the test of error and not of the returned value.
        fs::create_directories(to.parent_path(), error);
        if (error)
            return false;
        if (fs::is_directory(to) || !WriteEntry(archive, entry, to, budget))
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

// Whether every entry can take its place in the target: each folder on the
// way is a folder (or missing), and no file would replace a folder or a
// folder a file.
bool CanMoveInto(const std::vector<CheckedEntry>& entries, const fs::path& target) {
    auto fits = [&](const std::string& path, bool folder) {
        std::error_code error;
        const fs::file_status status = fs::status(target / path, error);
        // A missing path fits, and so does one of the same kind: a file may replace a file, and a
        // folder joins an existing one.
        return !fs::exists(status) || fs::is_directory(status) == folder;
    };
    for (const CheckedEntry& entry : entries) {
        for (size_t slash = entry.path.find('/'); slash != std::string::npos;
             slash = entry.path.find('/', slash + 1)) {
            if (!fits(entry.path.substr(0, slash), true))
                return false;
        }
        if (!fits(entry.path, entry.folder))
            return false;
    }
    return true;
}

// Staging lies inside the target, so a rename normally stays on one file system and copies no
// content. Files moved before a failure stay in the target; CanMoveInto runs first to find
// conflicts of kind while nothing has been moved.
bool MoveInto(const std::vector<CheckedEntry>& entries, const fs::path& staged, const fs::path& target) {
    std::error_code error;
    for (const CheckedEntry& entry : entries) {
        const fs::path to = target / entry.path;
        if (entry.folder) {
            fs::create_directories(to, error);
        } else {
            fs::create_directories(to.parent_path(), error);
            if (!error)
                fs::rename(staged / entry.path, to, error);
        }
        if (error)
            return false;
    }
    return true;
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

// Unlike RtZipExtract, this needs a target folder that exists already, and it leaves the files
// there untouched until every entry has been unpacked completely.
RtZipRefusal RtZipInstall(const Bytes& archive, std::string_view targetFolder, const RtZipLimits& limits) {
    Archive opened = OpenBuffer(archive);
    if (!opened)
        return RtZipRefusal::NotAnArchive;
    std::vector<CheckedEntry> entries;
    RtZipRefusal refusal = CheckArchive(opened.get(), limits, entries);
    if (refusal != RtZipRefusal::None)
        return refusal;
    const fs::path target = RtGbkToUtf8Text(targetFolder);
    const fs::path staging = target / ".zav-staging";
    std::error_code error;
    if (!fs::is_directory(target, error))
        return RtZipRefusal::WriteFailed;
    // Clears what an interrupted run may have left. A missing folder is no error.
    fs::remove_all(staging, error);
    refusal = RtZipRefusal::WriteFailed;
    // The order matters: each step runs only if those before it succeeded, so a damaged entry or a
    // conflict ends the chain before the first move. Any break keeps the WriteFailed set above.
    if (!error && fs::create_directory(staging, error) &&
        ExtractChecked(opened.get(), entries, staging, limits) && CanMoveInto(entries, target) &&
        MoveInto(entries, staging, target))
        refusal = RtZipRefusal::None;
    // Runs after success and failure alike; its own error does not change the result.
    fs::remove_all(staging, error);
    return refusal;
}
