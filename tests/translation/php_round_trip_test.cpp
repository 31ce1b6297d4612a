// Real PHP that the project did not write, opened and compiled back: every
// .php file of the PHP libraries that Debian packages install (php-getid3,
// php-parsedown, php-twig, php-monolog and their php-psr-log) is opened as
// "打开PHP文件(UFT-8)" opens it, with the default library, and compiled as F7
// compiles it with UTF-8 output. A file that parses before must parse after,
// to the same tokens apart from whitespace, comments and empty statements
// (token_get_all, compared by data/roundtrip/same_program.php), and so with the
// same string literals. Built with GBK output instead, the file carries the
// charset settings and is the same program without them; that build, opened
// as "打开PHP文件(GBK)" opens it and built again, gives the same tokens. The files that cannot come back yet
// are listed below with the reason; any other file that fails, fails the test.
#include "BuildCommands.h"
#include "GbkPage.h"
#include "ReverseTranslator.h"

#include "fake_build_host.h"
#include "translator_catalogue.h"

#include "Encoding.h"
#include "PhpRunner.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

using build_test::FakeHost;
using translator_test::TestCatalogue;

namespace {

namespace fs = std::filesystem;
using namespace php_runner;

const fs::path kLibraries = "/usr/share/php";
const char* const kPackages[] = {"getid3", "Parsedown", "Twig", "Monolog", "Psr"};

// Files (below /usr/share/php) that do not come back the same, and why.
const std::map<std::string, std::string> kKnown = {
    // Characters that GBK cannot hold ("¦", "©") come back as "?": the editor
    // holds the GBK form of a file opened as UTF-8.
    {"Monolog/Utils.php", "a character without a GBK form"},
    {"getid3/module.audio-video.quicktime.php", "a character without a GBK form"},
};

std::vector<fs::path> PhpFiles() {
    std::vector<fs::path> files;
    for (const char* package : kPackages) {
        std::error_code error;
        for (fs::recursive_directory_iterator it(kLibraries / package, error), end; !error && it != end;
             it.increment(error)) {
            if (it->is_regular_file() && it->path().extension() == ".php")
                files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string Utf8Of(std::string_view gbk) {
    Bytes utf8 = GbkToUtf8(gbk);
    if (!utf8.empty())
        utf8.pop_back();  // the zero byte that ends the conversion
    return std::string(utf8.begin(), utf8.end());
}

// Opens the file as the PHP-file command of its encoding does and gives the
// editor's text (UTF-8); false when the command put nothing into the editor.
bool Open(const fs::path& file, bool utf8, std::string& editorText) {
    FakeHost host;
    host.dialogAnswers.push_back({true, RtUtf8ToGbkText(file.string())});
    if (utf8)
        OpenPhpFileUtf8(host);
    else
        OpenPhpFileGbk(host);
    if (host.editorTexts.size() != 1 || !host.boxes.empty())
        return false;
    editorText = Utf8Of(host.editorTexts.back());
    return true;
}

// Compiles the editor's text as F7 does with the output encoding into file.
bool Compile(const std::string& editorText, OutputEncoding encoding, const fs::path& file) {
    FakeHost host;
    host.editorText = editorText;
    host.encoding = encoding;
    host.dialogAnswers.push_back({true, RtUtf8ToGbkText(file.string())});
    CompileToFile(host);
    return fs::exists(file) && !host.output.empty() &&
           host.output.back().find(GBK("编译文件成功")) != Text::npos;
}

TEST(PhpRoundTrip, DebianLibrariesComeBackAsTheSamePrograms) {
    if (!HavePhp())
        GTEST_SKIP() << "php is not installed (Debian package php-cli)";
    const std::vector<fs::path> files = PhpFiles();
    if (files.empty())
        GTEST_SKIP() << "no PHP libraries in " << kLibraries << " (scripts/install-deps installs them)";
    TestCatalogue catalogue;
    ASSERT_TRUE(catalogue.AddDefaultLibrary()) << "build the default library (bin/zav/core.zvl) first";
    catalogue.Reload();

    const fs::path work = fs::temp_directory_path() / ("zav_round_trip_" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    std::ostringstream pairs;
    for (size_t i = 0; i < files.size(); ++i) {
        std::string editorText;
        ASSERT_TRUE(Open(files[i], true, editorText)) << files[i];
        const fs::path after = work / ("file" + std::to_string(i) + ".php");
        ASSERT_TRUE(Compile(editorText, OutputEncoding::Utf8, after)) << files[i];
        // The same program built with GBK output carries the charset settings;
        // that build, opened as GBK and built again, comes back the same.
        const fs::path gbk = work / ("file" + std::to_string(i) + "-gbk.php");
        ASSERT_TRUE(Compile(editorText, OutputEncoding::Gbk, gbk)) << files[i];
        std::string reopened;
        ASSERT_TRUE(Open(gbk, false, reopened)) << gbk;
        const fs::path again = work / ("file" + std::to_string(i) + "-gbk2.php");
        ASSERT_TRUE(Compile(reopened, OutputEncoding::Gbk, again)) << files[i];
        pairs << files[i].string() << '\t' << after.string() << '\t' << gbk.string() << '\t' << again.string()
              << '\n';
    }
    WriteAll(work / "pairs.txt", pairs.str());
    WriteAll(work / "settings.txt", std::string(kGbkPageSettings));
    const fs::path script = fs::path(ZAV_TEST_DATA) / "roundtrip" / "same_program.php";
    int status = 0;
    const std::string verdicts =
        RunCommand("php -d opcache.enable_cli=1 " + Quoted(script) + " " + Quoted(work / "settings.txt") +
                       " < " + Quoted(work / "pairs.txt") + " 2>&1",
                   status);
    ASSERT_EQ(status, 0) << verdicts;

    std::istringstream lines(verdicts);
    std::string verdict;
    size_t parsed = 0;
    size_t same = 0;
    std::map<std::string, size_t> failures;  // by kind
    for (const fs::path& file : files) {
        ASSERT_TRUE(std::getline(lines, verdict)) << verdicts;
        if (verdict == "unparsed")
            continue;
        ++parsed;
        const std::string name = fs::relative(file, kLibraries).string();
        if (verdict == "same") {
            ++same;
            continue;
        }
        ++failures[verdict.substr(0, verdict.find(' '))];
        const auto known = kKnown.find(name);
        EXPECT_TRUE(known != kKnown.end()) << name << ": " << verdict;
        if (known != kKnown.end())
            std::cout << "known: " << name << " (" << known->second << "): " << verdict << "\n";
    }
    std::cout << same << " of " << parsed << " files that parse come back the same (" << files.size()
              << " files)";
    for (const auto& [kind, count] : failures) std::cout << "; " << kind << ": " << count;
    std::cout << "\n";
    EXPECT_GT(parsed, 300u);
    fs::remove_all(work);
}

}  // namespace
