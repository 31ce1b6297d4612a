// Zip archives: checking every entry before anything is written, unpacking
// into a folder, and installing an archive into a folder through a staging
// folder so that a refused or failed archive changes nothing.
//
// Entry names are CP936 (GBK) unless the entry's UTF-8 flag is set; "\" in a
// name separates folders as "/" does. An entry is refused when its name is
// absolute (a leading "/" or a drive letter), climbs with "..", does not
// decode, or lies outside the allowed top folders; when it is a link, a
// device, a pipe or a socket; when it is encrypted or compressed by a method
// that cannot be read; when two entries name the same path or a file stands
// where another entry needs a folder. The whole archive is refused when it
// holds more entries or more unpacked bytes than the limits allow.
//
// Paths are GBK texts with "/" as separator. Any thread may call; distinct
// calls share nothing.
#pragma once

#include "RtText.h"

#include <cstdint>

struct RtZipLimits {
    std::uint64_t maxTotalBytes = 512ULL << 20;  // unpacked, all entries together
    std::uint64_t maxEntries = 20000;
    // The first folder of every entry must be one of these; empty allows any.
    TextArray allowedTopFolders;
};

enum class RtZipRefusal {
    None,
    NotAnArchive,  // unreadable, damaged or empty
    TooManyEntries,
    TooLarge,
    BadName,         // absolute, "..", undecodable or empty
    OutsideFolders,  // not under an allowed top folder
    SpecialEntry,    // link, device, pipe or socket
    Unreadable,      // encrypted, or an unsupported compression method
    Conflict,        // the same path twice, or a file where a folder must be
    WriteFailed,     // unpacking or moving into place failed
};

struct RtZipEntry {
    Text path;  // GBK, "/"-separated, relative, without "." parts
    bool folder = false;
    std::uint64_t size = 0;
};

struct RtZipCheckResult {
    RtZipRefusal refusal = RtZipRefusal::None;
    std::vector<RtZipEntry> entries;  // in archive order when nothing is refused
};

// Checks an archive held in memory.
RtZipCheckResult RtZipCheck(const Bytes& archive, const RtZipLimits& limits = {});

// Unpacks every entry of the archive file into the folder (created when
// missing), replacing files of the same name. Nothing is written when the
// check refuses the archive. False when it is refused or a write fails.
bool RtZipExtract(std::string_view archivePath, std::string_view targetFolder, const RtZipLimits& limits = {},
                  RtZipRefusal* refusal = nullptr);

// Installs an archive into the folder: unpacks it into a fresh staging folder
// inside the target folder, checks that every file can take its place, then
// moves the files into place and removes the staging folder. A refusal or a
// failure before the move leaves the target folder as it was.
RtZipRefusal RtZipInstall(const Bytes& archive, std::string_view targetFolder,
                          const RtZipLimits& limits = {});
