// Arbitrary library files through the loader and the lookups.
//
// The input is written twice into a scratch library folder: as it is (a file
// that rarely decrypts) and enciphered under the library key (so the loader
// parses a fuzzer-chosen document). The loader must not crash, must keep its
// lists parallel and its item values in range, and the indexed and cached
// lookups must agree with the plain per-call algorithms.
#include "Catalogue.h"
#include "CatalogueReference.h"
#include "LibraryKeys.h"
#include "Lookups.h"
#include "RtCrypt.h"
#include "RtDialogs.h"
#include "RtFiles.h"
#include "RtTree.h"

#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

namespace {

const Text& Folder() {
    static const Text folder = [] {
        const auto path =
            std::filesystem::temp_directory_path() / ("zav_fuzz_load_" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        RtTestEnableDialogHook(true);
        return path.string() + "/";
    }();
    return folder;
}

void Check(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 16)
        return 0;
    const Bytes input(data, data + size);
    RtWriteFile(Folder() + "a.zvl", input);
    RtWriteFile(Folder() + "b.zvl", RtCryptEncrypt(input, LibraryKey(), 1));
    ResetCatalogue();
    RtTestClearDialogs();
    RtTreeBox tree;
    LoadLibrariesFrom(Folder(), nullptr, tree);

    Check(gLibraryPaths.size() == 2);
    Check(gCommandNames.size() == gEnglishNames.size());
    for (int item = 0; item < RtTreeItemCount(tree); ++item) {
        const int v = RtTreeItemValue(tree, item);
        Check(v >= -2 && v <= 2);
    }
    int budget = 16;
    TextArray queries(gCommandNames.begin(), gCommandNames.end());
    queries.push_back(RtToText(input).substr(0, 8));
    for (const Text& name : queries) {
        if (--budget < 0)
            break;
        const Text path = reference::LookupLibraryPath(tree, name);
        Check(LookupLibraryPath(name) == path);
        Check(EnglishNameOf(name, path) == reference::EnglishNameOf(name, path));
        Check(EnglishNameOf(name, Folder() + "b.zvl") == reference::EnglishNameOf(name, Folder() + "b.zvl"));
    }
    ResetCatalogue();
    return 0;
}
