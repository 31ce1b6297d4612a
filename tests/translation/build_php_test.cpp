// End to end with the default library: a compiled sample runs in php to its
// expected output; a debug run writes demo.php into a site folder that
// "php -S" serves, and the address handed to the browser gives the page; and
// the samples come back from PHP with their command names.
#include "BuildCommands.h"
#include "ReverseTranslator.h"

#include "PhpRunner.h"
#include "PhpServer.h"
#include "fake_build_host.h"
#include "translator_catalogue.h"

#include "Encoding.h"
#include "GbkLiteral.h"
#include "NameMatcher.h"
#include "RtFiles.h"
#include "TextUtil.h"

#include <gtest/gtest.h>

#include <filesystem>

using build_test::FakeHost;
using translator_test::G;
using translator_test::TestCatalogue;
using namespace php_runner;
using php_server::FreePort;
using php_server::PhpServer;

namespace {

namespace fs = std::filesystem;

const fs::path kSamples = fs::path(ZAV_TEST_DATA) / "php";
const fs::path kGolden = fs::path(ZAV_TEST_DATA) / ".." / "golden";
// The shipped example projects as readable sources, and what those that need
// no database server print.
const fs::path kExamples = fs::path(ZAV_TEST_DATA) / ".." / ".." / ".." / "data" / "examples";
const fs::path kExampleOutputs = fs::path(ZAV_TEST_DATA) / ".." / ".." / "environment" / "data" / "examples";

class BuildPhp : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!HavePhp())
            GTEST_SKIP() << "php is not installed (Debian package php-cli)";
        ASSERT_TRUE(catalogue_.AddDefaultLibrary()) << "build the default library (bin/zav/core.zvl) first";
        catalogue_.Reload();
        out_ = catalogue_.Folder() + "out/";
        ASSERT_TRUE(RtCreateFolder(out_));
    }
    TestCatalogue catalogue_;
    Text out_;
};

TEST_F(BuildPhp, ACompiledSampleRunsToItsExpectedOutput) {
    // Samples of the translator's tests, and the shipped examples that need
    // no database server.
    std::vector<std::pair<fs::path, fs::path>> programs;
    for (const char* name : {"hello", "comments", "json"}) {
        programs.emplace_back(kSamples / (std::string(name) + ".zh"),
                              kSamples / (std::string(name) + ".out"));
    }
    for (const auto& entry : fs::directory_iterator(kExamples)) {
        const fs::path expected = kExampleOutputs / entry.path().filename().replace_extension(".out");
        if (fs::exists(expected))
            programs.emplace_back(entry.path(), expected);
    }
    ASSERT_GE(programs.size(), 6u);
    int count = 0;
    for (const auto& [source, expected] : programs) {
        FakeHost host;
        host.editorText = ToCrLfLineEnds(ReadAll(source));  // as the editor holds it
        host.encoding = OutputEncoding::Utf8;
        const Text file = out_ + std::to_string(++count) + ".php";
        host.dialogAnswers.emplace_back(true, file);
        CompileToFile(host);
        ASSERT_FALSE(host.output.empty());
        ASSERT_EQ(host.output.back(), G("编译文件成功...文件：.") + file + "\r\n") << source;
        int status = 0;
        const std::string output = RunCommand("php " + Quoted(file) + " 2>&1", status);
        EXPECT_EQ(status, 0) << output;
        EXPECT_EQ(output, ReadAll(expected)) << source;
    }
}

TEST_F(BuildPhp, DebugRunServesDemoOnTheSiteAddress) {
    // An SDK of the test's own beside the program, used by the code.
    RtTestSetProgramFolder(catalogue_.Folder() + "kit");
    const Text sdk = "web";
    const Text sdkFolder = RtGetProgramFolder() + "/zav/SDK/" + sdk;
    ASSERT_TRUE(RtCreateFolder(sdkFolder));
    ASSERT_TRUE(RtWriteFile(sdkFolder + "/Init_utf8.php",
                            "<?php\nfunction 问候($名字) { return \"你好，\" . $名字; }\n"));
    const Text site = out_ + "site";
    ASSERT_TRUE(RtCreateFolder(site));
    const int port = FreePort();
    ASSERT_GT(port, 0);

    FakeHost host;
    host.editorText =
        "<?php\r\n内部ZAV引入SDK(\"" + sdk + "\")\r\n输出 问候(\"世界\") . \"|\" . 取文本长度(\"abc\")\r\n?>";
    host.encoding = OutputEncoding::Utf8;
    host.siteFolder = site;
    host.siteDomain = "127.0.0.1:" + std::to_string(port) + "/";
    DebugRun(host);
    RtTestSetProgramFolder("");

    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/demo.php";
    ASSERT_EQ(host.urls, std::vector<Text>{url});
    ASSERT_TRUE(RtFileExists(site + "/demo.php"));
    PhpServer server(RtGbkToUtf8Text(site), port);
    ASSERT_TRUE(server.Running());
    int status = 0;
    const std::string page = RunCommand("php -r 'echo file_get_contents(\"" + url + "\");' 2>&1", status);
    EXPECT_EQ(status, 0) << page;
    EXPECT_EQ(page, "你好，世界|3");
}

