// Files and folders.
//
// Paths are GBK texts with "/" as separator; they reach the file system as
// UTF-8, converted here (a path that has no UTF-8 form fails like a missing
// file). Relative paths are taken from the current folder. Failures are
// return values: empty bytes, false, "".
//
// Every routine is safe to call from any thread at once; an RtFindFile
// enumeration belongs to the thread that started it.
#pragma once

#include "RtCodeSet.h"  // the conversions of paths: RtGbkToUtf8Text, RtUtf8ToGbkText
#include "RtText.h"

#include <cstddef>
#include <cstdint>

// The whole file; empty when it cannot be read (or is empty), when it is not
// a regular file (a pipe or device) or when it holds more than maxBytes, in
// which case nothing is read.
Bytes RtReadFile(std::string_view path, size_t maxBytes = SIZE_MAX);
// Why a read gave no bytes: None when the file was read (it may be empty);
// Missing also for a path that has no file-system form; NotAFile for a folder,
// pipe or device; Unreadable for a refused access or a read error.
enum class RtReadFailure { None, Missing, NotAFile, TooLarge, Unreadable };
Bytes RtReadFile(std::string_view path, size_t maxBytes, RtReadFailure& failure);
// Creates or replaces the file with the bytes (an empty byte set leaves a file
// of zero bytes). The bytes go to a new file in the same folder that takes the
// old one's place only when all of them are written: on failure (false) the
// old file is as it was. An existing file keeps its permissions; a device,
// pipe or folder at the path is refused.
bool RtWriteFile(std::string_view path, const Bytes& bytes);
bool RtWriteFile(std::string_view path, std::string_view bytes);

bool RtFileExists(std::string_view path);  // a file or a folder
bool RtIsFolder(std::string_view path);
// The size of a file in bytes; -1 for a folder or when there is no such file.
long long RtFileSize(std::string_view path);
bool RtDeleteFile(std::string_view path);
// Creates the folder and any missing folders above it; true when it exists afterwards.
bool RtCreateFolder(std::string_view path);
bool RtCopyFile(std::string_view from, std::string_view to);
// The path with the extension of its file name (the part after the name's
// last ".") replaced by this one (without the dot), or added when the name
// has none; "" for "".
Text RtWithExtension(std::string_view path, std::string_view extension);

// Special folders: 3 = the user's desktop folder. The result ends with "/";
// "" for an unknown number.
Text RtSpecialFolder(int which);
// The folder of the running program, without a trailing "/".
Text RtGetProgramFolder();
// Tests: the program folder RtGetProgramFolder answers from now on (GBK,
// without a trailing "/"); "" restores the real one.
void RtTestSetProgramFolder(std::string_view folder);
// The name of the running program's file, without its folder.
Text RtGetProgramFileName();

// --- folder enumeration ---
constexpr int kRtFileAttrFolder = 16;
// True when the GBK name matches the mask: "*" any run of characters, "?" one
// character (a double-byte character is one), any other character itself with
// ASCII letters compared without case; "*.*" matches every name.
bool RtMaskMatches(std::string_view mask, std::string_view name);
// RtFindFile(folder + mask, attributes) starts an enumeration of the folder's
// entries whose names match the mask (RtMaskMatches; an empty mask matches
// all) and gives the first name (without its folder); RtFindFile() gives the
// next one; "" ends it. With kRtFileAttrFolder only folders are listed, "."
// and ".." included; without it only entries that are not folders. Names come
// in name order: by their bytes with ASCII letters lower-cased, names equal so
// by their own bytes. RtFindClose ends an enumeration early (a new
// RtFindFile(pattern) also replaces the old one).
Text RtFindFile(std::string_view pattern, int attributes = 0);
Text RtFindFile();
void RtFindClose();
// The same listing in one call.
TextArray RtListFolder(std::string_view folder, std::string_view mask, int attributes = 0);
