// End to end: sample programs written with the default library translate to
// PHP that "php -l" accepts and that "php" runs to the expected output.
// Each tests/translation/data/php/<name>.zh is run with the UTF-8 output
// encoding and, unless it needs UTF-8, with the GBK one (its output read as
// GBK), each written as a build writes it; both must print <name>.out. The
// SDK "demo" the samples use is written beside the program by the test, in
// the run's encoding.
#include "BuildCommands.h"
#include "Translator.h"

#include "translator_catalogue.h"

#include "Encoding.h"
#include "PhpRunner.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <ostream>

using translator_test::TestCatalogue;

namespace {

namespace fs = std::filesystem;
using namespace php_runner;

const fs::path kSamples = fs::path(ZAV_TEST_DATA) / "php";

struct Sample {
    const char* name;
    OutputEncoding encoding;
};

std::ostream& operator<<(std::ostream& out, const Sample& sample) {
    return out << sample.name << (sample.encoding == OutputEncoding::Gbk ? " (GBK)" : " (UTF-8)");
}

std::string Utf8Of(std::string_view gbk) {
    Bytes utf8 = GbkToUtf8(gbk);
    if (!utf8.empty())
        utf8.pop_back();  // the zero byte that ends the conversion
    return std::string(utf8.begin(), utf8.end());
}

class TranslatorPhp : public ::testing::TestWithParam<Sample> {
  protected:
    void SetUp() override {
        if (!HavePhp())
            GTEST_SKIP() << "php is not installed (Debian package php-cli)";
        ASSERT_TRUE(catalogue_.AddDefaultLibrary()) << "build the default library (bin/zav/core.zvl) first";
        catalogue_.Reload();
        gbk_ = GetParam().encoding == OutputEncoding::Gbk;
        site_ = fs::temp_directory_path() /
                ("zav_php_" + std::to_string(::getpid()) + "_" + GetParam().name + (gbk_ ? "_gbk" : ""));
        fs::create_directories(site_);
        auto file = [&](std::string_view utf8) {
            return gbk_ ? RtGbkFromUtf8Literal(utf8) : std::string(utf8);
        };
        WriteAll(site_ / (gbk_ ? "SDK/demo/Init.php" : "SDK/demo/Init_utf8.php"),
                 file("<?php\nfunction 问候($名字) { return \"你好，\" . $名字; }\n"));
        WriteAll(site_ / "SDK/demo/extra.php", file("<?php\nfunction 附加() { return \"附加文件\"; }\n"));
    }
    void TearDown() override {
        std::error_code ignored;
        if (!site_.empty())
            fs::remove_all(site_, ignored);
    }

    TestCatalogue catalogue_;
    fs::path site_;
    bool gbk_ = false;
};

TEST_P(TranslatorPhp, RunsToTheExpectedOutput) {
    const std::string name = GetParam().name;
    const std::string source = ReadAll(kSamples / (name + ".zh"));
    ASSERT_FALSE(source.empty());
    const PhpTranslation result = TranslateToPhp(source, GetParam().encoding);
    ASSERT_FALSE(result.php.empty());
    const Bytes file = PhpFileBytes(result.php, GetParam().encoding);  // as a build writes it
    const std::string php(file.begin(), file.end());
    const PhpRun run = LintAndRun(site_, php);
    ASSERT_EQ(run.lintStatus, 0) << run.lint << "\n" << Utf8Of(result.php);
    EXPECT_NE(run.lint.find("No syntax errors"), std::string::npos) << run.lint;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(gbk_ ? Utf8Of(run.output) : run.output, ReadAll(kSamples / (name + ".out")))
        << Utf8Of(result.php);
}

// json needs UTF-8 (JSON编码 says so); charset uses the forms that work in
// both; gbk_pitfalls shows what the commands' comments warn of under GBK.
INSTANTIATE_TEST_SUITE_P(
    Samples, TranslatorPhp,
    ::testing::Values(Sample{"hello", OutputEncoding::Utf8}, Sample{"hello", OutputEncoding::Gbk},
                      Sample{"comments", OutputEncoding::Utf8}, Sample{"comments", OutputEncoding::Gbk},
                      Sample{"sdk", OutputEncoding::Utf8}, Sample{"sdk", OutputEncoding::Gbk},
                      Sample{"json", OutputEncoding::Utf8}, Sample{"allman", OutputEncoding::Utf8},
                      Sample{"allman", OutputEncoding::Gbk}, Sample{"literals", OutputEncoding::Utf8},
                      Sample{"literals", OutputEncoding::Gbk}, Sample{"charset", OutputEncoding::Utf8},
                      Sample{"charset", OutputEncoding::Gbk}, Sample{"gbk_pitfalls", OutputEncoding::Gbk},
                      Sample{"multiline", OutputEncoding::Utf8}, Sample{"multiline", OutputEncoding::Gbk}));

}  // namespace
