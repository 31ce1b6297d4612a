// Where a GBK build puts the settings that make PHP 8 serve the file as GBK:
// the PHP that comes out is the program with the settings put in at the first
// place PHP allows, and with php installed it is valid and prints what the
// program alone prints.
#include "GbkPage.h"

#include "PhpRunner.h"
#include "translator_catalogue.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

using translator_test::G;

namespace {

namespace fs = std::filesystem;

// "@" in an expected text stands for the settings.
Text Expand(std::string_view expected) {
    Text text;
    for (char c : expected) text += c == '@' ? Text(kGbkPageSettings) : Text(1, c);
    return text;
}

struct Case {
    const char* php;  // UTF-8, converted to GBK
    const char* expected;
};

const Case kCases[] = {
    // After the opening tag, on its line.
    {"<?php\r\necho 1;\r\n?>", "<?php @\r\necho 1;\r\n?>"},
    {"<?PHP echo 1;", "<?PHP @ echo 1;"},
    {"<?php", "<?php @"},
    {"<?php\techo namespace\\f(); function f() { return 2; }",
     "<?php @\techo namespace\\f(); function f() { return 2; }"},
    {"<?php declare(ticks=1) { echo 3; }", "<?php @ declare(ticks=1) { echo 3; }"},
    {"<?php ?>x", "<?php @ ?>x"},
    // After the declare and namespace statements that must come first.
    {"<?php\r\ndeclare(strict_types=1);\r\necho 4;", "<?php\r\ndeclare(strict_types=1); @\r\necho 4;"},
    {"<?php /* 说明 */ DECLARE (strict_types = 1) ; // 为什么? 因为\r\nnamespace 工具\\网页;\r\necho 5;",
     "<?php /* 说明 */ DECLARE (strict_types = 1) ; // 为什么? 因为\r\nnamespace 工具\\网页; @\r\necho 5;"},
    {"<?php namespace 甲 { echo 6; }", "<?php namespace 甲 { @ echo 6; }"},
    {"<?php # 注释\ndeclare(strict_types=1); namespace A; echo 7;",
     "<?php # 注释\ndeclare(strict_types=1); namespace A; @ echo 7;"},
    // A block of its own in front; the output keeps a leading line end.
    {"<p>你好</p><?php echo 8; ?>", "<?php @?><p>你好</p><?php echo 8; ?>"},
    {"\r\n<p>9</p>", "<?php @?>\n\r\n<p>9</p>"},
    {"\n<?php echo 10;", "<?php @?>\n\n<?php echo 10;"},
    {"<?phpx", "<?php @?><?phpx"},
    {"", "<?php @?>"},
    // After an interpreter line, which PHP skips only as the file's first.
    {"#!/usr/bin/env php\r\n<?php\r\ndeclare(strict_types=1);\r\necho 11;",
     "#!/usr/bin/env php\r\n<?php\r\ndeclare(strict_types=1); @\r\necho 11;"},
    {"#!/usr/bin/php\n<p>12</p>", "#!/usr/bin/php\n<?php @?><p>12</p>"},
};

TEST(GbkPage, TheSettingsGoWherePhpAllowsThemFirst) {
    for (const Case& c : kCases) {
        EXPECT_EQ(WithGbkPageSettings(G(c.php)), Expand(G(c.expected))) << c.php;
    }
    // An interpreter line alone is skipped whole and serves nothing.
    EXPECT_EQ(WithGbkPageSettings("#!/usr/bin/php"), "#!/usr/bin/php");
}

TEST(GbkPage, TakingTheSettingsOutGivesTheProgramBack) {
    for (const Case& c : kCases) {
        EXPECT_EQ(WithoutGbkPageSettings(WithGbkPageSettings(G(c.php))), G(c.php)) << c.php;
    }
    // Texts without the settings stay as they are, and so does a text that
    // holds them where no build puts them.
    for (const Text& text :
         {G("<?php\r\necho 1;"), G("\n\n<p>1</p>"), Text("echo 1; ") + Text(kGbkPageSettings),
          Text("<p>1</p> <?php ") + Text(kGbkPageSettings) + "?>"}) {
        EXPECT_EQ(WithoutGbkPageSettings(text), text) << text;
    }
}

TEST(GbkPage, CutShortOrOddProgramsGetTheSettingsAfterTheOpeningTag) {
    for (const char* php :
         {"<?php declare(", "<?php declare(strict_types=1", "<?php declare(a='", "<?php declare(a=\"\\",
          "<?php /* ", "<?php // 注释", "<?php // x ?> declare(strict_types=1);", "<?php namespace",
          "<?php namespace A", "<?php declare(strict_types=1) {", "<?php\r\n#"}) {
        EXPECT_EQ(WithGbkPageSettings(G(php)), G("<?php ") + Text(kGbkPageSettings) + G(php).substr(5))
            << php;
    }
}

TEST(GbkPage, TheProgramRunsAsBeforeWithTheSettingsMade) {
    using namespace php_runner;
    if (!HavePhp())
        GTEST_SKIP() << "php is not installed (Debian package php-cli)";
    const fs::path folder = fs::temp_directory_path() / ("zav_gbk_page_" + std::to_string(::getpid()));
    const fs::path file = folder / "demo.php";
    const fs::path after = folder / "after.php";
    WriteAll(after,
             "<?php echo '|', ini_get('default_charset'), '|', ini_get('internal_encoding'), '|',"
             " mb_internal_encoding();");
    // The charset settings as the program leaves them.
    auto run = [&](const Text& php, int& status) {
        WriteAll(file, php);
        return RunCommand("php -d auto_append_file=" + Quoted(after) + " " + Quoted(file) + " 2>&1", status);
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.php);
        int alone = -1;
        int built = -1;
        const std::string before = run(G(c.php), alone);
        const std::string output = run(WithGbkPageSettings(G(c.php)), built);
        EXPECT_EQ(alone, 0) << before;
        EXPECT_EQ(built, 0) << output;
        const std::string settings = "|UTF-8||UTF-8";
        ASSERT_TRUE(before.ends_with(settings)) << before;
        EXPECT_EQ(output, before.substr(0, before.size() - settings.size()) + "|GBK|ISO-8859-1|CP936");
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

}  // namespace
