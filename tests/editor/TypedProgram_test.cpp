// A program typed into a code editor as a user types it (keys, Enter, Chinese
// through input-method commits), and one loaded from a file with LF line
// ends, translated with the default library: the PHP passes "php -l" and
// runs to the expected output.
#include "EditorTestSupport.h"

#include "../translation/translator_catalogue.h"
#include "Encoding.h"
#include "GbkLiteral.h"
#include "PhpRunner.h"
#include "TextUtil.h"
#include "Translator.h"

#include <QTest>

#include <unistd.h>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace php_runner;

class TypedProgramTest : public EditorFixture {
  protected:
    void SetUp() override {
        EditorFixture::SetUp();
        if (!HavePhp())
            GTEST_SKIP() << "php is not installed (Debian package php-cli)";
        ASSERT_TRUE(catalogue_.AddDefaultLibrary()) << "build the default library (bin/zav/core.zvl) first";
        catalogue_.Reload();
        editor.SetUtf8Mode(true);  // as the environment sets its editors up
        site_ = fs::temp_directory_path() / ("zav_typed_" + std::to_string(::getpid()));
        fs::create_directories(site_);
    }
    void TearDown() override {
        std::error_code ignored;
        if (!site_.empty())
            fs::remove_all(site_, ignored);
        EditorFixture::TearDown();
    }

    // Types one line: ASCII through key presses, the rest as input-method
    // commits; then Enter unless it is the last line.
    void TypeLine(const QString& line, bool enter) {
        QString ascii;
        auto flush = [&] {
            QTest::keyClicks(Sci(), ascii);
            ascii.clear();
        };
        for (QChar c : line) {
            if (c.unicode() < 0x80) {
                ascii += c;
            } else {
                flush();
                Type(QString(c));
            }
        }
        flush();
        if (enter)
            Key(Qt::Key_Return, Qt::NoModifier, "\r");
    }

    // The editor's text translated for a UTF-8 site, checked and run.
    PhpRun TranslateAndRun() {
        const PhpTranslation result =
            TranslateToPhp(editor.GetText(editor.GetTextLength()), OutputEncoding::Utf8);
        php_ = RtGbkToUtf8Text(result.php);
        return LintAndRun(site_, php_);
    }

    translator_test::TestCatalogue catalogue_;
    fs::path site_;
    std::string php_;
};

TEST_F(TypedProgramTest, EachTypedLineEndsItsStatement) {
    const QStringList lines = {"<?php", "$a = 1", "$b = $a + 1", "echo $b", "?>"};
    for (int i = 0; i < lines.size(); ++i) TypeLine(lines[i], i + 1 < lines.size());
    const PhpRun run = TranslateAndRun();
    EXPECT_EQ(php_, "<?php\r\n$a = 1;\r\n$b = $a + 1;\r\necho $b;\r\n?>");
    ASSERT_EQ(run.lintStatus, 0) << run.lint << php_;
    EXPECT_EQ(run.output, "2");
}

TEST_F(TypedProgramTest, AChineseProgramInAllmanStyleRuns) {
    const QStringList lines = {
        "<?php",
        "$名字 = \"世界\"",
        "$s = \"他说“你好”，\\\"再见\\\"\"",
        "如果 (取文本长度($名字) > 2)",
        "{",
        "    输出 $s . $名字",
        "}",
        "否则",
        "{",
        "    输出 \"短\"",
        "}",
        "?>",
    };
    for (int i = 0; i < lines.size(); ++i) TypeLine(lines[i], i + 1 < lines.size());
    const PhpRun run = TranslateAndRun();
    ASSERT_EQ(run.lintStatus, 0) << run.lint << php_;
    EXPECT_EQ(run.output, "他说“你好”，\"再见\"世界") << php_;
}

// Statements typed over several lines (an array, a declaration, a condition,
// a chained expression), comment lines between a head and its brace, nested
// Chinese quotes and a "€" at the end of a comment line.
TEST_F(TypedProgramTest, StatementsOverSeveralLinesRun) {
    const QStringList lines = {
        "<?php",
        "$表 = [",
        "    '甲' => 1,",
        "    '乙' => 2",
        "]",
        "函数 合计($a,",
        "    $b)",
        "// 两个数相加",
        "{",
        "    返回 $a +",
        "        $b",
        "}",
        "如果 (合计($表['甲'], $表['乙']) == 3 &&",
        "    取文本长度(\"ab\") == 2)",
        "// 条件成立",
        "{",
        "    输出 “他说：‘好’。”，",
        "        \"\\n\"",
        "}",
        "$s = 到大写(\"x\")",
        "    . \"y\"",
        "$t = $s ?? \"z\"",
        "输出 $t // 价格 €",
        "输出 \"!\"",
        "?>",
    };
    for (int i = 0; i < lines.size(); ++i) TypeLine(lines[i], i + 1 < lines.size());
    const PhpRun run = TranslateAndRun();
    ASSERT_EQ(run.lintStatus, 0) << run.lint << php_;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "他说：‘好’。\nXy!") << php_;
}

// Text that enters the editor from a file gets CR LF line ends first.
TEST_F(TypedProgramTest, AFileWithLfLineEndsRunsOnceItsLineEndsAreCrLf) {
    const Text file = GBK("<?php\n$a = 2\n$b = $a * 3\n输出 $b\n?>\n");
    editor.SetText(ToCrLfLineEnds(file));
    EXPECT_EQ(editor.GetLineCount(), 6);
    const PhpRun run = TranslateAndRun();
    ASSERT_EQ(run.lintStatus, 0) << run.lint << php_;
    EXPECT_EQ(run.output, "6");
    // Lines typed after it end alike.
    editor.GotoPos(editor.GetLength());
    TypeLine("echo 7", false);
    EXPECT_EQ(All(),
              "<?php\r\n$a = 2\r\n$b = $a * 3\r\n输出 $b\r\n?>\r\necho 7");  // UTF-8, as the editor holds it
}

}  // namespace
