// Golden files of the translator: each tests/translation/golden/<name>.zh
// (Chinese-keyword code, UTF-8) translates, with the default library and a
// small extra library, to <name>.php (the PHP text shown as UTF-8) and, when
// the program references SDKs, <name>.sdk (one folder per line, the program
// folder written as "<program>").
//
// Run with ZAV_REGEN_GOLDEN=1 (scripts/regen-golden does) to write the
// expected files from the current translator instead of comparing.
#include "Translator.h"

#include "GoldenFiles.h"
#include "translator_catalogue.h"
#include "translator_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using translator_test::TestCatalogue;

namespace {

const std::filesystem::path kGolden = std::filesystem::path(ZAV_TEST_DATA) / ".." / "golden";

std::string SdkLines(const SdkExportList& folders) {
    const Text program = RtGetProgramFolder();
    std::string lines;
    for (const Text& folder : folders) {
        Text shown = folder.compare(0, program.size(), program) == 0
                         ? "<program>" + folder.substr(program.size())
                         : folder;
        lines += RtGbkToUtf8Text(shown) + "\n";
    }
    return lines;
}

TEST(TranslatorGolden, EveryProgramGivesItsPhp) {
    TestCatalogue catalogue;
    ASSERT_TRUE(catalogue.AddDefaultLibrary()) << "the default library is packed by the build: build the "
                                                  "default target (or bin/zav/core.zvl) first";
    catalogue.Load({{"golden.zvl", "金色测试库", {{"内部替换替换", "replaced_name"}}}});
    ASSERT_GT(gCommandNames.size(), 200u);

    const bool regenerate = golden::Regenerating();
    const std::vector<std::filesystem::path> inputs = golden::Inputs(kGolden, ".zh");
    ASSERT_GE(inputs.size(), 10u);

    for (const auto& input : inputs) {
        const std::string source = golden::ReadAll(input);
        const PhpTranslation result = TranslateToPhp(source, OutputEncoding::Gbk);
        const std::string php = RtGbkToUtf8Text(result.php);
        const std::string sdk = SdkLines(result.sdkFolders);
        auto phpPath = input;
        phpPath.replace_extension(".php");
        auto sdkPath = input;
        sdkPath.replace_extension(".sdk");
        if (regenerate) {
            golden::WriteAll(phpPath, php);
            if (sdk.empty()) {
                std::filesystem::remove(sdkPath);
            } else {
                golden::WriteAll(sdkPath, sdk);
            }
            continue;
        }
        EXPECT_EQ(php, golden::ReadAll(phpPath)) << input.filename();
        EXPECT_EQ(sdk, std::filesystem::exists(sdkPath) ? golden::ReadAll(sdkPath) : "") << input.filename();
        const PhpTranslation plain = reference::TranslateToPhp(source, OutputEncoding::Gbk);
        EXPECT_EQ(result.php, plain.php) << input.filename();
        EXPECT_EQ(result.sdkFolders, plain.sdkFolders) << input.filename();
    }
}

}  // namespace
