#include "RtFiles.h"

#include "RtCodeSet.h"

#include <QSaveFile>
#include <QStandardPaths>
#include <QString>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <mutex>
#include <new>
#include <optional>

namespace {

// The file-system form of a GBK path; nullopt when it has none (or holds a zero byte).
std::optional<std::string> FsPath(std::string_view path) {
    // A zero byte would end the C string early, so the system calls would act on a shorter,
    // different path.
    if (path.empty() || path.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    return RtGbkToUtf8Strict(path);
}

struct Enumeration {
    TextArray names;
    size_t next = 0;
    bool active = false;
};

// One enumeration per thread: starting a new one replaces the old, and threads need no lock
// between them.
thread_local Enumeration tEnumeration;

// The length of the GBK character at i, as the text operations step.
size_t CharacterLength(std::string_view s, size_t i) {
    return RtCharLengthAt(s, i);
}

bool SameCharacter(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    // Case is folded for single bytes only. The second byte of a GBK character can have the value
    // of an ASCII letter, so 0x81 0x41 and 0x81 0x61 are different characters and must not match.
    return a.size() == 1 ? RtToLower(a) == RtToLower(b) : a == b;
}

}  // namespace

Bytes RtReadFile(std::string_view path, size_t maxBytes) {
    RtReadFailure failure;
    return RtReadFile(path, maxBytes, failure);
}

Bytes RtReadFile(std::string_view path, size_t maxBytes, RtReadFailure& failure) {
    Bytes out;
    failure = RtReadFailure::Missing;
    const auto fs = FsPath(path);
    if (!fs) {
        return out;
    }
    // Non-blocking, so that opening a pipe without a writer does not hang.
    const int fd = open(fs->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        failure = errno == ENOENT || errno == ENOTDIR ? RtReadFailure::Missing : RtReadFailure::Unreadable;
        return out;
    }
    struct stat st {};
    // The checks ask the open descriptor, not the path, so they describe the very file that is
    // read below even if the path is replaced meanwhile.
    if (fstat(fd, &st) != 0) {
        failure = RtReadFailure::Unreadable;
    } else if (!S_ISREG(st.st_mode)) {
        failure = RtReadFailure::NotAFile;
    } else if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        failure = RtReadFailure::TooLarge;
    } else {
        failure = RtReadFailure::None;
    }
    if (failure != RtReadFailure::None) {
        close(fd);
        return out;
    }
    bool error = false;
    try {
        if (st.st_size > 0) {
            out.reserve(static_cast<size_t>(st.st_size));
        }
        unsigned char buffer[65536];
        for (;;) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            // A signal interrupted the read before any byte arrived; this is no error, so it is
            // tried again.
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                error = n < 0;
                break;
            }
            // out never exceeds maxBytes, so the subtraction cannot wrap. With maxBytes 100000 and
            // 65536 bytes held, 34464 are left, and a block of 40000 ends the read as TooLarge.
            if (static_cast<size_t>(n) > maxBytes - out.size()) {
                failure = RtReadFailure::TooLarge;  // grew past the limit while being read
                break;
            }
            out.insert(out.end(), buffer, buffer + n);
        }
    } catch (const std::bad_alloc&) {
        error = true;  // too large for memory: unreadable
    }
    close(fd);
    if (error) {
        failure = RtReadFailure::Unreadable;
    }
    if (failure != RtReadFailure::None) {
        // A failed read must not pass off a partial file as its content; the swap also frees the
        // memory, which clear() would keep.
        Bytes().swap(out);
    }
    return out;
}

