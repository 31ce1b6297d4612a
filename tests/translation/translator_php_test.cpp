// End to end: sample programs written with the default library translate to
// PHP that "php -l" accepts and that "php" runs to the expected output.
// Each tests/translation/data/php/<name>.zh is run with the UTF-8 output
// encoding (as a UTF-8 build writes it) and must print <name>.out. The SDK
// "demo" the samples use is written beside the program by the test.
#include "Translator.h"

#include "translator_catalogue.h"

#include "Encoding.h"
#include "PhpRunner.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

using translator_test::TestCatalogue;

namespace {

namespace fs = std::filesystem;
using namespace php_runner;

const fs::path kSamples = fs::path(ZAV_TEST_DATA) / "php";

class TranslatorPhp : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        if (!HavePhp())
            GTEST_SKIP() << "php is not installed (Debian package php-cli)";
        ASSERT_TRUE(catalogue_.AddDefaultLibrary()) << "build the default library (bin/zav/core.zvl) first";
        catalogue_.Reload();
        site_ = fs::temp_directory_path() / ("zav_php_" + std::to_string(::getpid()) + "_" + GetParam());
        fs::create_directories(site_);
        WriteAll(site_ / "SDK/demo/Init_utf8.php",
                 "<?php\nfunction 问候($名字) { return \"你好，\" . $名字; }\n");
        WriteAll(site_ / "SDK/demo/extra.php", "<?php\nfunction 附加() { return \"附加文件\"; }\n");
    }
    void TearDown() override {
        std::error_code ignored;
        if (!site_.empty())
            fs::remove_all(site_, ignored);
    }

    TestCatalogue catalogue_;
    fs::path site_;
};

TEST_P(TranslatorPhp, RunsToTheExpectedOutput) {
    const std::string source = ReadAll(kSamples / (GetParam() + ".zh"));
    ASSERT_FALSE(source.empty());
    const PhpTranslation result = TranslateToPhp(source, OutputEncoding::Utf8);
    Bytes utf8 = GbkToUtf8(result.php);
    ASSERT_FALSE(utf8.empty());
    utf8.pop_back();  // the zero byte that ends the conversion
    const std::string php(utf8.begin(), utf8.end());
    const PhpRun run = LintAndRun(site_, php);
    ASSERT_EQ(run.lintStatus, 0) << run.lint << "\n" << php;
    EXPECT_NE(run.lint.find("No syntax errors"), std::string::npos) << run.lint;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, ReadAll(kSamples / (GetParam() + ".out"))) << php;
}

INSTANTIATE_TEST_SUITE_P(Samples, TranslatorPhp,
                         ::testing::Values("hello", "comments", "sdk", "json", "allman", "literals"));

}  // namespace
