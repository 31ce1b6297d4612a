// The catalogue lookups: SDK descriptions, command help, Chinese and English
// names, the library of a command and a library's description.
//
// Results are exactly those of the straightforward algorithms (scan the tree,
// read and decrypt the library file at every call); the way there is faster:
//   - LookupLibraryPath answers from an index built once by LoadLibraries
//     (name with ASCII letters folded -> the first command item's library).
//   - EnglishNameOf answers from a cache of each library's decrypted text and
//     English names. A cached library is checked against its file (device,
//     inode, size, modification and change time) before it is used, and read
//     again when it changed; a removed or unreadable file gives "". A file
//     changed within the last two seconds is read again at each check, as
//     file times are too coarse to tell two quick writes apart.
//     The free function checks at every call (a stat); a CatalogueSnapshot
//     checks each library once in its lifetime, which is what a translation
//     wants: one snapshot per translation, so a library replaced or removed
//     after start-up shows in the next translation. Each reading of a library
//     file has an identity of its own (LibraryIdentity), so that a caller may
//     keep answers across snapshots and trust them while the identity stays.
//   - ReadCommandHelp and ReadLibraryDescription read the file at every call
//     (help is shown one command at a time).
//
// Thread rules: every function may be called from any thread at once (the UI
// thread and the preview worker); the lists and the index are read only after
// start-up, the cache takes a lock of its own. A CatalogueSnapshot belongs to
// one thread.
#pragma once

#include "RtText.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

class RtTreeBox;

// The description of the first SDK function of that exact name; "" when none.
Text SdkDescriptionOf(std::string_view name);

// The English name and the comment of a command item of tree, read from its
// library file. Both "" and false when the item is not a command item (no
// file is read then) or its library cannot be read (gone, unreadable, not
// decrypting, not parsing); otherwise true, with "" for what the library does
// not hold (a command removed since start-up, an empty comment).
bool ReadCommandHelp(const RtTreeBox& tree, int item, Text& englishName, Text& comment);

// The Chinese name of the first command whose English name is exactly that
// text (case-sensitive); "" when none.
Text ChineseNameOf(std::string_view englishName);

// The library file of the first command item (in tree order) whose text equals
// the name, ASCII letters compared without case; "" when none.
Text LookupLibraryPath(std::string_view name);
// The same as a library number (0 when none).
int LookupLibraryNumber(std::string_view name);

// The English name of a command read from the text of a library file: the
// bytes after the first "<name>" in the decrypted text (ASCII letters without
// case; "#引号" in the name stands for a double quote) up to the next CR LF,
// with the five XML entities decoded; "" when not found, for an empty path or
// an unreadable or undecryptable file.
Text EnglishNameOf(std::string_view name, std::string_view libraryPath);

// The library description (the root element's text, with the CR LF the writer
// puts before it); "" when the file cannot be read or parsed.
Text ReadLibraryDescription(std::string_view libraryPath);

// Builds the index of LookupLibraryPath from gCommandNames and the library
// numbers of the commands. LoadLibraries calls it; nothing else needs to.
void RebuildLookupIndex();
// Drops every cached library (ResetCatalogue calls it).
void ClearEnglishNameCache();

struct CachedLibrary;

// The view of the library files that one translation uses. Each library file
// is checked (and read again if it changed) the first time this snapshot uses
// it; afterwards answers come from memory without a system call.
//
//     CatalogueSnapshot snapshot = BeginTranslation();
//     Text php = snapshot.EnglishNameFor(name);  // == EnglishNameOf(name, LookupLibraryPath(name))
class CatalogueSnapshot {
  public:
    CatalogueSnapshot();
    ~CatalogueSnapshot();
    CatalogueSnapshot(CatalogueSnapshot&&) noexcept;
    CatalogueSnapshot& operator=(CatalogueSnapshot&&) noexcept;

    // EnglishNameOf(name, LookupLibraryPath(name)), the library as checked once.
    Text EnglishNameFor(std::string_view name);
    // EnglishNameOf(name, libraryPath), the library as checked once.
    Text EnglishNameOf(std::string_view name, std::string_view libraryPath);

    // LookupLibraryNumber(name), without copying the name.
    static int LibraryNumberOf(std::string_view name);
    // The reading of library `number` that this snapshot uses (checked the
    // first time it is asked for): a number never given to another reading of
    // any library in this process, so answers taken from a reading with the
    // same identity are still this snapshot's answers. 0 for a number that is
    // not a library's (its answers are always "").
    std::uint64_t LibraryIdentity(int number);
    // Sets english to what EnglishNameFor(name) gives when `number` is
    // LibraryNumberOf(name); no allocation beyond english's own.
    void EnglishNameIn(int number, std::string_view name, Text& english);

  private:
    const CachedLibrary* LibraryAt(int number);

    std::unordered_map<Text, std::shared_ptr<const CachedLibrary>> libraries_;  // by path
    std::vector<std::shared_ptr<const CachedLibrary>> byNumber_;                // by library number - 1
};

// A new snapshot; call once at the start of each translation.
CatalogueSnapshot BeginTranslation();