TEST_F(BuildPhp, TheShippedToolsSdkEscapesAndKeepsChineseInBothEncodings) {
    // 镕 is GBK only (not GB2312); the trail byte of 乗 is "\\".
    const std::string source = "<?php\r\n内部ZAV引入SDK(\"tools\")\r\n输出 网页转义(\"王镕<乗>&'\")\r\n?>";
    RtTestSetProgramFolder(ZAV_BIN_DIR);  // the shipped SDKs
    int count = 0;
    for (const OutputEncoding encoding : {OutputEncoding::Gbk, OutputEncoding::Utf8}) {
        FakeHost host;
        host.editorText = source;
        host.encoding = encoding;
        const Text file = out_ + "tools" + std::to_string(++count) + ".php";
        host.dialogAnswers.emplace_back(true, file);
        CompileToFile(host);
        ASSERT_EQ(host.output.back(), G("编译文件成功...文件：.") + file + "\r\n");
        int status = 0;
        const std::string output = RunCommand("php " + Quoted(file) + " 2>&1", status);
        EXPECT_EQ(status, 0) << output;
        EXPECT_EQ(encoding == OutputEncoding::Gbk ? RtGbkToUtf8Text(output) : output,
                  "王镕&lt;乗&gt;&amp;&#039;")
            << output;
    }
    RtTestSetProgramFolder("");
}

TEST_F(BuildPhp, AGbkBuildOpensBackAsTheProgramItWasBuiltFrom) {
    std::vector<std::string> sources = {"<p>\r\n<?php 输出 取文本长度(\"中文\") ?>\r\n</p>"};
    for (const auto& entry : fs::directory_iterator(kExamples))
        sources.push_back(ToCrLfLineEnds(ReadAll(entry.path())));
    RtTestSetProgramFolder(ZAV_BIN_DIR);  // the shipped SDKs
    int count = 0;
    for (const std::string& source : sources) {
        FakeHost host;
        host.editorText = source;
        const Text file = out_ + "g" + std::to_string(++count) + ".php";
        host.dialogAnswers.emplace_back(true, file);
        CompileToFile(host);
        ASSERT_EQ(host.output.back(), G("编译文件成功...文件：.") + file + "\r\n");
        host.dialogAnswers.emplace_back(true, file);
        OpenPhpFileGbk(host);
        ASSERT_EQ(host.editorTexts.size(), 1u);
        EXPECT_EQ(host.editorTexts[0],
                  ToCrLfLineEnds(ReverseTranslate(TranslateToPhp(source, OutputEncoding::Gbk).php)))
            << source;
    }
    RtTestSetProgramFolder("");
}

// The command names of a GBK text that stand as whole words, in order.
TextArray CommandWords(const Text& text) {
    const NameMatcher matcher(gCommandNames);
    TextArray words;
    NameMatcher::Scanner scanner(matcher, text, 0, true);
    NameMatcher::Match m;
    while (scanner.Next(m)) words.push_back(text.substr(m.begin, m.end - m.begin));
    return words;
}

// The words of `before` that `after` lacks, matched in order (ASCII letters
// without case: the translator finds names written in any case).
TextArray Lacking(const TextArray& before, const TextArray& after) {
    TextArray lacking;
    size_t j = 0;
    for (const Text& word : before) {
        size_t k = j;
        while (k < after.size() && RtCompareText(after[k], word, false) != 0) ++k;
        if (k == after.size()) {
            lacking.push_back(word);
        } else {
            j = k + 1;
        }
    }
    return lacking;
}

TEST_F(BuildPhp, SamplesComeBackFromPhpWithTheirCommandNames) {
    std::vector<fs::path> samples;
    for (const fs::path& folder : {kSamples, kGolden, kExamples}) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() == ".zh")
                samples.push_back(entry.path());
        }
    }
    ASSERT_GE(samples.size(), 4u);
    size_t words = 0;
    for (const fs::path& sample : samples) {
        const std::string source = ToCrLfLineEnds(ReadAll(sample));
        const Text back = ReverseTranslate(TranslateToPhp(source, OutputEncoding::Gbk).php);
        // Every command name comes back in its order; the PHP may give more
        // (an English variable name such as $count, the include of an SDK).
        const TextArray before = CommandWords(Utf8ToGbk(source));
        words += before.size();
        EXPECT_EQ(Lacking(before, CommandWords(back)), TextArray{}) << sample << "\n"
                                                                    << RtGbkToUtf8Text(back);
    }
    EXPECT_GE(words, 100u);
}

}  // namespace
