// zavpack: packs a library source table (data/README.md) into a *.zvl file.
//
//   zavpack <table.zvt> <output.zvl>
//
// A malformed table is reported as "<table>:<line>: <message>" (line 1 for the
// table as a whole: unreadable, a folder, too large) and nothing is written;
// the output appears only complete (written beside it, then renamed). Paths
// are taken as the system gives them (UTF-8).
#include "LibraryKeys.h"
#include "LibraryTable.h"
#include "PackedLibrary.h"
#include "RtCrypt.h"
#include "RtXml.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <string>

namespace {

std::string Reason(int error) {
    return std::strerror(error);
}

// The whole table, at most kMaxTableBytes of it; false with the problem.
bool ReadTable(const std::string& path, std::string& content, std::string& problem) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        problem = "cannot be read: " + Reason(errno);
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        problem = "cannot be read: " + Reason(errno);
        close(fd);
        return false;
    }
    const std::string tooLarge = "larger than " + std::to_string(kMaxTableBytes >> 20) + " MiB: not a table";
    if (S_ISDIR(st.st_mode)) {
        problem = "a folder, not a table";
    } else if (S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) > kMaxTableBytes) {
        problem = tooLarge;  // refused unread
    } else {
        // Pipes and devices give no size: read up to one byte past the limit.
        char buffer[65536];
        for (;;) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                problem = "cannot be read: " + Reason(errno);
                break;
            }
            if (n == 0) {
                break;
            }
            if (static_cast<std::size_t>(n) > kMaxTableBytes - content.size()) {
                problem = tooLarge;
                break;
            }
            content.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(fd);
    return problem.empty();
}

// Writes the bytes beside path and renames them into its place; false with
// the system's reason, leaving any old file as it was.
bool WriteOutput(const std::string& path, const Bytes& bytes, std::string& problem) {
    // A device or a pipe is never replaced by a file (as root the rename
    // would put one in the place of /dev/null).
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        problem = "not a regular file";
        return false;
    }
    const std::string temporary = path + ".tmp" + std::to_string(getpid());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        problem = Reason(errno);
        return false;
    }
    std::size_t done = 0;
    int error = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        unlink(temporary.c_str());
        problem = Reason(error);
        return false;
    }
    return true;
}

// The packed file decrypts to a document whose root is the library.
bool LoadsBack(const Bytes& packed, const Text& name) {
    RtXmlDocument document;
    return RtXmlLoad(document, RtCryptDecrypt(packed, LibraryKey(), 1)) && RtXmlRootName(document) == name;
}

int Pack(const std::string& tablePath, const std::string& outputPath) {
    std::string content;
    std::string problem;
    if (!ReadTable(tablePath, content, problem)) {
        std::cerr << tablePath << ":1: " << problem << "\n";
        return 1;
    }

    LibraryTable table;
    LibraryTableError error;
    if (!ReadLibraryTable(content, table, error)) {
        std::cerr << tablePath << ":" << error.line << ": " << error.message << "\n";
        return 1;
    }

    const Bytes packed = PackLibrary(table.name, table.description, table.categories, table.commands);
    if (packed.empty() || !LoadsBack(packed, table.name)) {
        std::cerr << tablePath << ":1: the library could not be packed\n";
        return 1;
    }
    if (!WriteOutput(outputPath, packed, problem)) {
        std::cerr << outputPath << ": cannot be written: " << problem << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: zavpack <table.zvt> <output.zvl>\n";
        return 2;
    }
    try {
        return Pack(argv[1], argv[2]);
    } catch (const std::bad_alloc&) {
        std::cerr << argv[1] << ":1: out of memory\n";
        return 1;
    }
}
