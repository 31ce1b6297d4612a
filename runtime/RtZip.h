// Zip archives: checking every entry before anything is written, unpacking
// into a folder, and installing an archive into a folder through a staging
// folder so that a refused or failed archive changes nothing.
//
// Entry names are CP936 (GBK) unless the entry's UTF-8 flag is set; "\" in a
// name separates folders as "/" does. An entry is refused when its name is
// absolute (a leading "/" or a drive letter), climbs with "..", does not
// decode, holds a part longer than a file name may be or is longer than a
// path may be, or lies outside the allowed top folders; when it is a link, a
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
    BadName,         // absolute, "..", undecodable, empty or too long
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

// Installs an archive into the folder, all or nothing: unpacks it into a
// fresh staging folder inside the target folder and checks that every file
// can take its place; then, with a journal of the changes written first,
// moves each file it replaces aside into a backup folder inside the target
// folder and its own file into place, and removes the journal, the backup
// and the staging folder. A refusal or any failure leaves the target folder
// as it was (should even the undo fail, the journal stays and the next
// RtZipRecoverInstall finishes it); an install cut short (the process
// killed, the machine stopped) is undone by RtZipRecoverInstall. One install
// or recovery at a time per folder: another one meanwhile fails.
RtZipRefusal RtZipInstall(const Bytes& archive, std::string_view targetFolder,
                          const RtZipLimits& limits = {});

// Undoes an install into the folder that was cut short, when its journal is
// there, and removes what an install left behind. Call it before anything
// reads the installed data. False when an unfinished install could not be
// undone (it stays for the next call) or another install holds the folder.
bool RtZipRecoverInstall(std::string_view targetFolder);

// For tests: called before each change that an install or a recovery makes
// to the target folder; when it returns false, that change fails as a failed
// rename or removal would. Null (the default) lets every change happen.
using RtZipStepHook = bool (*)();
void RtZipSetStepHook(RtZipStepHook hook);