bool RtWriteFile(std::string_view path, std::string_view bytes) {
    const auto fs = FsPath(path);
    if (!fs) {
        return false;
    }
    // A device, pipe or folder is never replaced by a file.
    struct stat st {};
    // A failing stat is let through, since the target may simply not exist yet.
    if (stat(fs->c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        return false;
    }
    // Written beside the target and put in its place only when complete, so
    // that a failed write keeps the old file.
    QSaveFile file(QString::fromStdString(*fs));
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    // Every byte must have reached the file before commit(): when the disk
    // fills during commit's own final flush, it still installs the cut file.
    const auto size = static_cast<qint64>(bytes.size());
    if ((size > 0 && file.write(bytes.data(), size) != size) || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool RtWriteFile(std::string_view path, const Bytes& bytes) {
    return RtWriteFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool RtFileExists(std::string_view path) {
    const auto fs = FsPath(path);
    struct stat st {};
    // stat follows links, so a link whose target is gone counts as not existing.
    return fs && stat(fs->c_str(), &st) == 0;
}

bool RtIsFolder(std::string_view path) {
    const auto fs = FsPath(path);
    struct stat st {};
    return fs && stat(fs->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

long long RtFileSize(std::string_view path) {
    const auto fs = FsPath(path);
    struct stat st {};
    if (!fs || stat(fs->c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
        return -1;
    }
    return static_cast<long long>(st.st_size);
}

bool RtDeleteFile(std::string_view path) {
    const auto fs = FsPath(path);
    struct stat st {};
    // lstat looks at the link itself, so a link to a folder or a dangling link can be deleted, and
    // its target stays untouched.
    if (!fs || lstat(fs->c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
        return false;
    }
    return unlink(fs->c_str()) == 0;
}

bool RtCreateFolder(std::string_view path) {
    auto fs = FsPath(path);
    if (!fs) {
        return false;
    }
    std::string p = *fs;
    // Trailing slashes would make the loop test the same folder twice; the size check keeps "/"
    // itself.
    while (p.size() > 1 && p.back() == '/') {
        p.pop_back();
    }
    // Starts at 1 to step over a leading "/". For "/a/b" the parts are "/a" at i = 2 and "/a/b" at
    // i = 4, the end of the text.
    for (size_t i = 1; i <= p.size(); ++i) {
        if (i == p.size() || p[i] == '/') {
            const std::string part = p.substr(0, i);
            struct stat st {};
            if (stat(part.c_str(), &st) == 0) {
                if (!S_ISDIR(st.st_mode)) {
                    return false;
                }
                continue;
            }
            // EEXIST is no failure: another thread or program may have created the folder since
            // the stat. The final RtIsFolder decides whether it really is one.
            if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
                return false;
            }
        }
    }
    return RtIsFolder(path);
}

bool RtCopyFile(std::string_view from, std::string_view to) {
    if (!RtIsFolder(from) && RtFileExists(from)) {
        const Bytes data = RtReadFile(from);
        if (data.empty()) {
            // An empty source is copied as an empty file; an unreadable one fails.
            const auto fs = FsPath(from);
            if (!fs || access(fs->c_str(), R_OK) != 0) {
                return false;
            }
        }
        // Going through RtWriteFile keeps an existing target intact when the copy fails; the whole
        // source is held in memory meanwhile.
        return RtWriteFile(to, data);
    }
    return false;
}

Text RtWithExtension(std::string_view path, std::string_view extension) {
    if (path.empty()) {
        return {};
    }
    // A GBK trail byte is never "/" or ".".
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
        path = path.substr(0, dot);
    }
    return Text(path) + "." + Text(extension);
}

Text RtSpecialFolder(int which) {
    if (which != 3) {
        return {};
    }
    QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty()) {
        desktop = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    }
    Text folder = RtUtf8ToGbkText(desktop.toStdString());
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

namespace {
std::string ExecutablePath() {
    char buffer[PATH_MAX + 1];
    const ssize_t n = readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n <= 0) {
        return {};
    }
    // readlink writes no terminating zero, so the length must come from its result.
    return std::string(buffer, static_cast<size_t>(n));
}
}  // namespace

namespace {
std::mutex gProgramFolderMutex;
Text gProgramFolderOverride;
}  // namespace

void RtTestSetProgramFolder(std::string_view folder) {
    std::lock_guard<std::mutex> lock(gProgramFolderMutex);
    gProgramFolderOverride.assign(folder);
}

Text RtGetProgramFolder() {
    {
        std::lock_guard<std::mutex> lock(gProgramFolderMutex);
        // An empty override means none is set, and the real folder is then worked out below,
        // outside the lock.
        if (!gProgramFolderOverride.empty()) {
            return gProgramFolderOverride;
        }
    }
    const std::string exe = ExecutablePath();
    const size_t slash = exe.rfind('/');
    if (slash == std::string::npos) {
        return {};
    }
    return RtUtf8ToGbkText(exe.substr(0, slash));
}

Text RtGetProgramFileName() {
    const std::string exe = ExecutablePath();
    const size_t slash = exe.rfind('/');
    return RtUtf8ToGbkText(slash == std::string::npos ? exe : exe.substr(slash + 1));
}

bool RtMaskMatches(std::string_view mask, std::string_view name) {
    // Needs its own case: matched literally, the dot would exclude names without one, such as
    // "README".
    if (mask == "*.*") {
        return true;
    }
    // Greedy matching with one step back to the last "*": linear for masks
    // with one "*", never worse than their product.
    size_t m = 0, n = 0;
    size_t starMask = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        const size_t nl = CharacterLength(name, n);
        if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() &&
                   (mask[m] == '?' ||
                    SameCharacter(mask.substr(m, CharacterLength(mask, m)), name.substr(n, nl)))) {
            m += mask[m] == '?' ? 1 : CharacterLength(mask, m);
            n += nl;
        } else if (starMask != std::string_view::npos) {
            m = starMask + 1;
            starName += CharacterLength(name, starName);
            n = starName;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars, which also match nothing, may remain: "a*" matches "a".
    while (m < mask.size() && mask[m] == '*') {
        ++m;
    }
    return m == mask.size();
}

TextArray RtListFolder(std::string_view folder, std::string_view mask, int attributes) {
    TextArray result;
    // FsPath refuses an empty path, so the current folder is named here instead.
    std::string dirPath = folder.empty() ? std::string(".") : std::string();
    if (!folder.empty()) {
        const auto fs = FsPath(folder);
        if (!fs) {
            return result;
        }
        dirPath = *fs;
    }
    DIR* dir = opendir(dirPath.c_str());
    if (!dir) {
        return result;
    }
    const bool wantFolders = (attributes & kRtFileAttrFolder) != 0;
    std::vector<std::pair<std::string, Text>> found;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        std::string full = dirPath;
        if (full.back() != '/') {
            full += '/';
        }
        full += name;
        struct stat st {};
        // Links are followed, so a link to a folder is listed as a folder; a dangling link is left
        // out.
        if (stat(full.c_str(), &st) != 0) {
            continue;
        }
        if (S_ISDIR(st.st_mode) != wantFolders) {
            continue;
        }
        const auto gbk = RtUtf8ToGbkStrict(name);
        if (!gbk) {
            continue;  // a name this system cannot spell
        }
        if (!mask.empty() && !RtMaskMatches(mask, *gbk)) {
            continue;
        }
        // The lower-cased name leads as the sort key and the name itself settles ties, so "b",
        // "a", "A" come out as "A", "a", "b".
        found.emplace_back(RtToLower(*gbk), *gbk);
    }
    closedir(dir);
    std::sort(found.begin(), found.end());
    for (auto& f : found) {
        result.push_back(std::move(f.second));
    }
    return result;
}

Text RtFindFile(std::string_view pattern, int attributes) {
    // Split "folder/mask" at the last "/"; a GBK trail byte is never "/".
    const size_t slash = pattern.rfind('/');
    // The slash stays with the folder: "/x*" must list "/", while an empty folder would mean the
    // current one.
    std::string_view folder =
        slash == std::string_view::npos ? std::string_view() : pattern.substr(0, slash + 1);
    std::string_view mask = slash == std::string_view::npos ? pattern : pattern.substr(slash + 1);
    // The names are read in full here, so files created or deleted during the enumeration do not
    // change it.
    tEnumeration.names = RtListFolder(folder, mask, attributes);
    tEnumeration.next = 0;
    tEnumeration.active = true;
    return RtFindFile();
}

Text RtFindFile() {
    if (!tEnumeration.active || tEnumeration.next >= tEnumeration.names.size()) {
        // Reaching the end frees the list and leaves the enumeration inactive, so further calls
        // keep giving "".
        RtFindClose();
        return {};
    }
    return tEnumeration.names[tEnumeration.next++];
}

void RtFindClose() {
    tEnumeration.names.clear();
    tEnumeration.next = 0;
    tEnumeration.active = false;
}
