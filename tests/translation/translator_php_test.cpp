// End to end: sample programs written with the default library translate to
// PHP that "php -l" accepts and that "php" runs to the expected output.
// Each tests/translation/data/php/<name>.zh is run with the UTF-8 output
// encoding (as a UTF-8 build writes it) and must print <name>.out. The SDK
// "demo" the samples use is written beside the program by the test.
#include "Translator.h"

#include "translator_catalogue.h"

#include "Encoding.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using translator_test::TestCatalogue;

namespace {

namespace fs = std::filesystem;

const fs::path kSamples = fs::path(ZAV_TEST_DATA) / "php";

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Runs a command line (arguments are our own paths, quoted) and gives its
// standard output; status receives the exit status.
std::string RunCommand(const std::string& command, int& status) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return output;
    }
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), n);
    const int raw = pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return output;
}

std::string Quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

bool HavePhp() {
    int status = 0;
    RunCommand("php -v >/dev/null 2>&1", status);
    return status == 0;
}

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
    const fs::path file = site_ / "demo.php";
    WriteAll(file, std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
    const std::string php(utf8.begin(), utf8.end());

    int status = 0;
    const std::string lint = RunCommand("php -l " + Quoted(file) + " 2>&1", status);
    ASSERT_EQ(status, 0) << lint << "\n" << php;
    EXPECT_NE(lint.find("No syntax errors"), std::string::npos) << lint;

    const std::string output = RunCommand("cd " + Quoted(site_) + " && php demo.php 2>&1", status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output, ReadAll(kSamples / (GetParam() + ".out"))) << php;
}

INSTANTIATE_TEST_SUITE_P(Samples, TranslatorPhp,
                         ::testing::Values("hello", "comments", "sdk", "json", "allman", "literals"));

}  // namespace
