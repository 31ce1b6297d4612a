// The command catalogue: the libraries of the program's "zav/" folder loaded
// into the command tree and into the catalogue lists, and the folder listing.
//
// LoadLibraries runs once at start-up, before the SDK loader (SdkLoader.h), on
// the user-interface thread; it takes the window and the tree from its caller,
// so it also runs before any main window exists and in tests without a display
// (the window may be null). After start-up the lists are read only, by the
// user-interface thread and by the preview worker, without locks: nothing but
// the loaders (and ResetCatalogue, for tests) writes them.
//
// Tree item values (every reader of the command tree relies on them):
//   v > 0            a command item; v is its library number (gLibraryPaths[v])
//   v == 0           a category item (an SDK folder item reads the same way)
//   -100 < v < 0     the item of library number -v
//   v == -100        the SDK root
//   v < -100         an SDK function (look it up by its text, never by value)
// Library numbers are 1-based positions in gLibraryPaths; the core library
// ("核心支持库"), when there is one, is number 1. At most 99 library files are
// numbered (forged ones count); further files are left out.
#pragma once

#include "RtText.h"

#include <cstdint>
#include <string_view>
#include <vector>

class QWidget;
class RtTreeBox;

// --- the catalogue lists (1-based in meaning, stored 0-based) ---
extern TextArray gLibraryPaths;      // full path of each library file, by library number - 1
extern TextArray gCommandNames;      // Chinese names of all commands, in load order
extern TextArray gEnglishNames;      // parallel to gCommandNames
extern TextArray gSdkFunctionNames;  // SDK functions, SDK by SDK (SdkLoader.h)
extern TextArray gSdkDescriptions;   // parallel to gSdkFunctionNames

// --- item values ---
constexpr int kItemValueCategory = 0;
constexpr int kItemValueSdkRoot = -100;
constexpr int kItemValueSdkFolder = 0;
constexpr int kMaxLibraries = 99;
// Images of the tree's image list.
constexpr int kImageLibrary = 0;
constexpr int kImageCategory = 1;
constexpr int kImageCommand = 2;

inline int LibraryItemValue(int libraryNumber) {
    return -libraryNumber;
}
inline int SdkFunctionItemValue(int positionInSdk) {
    return kItemValueSdkRoot - positionInSdk;
}
// True for the value of a command item of a loaded library (1 <= v <= number of libraries).
bool IsCommandItemValue(int value);

// The name of the core library's root element (GBK).
const Text& CoreLibraryName();
// The caption and title of the forged-library warning (GBK).
const Text& ForgedLibraryMessage();  // "以下支持库是伪造支持库并非用官方支持库编写器编写：\r\n\r\n"
const Text& ForgedLibraryTitle();  // "警告："

// --- loading ---
// Fills the tree and gLibraryPaths, gCommandNames and gEnglishNames from
// RtGetProgramFolder() + "/zav/"; shows the forged-library warning through
// RtMessageBox (flags 64) when a file does not decrypt under the library key
// or holds no XML document. The lists are emptied first. Builds the lookup
// index (Lookups.h) at the end and remembers the tree as the command tree.
// The files are read, decrypted and parsed on worker threads; the tree and
// the lists are filled on the calling thread, which dispatches pending window
// messages while it waits.
void LoadLibraries(QWidget* window, RtTreeBox& tree);
// The same from another library folder (tests, benchmarks).
void LoadLibrariesFrom(std::string_view libraryFolder, QWidget* window, RtTreeBox& tree);

// The tree the last LoadLibraries filled (null before). It must outlive the
// catalogue or ResetCatalogue must be called before it goes.
const RtTreeBox* CommandTree();

// Empties all five lists, the lookup index and the English-name cache, and
// forgets the command tree. For tests and benchmarks that load several
// catalogues in one process; never called while a translation runs.
void ResetCatalogue();

// Grows by one each time the catalogue lists are refilled or reset, so that a
// reader that builds something from gCommandNames (the translator's matcher)
// knows when to build it again. Read on any thread.
std::uint64_t CatalogueGeneration();

// Library number (1-based) of every command, parallel to gCommandNames.
const std::vector<int>& CommandLibraryNumbers();

// --- folder listing ---
// Replaces names by the entries of folder that match mask (RtMaskMatches:
// "*" any run, "?" one character, ASCII letters without regard to case) and
// are not folders, in name order (RtListFolder); each the name alone or, with
// withFullPath, the folder
// (ending in one "/") followed by the name. Returns their number. Dispatches
// pending window messages after each entry.
int FindFiles(std::string_view folder, std::string_view mask, TextArray& names, bool withFullPath);

// Handles the window messages waiting for the calling thread, then returns
// (the runtime's event processing; nothing happens without an application
// object). SetMessagePump replaces that pump, e.g. in tests; null restores it.
void ProcessPendingMessages();
void SetMessagePump(void (*pump)());
