// Test helpers for the catalogue: a scratch program folder with "zav/" and
// "zav/SDK/", library files written by the packer or from raw documents, and a
// clean catalogue before and after each test.
#pragma once

#include "Catalogue.h"
#include "CommandEntry.h"
#include "LibraryKeys.h"
#include "PackedLibrary.h"
#include "RtCrypt.h"
#include "RtDialogs.h"
#include "RtFiles.h"
#include "RtTree.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <string>

inline CommandEntry Command(const Text& name, const Text& english, const Text& category,
                            const Text& comment = {}) {
    return CommandEntry{name, name + "()", english, comment, category};
}

class CatalogueFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        root_ = std::filesystem::temp_directory_path() /
                ("zavcat_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "zav" / "SDK");
        ResetCatalogue();
        RtTestClearDialogs();
        RtTestEnableDialogHook(true);
    }
    void TearDown() override {
        ResetCatalogue();
        RtTestClearDialogs();
        RtTestEnableDialogHook(false);
        std::filesystem::remove_all(root_);
    }

    // "<root>/zav/" as the loader wants it (GBK paths here are ASCII).
    Text LibraryFolder() const { return (root_ / "zav").string() + "/"; }
    Text SdkFolder() const { return (root_ / "zav" / "SDK").string() + "/"; }
    Text LibraryPath(const Text& file) const { return LibraryFolder() + file; }

    void WriteBytes(const Text& file, const Bytes& bytes) const {
        ASSERT_TRUE(RtWriteFile(LibraryPath(file), bytes));
    }

    // A library file as the library tool packs it.
    void WriteLibrary(const Text& file, const Text& name, const TextArray& categories,
                      const CommandList& commands, const Text& description = "desc") const {
        WriteBytes(file, PackLibrary(name, description, categories, commands));
    }
    // A library file holding any document (enciphered under the library key).
    void WriteDocument(const Text& file, const Text& document) const {
        WriteBytes(file, RtCryptEncrypt(RtToBytes(document), LibraryKey(), 1));
    }

    void Load() { LoadLibrariesFrom(LibraryFolder(), nullptr, tree_); }

    std::filesystem::path root_;
    RtTreeBox tree_;
};
