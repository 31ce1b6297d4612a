// The translator to PHP: each pass and its edge cases, checked against the
// plain reference translation as well.
#include "Translator.h"

#include "translator_catalogue.h"
#include "translator_reference.h"

#include "NameMatcher.h"
#include "RtFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

using translator_test::G;
using translator_test::Library;
using translator_test::TestCatalogue;

namespace {

std::string U(std::string_view gbk) {
    return RtGbkToUtf8Text(gbk);
}

// Translates with both translators, expects them to agree, returns ours.
PhpTranslation Both(std::string_view source, OutputEncoding encoding = OutputEncoding::Gbk) {
    PhpTranslation fast = TranslateToPhp(source, encoding);
    PhpTranslation plain = reference::TranslateToPhp(source, encoding);
    EXPECT_EQ(U(fast.php), U(plain.php)) << "source: " << source;
    EXPECT_EQ(fast.sdkFolders, plain.sdkFolders) << "source: " << source;
    return fast;
}

std::string Php(std::string_view source) {
    return U(Both(source).php);
}

Text SdkFolder(std::string_view name) {
    return RtGetProgramFolder() + "/zav/SDK/" + Text(name);
}

std::vector<Library> TestLibraries() {
    return {
        {"core.zvl",
         "核心支持库",
         {{"如果", "if"},
          {"否则", "else"},
          {"输出", "echo"},
          {"输出行", "echo_line"},
          {"函数", "function"},
          {"返回", "return"},
          {"str", "str_len"},
          {"Abc", "abc_fn"},
          {"全角Ａ", "fw"},
          {"甲", "jia"},
          {"甲_乙", "jiayi"},
          {"丙_丁", "bingding"},
          {"丙", "bing"},
          {"无名", ""}}},
        {"b.zvl", "扩展库", {{"内部替换替换", "LOST"}, {"引入数据库", "内部ZAV引入SDK(\"db\")"}}},
    };
}

class TranslatorTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        catalogue_ = std::make_unique<TestCatalogue>();
        catalogue_->Load(TestLibraries());
    }
    static void TearDownTestSuite() { catalogue_.reset(); }
    static std::unique_ptr<TestCatalogue> catalogue_;
};
std::unique_ptr<TestCatalogue> TranslatorTest::catalogue_;

struct Case {
    const char* source;
    const char* php;
};

void ExpectAll(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(Php(c.source), c.php) << "source: " << c.source;
}

// --- names ---

TEST_F(TranslatorTest, NamesAtTheEndsAndBetweenBoundaries) {
    ExpectAll({
        {"输出", "echo;"},
        {"输出 $a", "echo $a;"},
        {"$a 输出", "$a echo;"},
        {"$输出", "$echo;"},
        {"_输出", "_echo;"},
        {"a输出", "a输出;"},
        {"输出1", "输出1;"},
        {"中输出", "中输出;"},
        {"输出中", "输出中;"},
        {"输出,输出", "echo,echo;"},
        {"输出(输出)", "echo(echo);"},
        {"〇输出〇", "〇echo〇;"},  // 〇 lies outside the common ideographs
        {"Ｘ输出ｘ", "Ｘechoｘ;"},  // full-width letters are boundaries
    });
}

TEST_F(TranslatorTest, QuotedNamesAndLiteralsStay) {
    ExpectAll({
        {"\"输出\"", "\"输出\";"},
        {"'输出'", "'输出';"},
        {"\"a 输出 b\"", "\"a 输出 b\";"},
        {"输出 \"输出\"", "echo \"输出\";"},
        {"\"输出'", "\"echo'"},         // unequal quotes
        {"'a'输出'b'", "'a'输出'b';"},  // between a literal's close and the next's open
        {"\"x\" 输出 \"y\"", "\"x\" echo \"y\";"},
        {"\"<a href='\" . 输出 . \"'>\"", "\"<a href='\" . echo . \"'>\";"},
        {"\"输出", "\"echo"},               // no closing quote: no literal
        {"\"\"输出\"\"", "\"\"输出\"\";"},  // empty literals keep their quotes beside the name
    });
}

TEST_F(TranslatorTest, LetterCaseAndChoiceAmongNames) {
    ExpectAll({
        {"ABC", "abc_fn;"},
        {"abc", "abc_fn;"},
        {"str", "str_len;"},  // the inserted English name is not searched again
        {"str str", "str_len str_len;"},
        {"输出行", "echo_line;"},
        {"甲_乙", "jia_乙;"},  // the first name in list order that fits wins
        {"丙_丁", "bingding;"},
        {"全角Ａ", "fw;"},
        // The search folds the full-width letter; the library lookup folds
        // ASCII only, finds nothing, and the name is removed.
        {"x 全角ａ y", "x  y;"},
        {"无名 x", " x;"},  // a command without English name is removed
    });
}

TEST(TranslatorLibraries, CommandOfADeletedLibraryDisappears) {
    TestCatalogue catalogue;
    catalogue.Load({{"core.zvl", "核心支持库", {{"输出", "echo"}}}, {"b.zvl", "扩展库", {{"删除", "gone"}}}});
    EXPECT_EQ(Php("删除 输出"), "gone echo;");
    catalogue.Remove("b.zvl");
    EXPECT_EQ(Php("删除 输出"), " echo;");
    // A library replaced after start-up shows in the next translation.
    catalogue.Write({"b.zvl", "扩展库", {{"删除", "erased"}}});
    EXPECT_EQ(Php("删除 输出"), "erased echo;");
}

// Answers kept between translations: several threads translating at once
// agree with the reference, and a library replaced in between shows at once.
TEST(TranslatorLibraries, KeptAnswersFollowTheLibrariesOnSeveralThreads) {
    TestCatalogue catalogue;
    catalogue.Load({{"core.zvl", "核心支持库", {{"输出", "echo"}, {"Abc", "abc_fn"}}},
                    {"b.zvl", "扩展库", {{"删除", "gone"}, {"复制", "copy"}}}});
    const std::string source = "删除 输出 ABC abc 复制 \"删除\"";
    const std::string expected = U(reference::TranslateToPhp(source, OutputEncoding::Gbk).php);
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int k = 0; k < 50; ++k) {
                if (U(TranslateToPhp(source, OutputEncoding::Gbk).php) != expected)
                    ++failures;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    catalogue.Write({"b.zvl", "扩展库", {{"删除", "erased"}, {"复制", "dup"}}});
    EXPECT_EQ(Php(source), "erased echo abc_fn abc_fn dup \"删除\";");
    catalogue.Remove("b.zvl");
    EXPECT_EQ(Php(source), " echo abc_fn abc_fn  \"删除\";");
}

TEST(TranslatorLibraries, NoLibrariesStillEndsStatements) {
    ResetCatalogue();
    EXPECT_EQ(Php("输出 \"x\"，1；"), "输出 \"x\",1;;");
    EXPECT_TRUE(TranslateToPhp("", OutputEncoding::Gbk).php.empty());
    EXPECT_TRUE(TranslateToPhp("", OutputEncoding::Gbk).sdkFolders.empty());
}

// --- statement ends ---

TEST_F(TranslatorTest, StatementEnds) {
    ExpectAll({
        {"a {", "a {"},
        {"}", "}"},
        {"a;", "a;"},
        {"<br>", "<br>"},
        {"$a = $b + _", "$a = $b + "},
        {"f()", "f();"},
        {"  f( )  ", "  f( );  "},
        {"如果 ($a)\r\n{\r\n输出 1\r\n}", "if ($a)\r\n{\r\necho 1;\r\n}"},
        {"a\r\n\r\nb", "a;\r\n\r\nb;"},
        {"a\r\n", "a;"},
        {"a\r\n\r\n", "a;\r\n"},
        {"\r\n\r\n", "\r\n\r\n"},
        {"a\nb", "a\nb;"},
        {"a；", "a;;"},
        {"<?php", "<?php"},
        {" < ?PhP ", " < ?PhP "},
        {"?>", "?>"},
        {"? >", "? >"},
        {"$x = 1 // 1", "$x = 1; // 1"},
        {"$a = 1 // c", "$a = 1; // c"},
        {"// c", "// c;"},
        {"/*", "/*"},
        {"*/", "*/"},
        {"/* a\r\nb\r\n*/", "/* a\r\nb;\r\n*/"},
        {"$a = 1; /* c */", "$a = 1; /* c */"},
        {"访问 http://a.cn/x", "访问 http://a.cn/x;"},
        {"中", "中;"},
        {"$a = 丂", "$a = 丂;"},  // a double-byte character whose trail byte is "@"
    });
}

// A line whose next non-blank line begins with "{" is the head of that
// block (Allman style) and gets no ";"; blank lines in between do not count,
// other lines do.
TEST_F(TranslatorTest, BraceOnTheNextLine) {
    ExpectAll({
        {"如果 ($x > 5)\r\n{\r\n}", "if ($x > 5)\r\n{\r\n}"},
        {"如果 ($x > 5)\r\n  \t{ 输出 1; }", "if ($x > 5)\r\n  \t{ echo 1; }"},
        {"否则\r\n\r\n   \r\n{\r\n}", "else\r\n\r\n   \r\n{\r\n}"},
        {"for ($i = 0; $i < 3; $i++) // 三次\r\n{", "for ($i = 0; $i < 3; $i++) // 三次\r\n{"},
        {"f() _\r\n{", "f() \r\n{"},  // "_" still goes
        // Lines of comments only are skipped like blank ones.
        {"如果 ($x)\r\n// 注释\r\n{", "if ($x)\r\n// 注释\r\n{"},
        {"如果 ($a)\r\n  // 一\r\n\r\n/* 二 */\r\n# 三\r\n{\r\n}",
         "if ($a)\r\n  // 一\r\n\r\n/* 二 */\r\n# 三\r\n{\r\n}"},
        {"否则\r\n/* 说明\r\n   还是说明 */\r\n{", "else\r\n/* 说明\r\n   还是说明 */\r\n{"},
        {"a\r\n/* x */ {", "a\r\n/* x */ {"},  // the line's code begins with "{"
        {"a\r\n// x\r\nb {", "a;\r\n// x;\r\nb {"},
        {"a\r\nb {", "a;\r\nb {"},       // "{" not at the start of the line
        {"a\r\n\"{\"", "a;\r\n\"{\";"},  // a quote first
        {"a\n{", "a\n{"},                // one line: ends in "{"
        {"a\r\n{\r\nb\r\n", "a\r\n{\r\nb;"},
        {"a\r\n", "a;"},
    });
}

// A statement written over several lines gets its ";" only where it ends:
// no line whose code ends inside an open "(" or "[", after a comma or a
// binary operator, or before a line that begins with "->", "?->", ".", "&&",
// "||", "?" or ":".
TEST_F(TranslatorTest, StatementOverSeveralLines) {
    ExpectAll({
        // Arrays, calls and declarations with one element per line.
        {"$map = [\r\n    'a' => 1,\r\n    'b' => [2, 3]\r\n]\r\n输出 1",
         "$map = [\r\n    'a' => 1,\r\n    'b' => [2, 3]\r\n];\r\necho 1;"},
        {"函数 f($a,\r\n    $b)\r\n{\r\n返回 $a\r\n}", "function f($a,\r\n    $b)\r\n{\r\nreturn $a;\r\n}"},
        {"f(\r\n    g(1)\r\n    , 2\r\n)", "f(\r\n    g(1)\r\n    , 2\r\n);"},
        {"$a = 数组（1，\r\n2）", "$a = 数组(1,\r\n2);"},  // full-width brackets and comma count
        // Conditions and expressions continued on the next line.
        {"如果 ($a &&\r\n    $b)\r\n{\r\n}", "if ($a &&\r\n    $b)\r\n{\r\n}"},
        {"如果 ($a\r\n    || $b) {\r\n}", "if ($a\r\n    || $b) {\r\n}"},
        {"$ok = $a\r\n    && $b", "$ok = $a\r\n    && $b;"},
        {"$ok = $a ||\r\n    $b", "$ok = $a ||\r\n    $b;"},
        {"$a = $b->\r\n    c()\r\n$d = ['k' =>\r\n    1]",
         "$a = $b->\r\n    c();\r\n$d = ['k' =>\r\n    1];"},
        {"$n = $a & \r\n$b | \r\n$c ^\r\n$d", "$n = $a & \r\n$b | \r\n$c ^\r\n$d;"},
        {"函数 f()\r\n    : string\r\n{\r\n}", "function f()\r\n    : string\r\n{\r\n}"},
        {"$s = \"a \" .\r\n    \"b\"", "$s = \"a \" .\r\n    \"b\";"},
        {"$s = \"a \"\r\n    . \"b\"", "$s = \"a \"\r\n    . \"b\";"},
        {"$q = $db\r\n    ->select()\r\n    ?->where(1)", "$q = $db\r\n    ->select()\r\n    ?->where(1);"},
        {"$x = $a\r\n    ? 1\r\n    : 2", "$x = $a\r\n    ? 1\r\n    : 2;"},
        {"$x = $a ??\r\n    2", "$x = $a ??\r\n    2;"},
        {"$n = $a +\r\n$b -\r\n$c *\r\n$d /\r\n$e %\r\n$f",
         "$n = $a +\r\n$b -\r\n$c *\r\n$d /\r\n$e %\r\n$f;"},
        {"$n =\r\n    1", "$n =\r\n    1;"},
        {"$n .=\r\n    'x'", "$n .=\r\n    'x';"},
        // Comment lines between the parts are skipped.
        {"$q = $db\r\n    // 全部\r\n    ->all()", "$q = $db\r\n    // 全部;\r\n    ->all();"},
        // Statements that do end.
        {"$i++\r\n$j--\r\n$k = 1", "$i++;\r\n$j--;\r\n$k = 1;"},
        {"输出 1\r\n?>", "echo 1;\r\n?>"},  // "?>" is no ternary part
        {"f(function ($x) {\r\n    返回 $x\r\n}, $y)", "f(function ($x) {\r\n    return $x;\r\n}, $y);"},
        {"$a = [\r\n    f(function () {\r\n        输出 1\r\n    }),\r\n]",
         "$a = [\r\n    f(function () {\r\n        echo 1;\r\n    }),\r\n];"},
        // Brackets inside literals and comments count for nothing.
        {"$s = \"(\"\r\n$t = '['\r\n$u = “（” // (\r\n# [\r\n/* (\r\n( */\r\n$v = 1",
         "$s = \"(\";\r\n$t = '[';\r\n$u = \"(\"; // (\r\n# [;\r\n/* (\r\n(; */\r\n$v = 1;"},
        {"$a = f(1, #[X]\r\n2)", "$a = f(1, #[X]\r\n2);"},  // "#[" opens a bracket, no comment
        // A closing bracket closes those left open inside it.
        {"如果 (f([1)\r\n{\r\n    输出 1\r\n}", "if (f([1)\r\n{\r\n    echo 1;\r\n}"},
        // The "_" continuation still works, also inside brackets.
        {"f(1, _\r\n2)", "f(1, \r\n2);"},
        {"$a = 1 _\r\n+ 2", "$a = 1 \r\n+ 2;"},
    });
}

// A quote that opens no literal on its line opens a PHP text that goes on in
// the next lines up to its closing quote, and a heredoc goes on up to its
// identifier: the lines that end inside them stay as they are (no ";" lands
// in the text), and an unclosed quote gets no ";" either.
TEST_F(TranslatorTest, TextsOverSeveralLines) {
    ExpectAll({
        {"$sql = \"SELECT a\r\n  FROM t // 不是注释\r\n  WHERE b = 1\"\r\n输出 $sql",
         "$sql = \"SELECT a\r\n  FROM t // 不是注释\r\n  WHERE b = 1\";\r\necho $sql;"},
        {"$s = 'it\\'s\r\n(still) _\r\n' . 'x'\r\n$t = 1",
         "$s = 'it\\'s\r\n(still) _\r\n' . 'x';\r\n$t = 1;"},
        {"$s = \"a\\\"\r\nb\"\r\n$t = 1",
         "$s = \"a\\\"\r\nb\";\r\n$t = 1;"},  // an escaped quote ends nothing
        {"$h = <<<EOT\r\n  第一行\r\n  (第二行\r\n  EOT;\r\n$t = 1",
         "$h = <<<EOT\r\n  第一行\r\n  (第二行\r\n  EOT;\r\n$t = 1;"},
        {"$h = <<< 'EOT'\r\nEOTX\r\nEOT . 'y'\r\n$t = 1", "$h = <<< 'EOT'\r\nEOTX\r\nEOT . 'y';\r\n$t = 1;"},
        {"f(<<<\"EOT\"\r\nx\r\nEOT, 2)\r\n$t = 1", "f(<<<\"EOT\"\r\nx\r\nEOT, 2);\r\n$t = 1;"},
        {"$a = 1 << 2\r\n$b = $a <<< 2", "$a = 1 << 2;\r\n$b = $a <<< 2;"},  // no heredoc
        // Text outside PHP ("?>", also in a line comment, to "<?php" or "<?=")
        // holds no such quote and no bracket.
        {"$a = 1\r\n?>\r\n<p>Don't (worry</p>\r\n<?php\r\n$b = 2\r\n输出 $a",
         "$a = 1;\r\n?>\r\n<p>Don't (worry</p>\r\n<?php\r\n$b = 2;\r\necho $a;"},
        {"<p>It's</p>\r\n<?PHP $a = 1\r\n$b = 2 // 结束 ?><p>[it's</p>\r\n<?= $a ?>\r\n<?php\r\n$c = 3",
         "<p>It's</p>\r\n<?PHP $a = 1;\r\n$b = 2; // 结束 ?><p>[it's</p>\r\n<?= $a ?>\r\n<?php\r\n$c = 3;"},
        {"$a = '?>'\r\n$b = 'it\r\ns'\r\n$c = 1", "$a = '?>';\r\n$b = 'it\r\ns';\r\n$c = 1;"},
        {"$a = 1 ?><?phpx 'it\r\n$b = 2", "$a = 1 ?><?phpx 'it;\r\n$b = 2;"},  // "<?phpx" opens no PHP
        {"?>\r\n<?php\r\n$a = 'it\r\ns'\r\n$b = 1", "?>\r\n<?php\r\n$a = 'it\r\ns';\r\n$b = 1;"},
        // Comments and literals of one line hold no such quote.
        {"// it's\r\n/* don't\r\n  don't */\r\n$a = \"it's\"\r\n$b = 1",
         "// it's;\r\n/* don't\r\n  don't; */\r\n$a = \"it's\";\r\n$b = 1;"},
    });
}

// Inside a quoted literal a backslash takes the next character with it, so
// an escaped quote ends nothing: no comment is seen in the literal, no ";"
// lands in it and no command name in it is replaced.
TEST_F(TranslatorTest, BackslashEscapesInLiterals) {
    ExpectAll({
        {"$s = \"<script src=\\\"//cdn.example/x.js\\\"></script>\"",
         "$s = \"<script src=\\\"//cdn.example/x.js\\\"></script>\";"},
        {"$s = \"a\\\" 输出 \\\"b\"", "$s = \"a\\\" 输出 \\\"b\";"},
        {"$t = 'It\\'s 输出 // x'", "$t = 'It\\'s 输出 // x';"},
        {"$u = \"C:\\\\\" // c", "$u = \"C:\\\\\"; // c"},  // an escaped backslash
        {"$v = '\\\\' . 输出", "$v = '\\\\' . echo;"},
        {"$w = '\\\"' . 输出 . \"'\"", "$w = '\\\"' . echo . \"'\";"},  // \" in single quotes
        {"$y = \"a\\\" . 输出", "$y = \"a\\\" . echo"},                 // no closing quote
        {"$z = \"a\\\r\n输出\"", "$z = \"a\\\r\necho\";"},  // a backslash does not take the line end
        {"输出 \\\"输出\"", "echo \\\"输出\";"},            // outside literals a backslash is plain
        // A double-byte character whose trail byte is 0x5C is no backslash.
        {"$a = \"乗\" . 输出 . \"x\"", "$a = \"乗\" . echo . \"x\";"},  // 乗 is 0x81 0x5C
    });
    // The same inside an SDK reference's argument.
    PhpTranslation r = Both("内部ZAV引入SDK(\"a\\\")b\") $x = 1");
    EXPECT_EQ(U(r.php), "include \"SDK/a\\)b/Init.php\";\r\n $x = 1;");
}

// Full-width punctuation becomes ASCII outside quoted literals only.
TEST_F(TranslatorTest, PunctuationInsideLiteralsStays) {
    ExpectAll({
        {"$s = \"他说“你好”\"", "$s = \"他说“你好”\";"},
        {"$s = '，；（）‘’'", "$s = '，；（）‘’';"},
        {"输出（\"，\"，'（'）；", "echo(\"，\",'（');;"},
        {"$s = “你好，世界”", "$s = \"你好,世界\";"},  // full-width quotes open no literal
        {"$s = \"a\\\"，\"", "$s = \"a\\\"，\";"},
        {"$s = \"未闭合，", "$s = \"未闭合,"},  // no ";" after a comma
        {"$s = \"未闭合，x", "$s = \"未闭合,x"},
        // A full-width quote opens a text as the double quote it becomes:
        // single quotes inside it open no literal.
        {"输出 “it's”，“don't”", "echo \"it's\",\"don't\";"},
        {"$s = ‘Tom's（书）’ . 'x，'", "$s = \"Tom's(书)\" . 'x，';"},
        {"$s = “a\\”'b，'”", "$s = \"a\\\"'b,'\";"},
        {"$s = “a\"'，'", "$s = \"a\"'，';"},
        {"$s = “it's", "$s = \"it's"},
    });
}

TEST_F(TranslatorTest, SdkReferences) {
    const Text db = SdkFolder("db");
    {
        PhpTranslation r = Both("内部ZAV引入SDK(\"db\")\r\nx");
        EXPECT_EQ(U(r.php), "include \"SDK/db/Init.php\";\r\n\nx;");
        EXPECT_EQ(r.sdkFolders, TextArray{db});
    }
    {
        PhpTranslation r = Both("内部ZAV引入SDK(\"db\")", OutputEncoding::Utf8);
        EXPECT_EQ(U(r.php), "include \"SDK/db/Init_utf8.php\";\r\n");
        EXPECT_EQ(r.sdkFolders, TextArray{db});
    }
    {
        PhpTranslation r = Both("内部zav引入sdk('db'，'a.php')");
        EXPECT_EQ(U(r.php), "include \"SDK/db/a.php\";\r\n");
        EXPECT_EQ(r.sdkFolders, TextArray{db});
    }
    {
        PhpTranslation r = Both("引入数据库");  // a reference from a command's English name
        EXPECT_EQ(U(r.php), "include \"SDK/db/Init.php\";\r\n");
    }
    {
        PhpTranslation r = Both("内部ZAV引入SDK x");
        EXPECT_EQ(U(r.php), "include \"SDK//Init.php\";\r\n");
        EXPECT_EQ(r.sdkFolders, TextArray{SdkFolder("")});
    }
    {
        PhpTranslation r = Both("内部ZAV引入SDK\nx");  // nothing after it on its line: no reference
        EXPECT_EQ(U(r.php), "内部ZAV引入SDK\nx;");
        EXPECT_TRUE(r.sdkFolders.empty());
    }
}

TEST_F(TranslatorTest, FullWidthPunctuation) {
    ExpectAll({
        {"f（1，2）；", "f(1,2);;"},
        {"‘a’", "\"a\";"},
        {"“a”", "\"a\";"},
    });
}

// --- the mended faults ---

TEST_F(TranslatorTest, CommentAfterVariableEndingInHtp) {
    ExpectAll({
        {"$total = $count // 合计", "$total = $count; // 合计"},
        {"$t = $depth // 深度", "$t = $depth; // 深度"},
        {"$a = $step//x", "$a = $step;//x"},
        {"$a = $H // x", "$a = $H; // x"},
        {"$u = \"a//b\"", "$u = \"a//b\";"},
        {"$u = 'a//b' // c", "$u = 'a//b'; // c"},
        {"$u = \"a//b\" . 'c//d'", "$u = \"a//b\" . 'c//d';"},
        {"打开 http://a.cn // 注释", "打开 http://a.cn; // 注释"},
        {"// 只有注释", "// 只有注释;"},
        {"  //a // b", "  //a; // b"},
        {"///x", "///x;"},
        {"//*****", "//*****;"},
        {"分支 1: // 注释", "分支 1:; // 注释"},
        // 丄 is 0x81 0x41: its trail byte "A" is no scheme letter before ":".
        {"$t = 丄:// c", "$t = 丄:;// c"},
        {"$t = 丄:// c(\r\n$u = 1", "$t = 丄:;// c(\r\n$u = 1;"},
        {"$t = A:// c", "$t = A:// c;"},
    });
}

TEST_F(TranslatorTest, CommentRepeatingEarlierText) {
    ExpectAll({
        {"$u = \"http://a.cn\"; //a.cn", "$u = \"http://a.cn\"; //a.cn"},
        {"$u = \"http://a.cn\" //a.cn", "$u = \"http://a.cn\"; //a.cn"},
        {"$x = $a // a", "$x = $a; // a"},
        {"$x = f(1) //(1)", "$x = f(1); //(1)"},
    });
}

// "/*" and "*/" inside quoted literals, or with blanks between their two
// characters, are no block-comment marks: the code before them keeps its ";"
// at the end.
TEST_F(TranslatorTest, BlockCommentMarksInsideLiterals) {
    ExpectAll({
        {"$g = 寻找(\"img/*.jpg\")", "$g = 寻找(\"img/*.jpg\");"},
        {"$f = glob(\"/tmp/*\")", "$f = glob(\"/tmp/*\");"},
        {"$s = '*/'", "$s = '*/';"},
        {"$s = \"/*\" /* c */", "$s = \"/*\"; /* c */"},
        {"$s = \"*/\" . '/*'", "$s = \"*/\" . '/*';"},
        {"$s = \"\\\"/*\"", "$s = \"\\\"/*\";"},
        {"$a = 6 / * 2", "$a = 6 / * 2;"},
        {"$a = 6 * / 2", "$a = 6 * / 2;"},
        {"$a = 1 /* c */", "$a = 1; /* c */"},
        {"$a = 1 */", "$a = 1; */"},
    });
}

// A text in full-width double quotes holds full-width single quotes as they
// are, and the reverse; it ends at its own closing quote.
TEST_F(TranslatorTest, NestedChineseQuotes) {
    ExpectAll({
        {"输出 “他说：‘今天天气好’。”，“\\n”", "echo \"他说：‘今天天气好’。\",\"\\n\";"},
        {"输出 ‘他说：“好”，走’", "echo \"他说：“好”,走\";"},
        {"$s = “‘// 不是注释’” // 注释", "$s = \"‘// 不是注释’\"; // 注释"},
        {"$s = “a‘b” . ‘c“d’", "$s = \"a‘b\" . \"c“d\";"},  // an unclosed inner quote stays too
        {"$s = “a\\”b”", "$s = \"a\\\"b\";"},               // an escaped own quote is still a quote
        {"$s = “a‘b\" . 1", "$s = \"a‘b\" . 1;"},           // an ASCII double quote ends it
        {"$s = ‘‘’’", "$s = \"\"\"\";"},                    // two texts, both empty
    });
}

// A full-width quote opens a text as the double quote it becomes, for the
// statement ends too: comment marks inside it mark nothing and the ";" goes
// after its closing quote.
TEST_F(TranslatorTest, CommentMarksInsideFullWidthQuotes) {
    ExpectAll({
        {"输出 “http://example.org/”\r\n输出 1", "echo \"http://example.org/\";\r\necho 1;"},
        {"输出 “//cdn.example/x.js”\r\n输出 1", "echo \"//cdn.example/x.js\";\r\necho 1;"},
        {"$s = “a//b” // c", "$s = \"a//b\"; // c"},
        {"$s = ‘it's //x’", "$s = \"it's //x\";"},
        {"$s = “a\\”//b”", "$s = \"a\\\"//b\";"},        // an escaped quote closes nothing
        {"$s = “a//b\" . 'c'", "$s = \"a//b\" . 'c';"},  // an ASCII double quote closes it
        {"$s = “/*” . “*/”", "$s = \"/*\" . \"*/\";"},
        {"如果 ($s == “{//}”)\r\n{\r\n}", "if ($s == \"{//}\")\r\n{\r\n}"},
        // Inside an ASCII literal a full-width quote opens nothing.
        {"$s = '“' // c“", "$s = '“'; // c\""},
        {"$s = “未闭合 // c", "$s = \"未闭合; // c"},  // an unclosed one opens nothing
        // 啊啊 is B0 A1 B0 A1: its middle bytes are no “.
        {"$s = 啊啊 // “c”", "$s = 啊啊; // \"c\""},
    });
}

TEST_F(TranslatorTest, CodeAfterSdkReferenceStays) {
    const Text db = SdkFolder("db");
    struct SdkCase {
        const char* source;
        const char* php;
        TextArray folders;
    };
    const std::vector<SdkCase> cases = {
        {"内部ZAV引入SDK(\"db\"); $x = 1;", "include \"SDK/db/Init.php\";\r\n $x = 1;", {db}},
        {"内部ZAV引入SDK(\"db\") // 数据库(主)", "include \"SDK/db/Init.php\";\r\n // 数据库(主)", {db}},
        {"内部ZAV引入SDK(\"db\")  ;  ", "include \"SDK/db/Init.php\";\r\n", {db}},
        {"内部ZAV引入SDK(\"a\"); 内部ZAV引入SDK(\"b\");",
         "include \"SDK/a/Init.php\";\r\n include \"SDK/b/Init.php\";\r\n",
         {SdkFolder("a"), SdkFolder("b")}},
        {"内部ZAV引入SDK(\"db\"，\"x.php\") 输出 1", "include \"SDK/db/x.php\";\r\n echo 1;", {db}},
    };
    for (const SdkCase& c : cases) {
        PhpTranslation r = Both(c.source);
        EXPECT_EQ(U(r.php), c.php) << c.source;
        EXPECT_EQ(r.sdkFolders, c.folders) << c.source;
    }
}

// A reference ends at the bracket that closes its own "(": brackets nested in
// it or inside its quoted arguments belong to the argument, as they do when
// the reference takes the rest of its line.
TEST_F(TranslatorTest, SdkReferenceEndsAtItsOwnBracket) {
    struct SdkCase {
        const char* source;
        const char* php;
        TextArray folders;
    };
    const std::vector<SdkCase> cases = {
        {"内部ZAV引入SDK(\"微信(新版)\")",
         "include \"SDK/微信(新版)/Init.php\";\r\n",
         {SdkFolder(G("微信(新版)"))}},
        {"内部ZAV引入SDK(\"微信(新版)\"); $x = 1;",
         "include \"SDK/微信(新版)/Init.php\";\r\n $x = 1;",
         {SdkFolder(G("微信(新版)"))}},
        {"内部ZAV引入SDK(\"db\"，\"v(2).php\") // 旧(1)",
         "include \"SDK/db/v(2).php\";\r\n // 旧(1)",
         {SdkFolder("db")}},
        {"内部ZAV引入SDK(\"a)b\") $x = 1", "include \"SDK/a)b/Init.php\";\r\n $x = 1;", {SdkFolder("a)b")}},
        {"内部ZAV引入SDK('a(b') $x = 1", "include \"SDK/a(b/Init.php\";\r\n $x = 1;", {SdkFolder("a(b")}},
        {"内部ZAV引入SDK \"(\" (\"db\") $x", "include \"SDK/ (db/Init.php\";\r\n $x;", {SdkFolder(" (db")}},
        // No closing bracket of its own: the reference takes the rest of the line.
        // (and the open bracket keeps the ";" away).
        {"内部ZAV引入SDK(\"db\" // (x)", "include \"SDK/db // (x/Init.php\";\r\n", {SdkFolder("db // (x")}},
    };
    for (const SdkCase& c : cases) {
        PhpTranslation r = Both(c.source);
        EXPECT_EQ(U(r.php), c.php) << c.source;
        EXPECT_EQ(r.sdkFolders, c.folders) << c.source;
    }
}

TEST_F(TranslatorTest, EachReferenceReplacedAtItsPlace) {
    const Text db = SdkFolder("db");
    {
        PhpTranslation r = Both("内部ZAV引入SDK(\"db\")\n内部ZAV引入SDK(\"db\") // 备用(旧)");
        EXPECT_EQ(U(r.php), "include \"SDK/db/Init.php\";\r\n\ninclude \"SDK/db/Init.php\";\r\n // 备用(旧)");
        EXPECT_EQ(r.sdkFolders, (TextArray{db, db}));
    }
    {
        PhpTranslation r = Both("内部ZAV引入SDK(\"db\")\r\n内部ZAV引入SDK(\"db\")");
        EXPECT_EQ(U(r.php), "include \"SDK/db/Init.php\";\r\n\ninclude \"SDK/db/Init.php\";\r\n");
        EXPECT_EQ(r.sdkFolders, (TextArray{db, db}));
    }
    {
        PhpTranslation r = Both("内部ZAV引入SDK(\"a\")\n内部ZAV引入SDK(\"b\")");
        EXPECT_EQ(U(r.php), "include \"SDK/a/Init.php\";\r\n\ninclude \"SDK/b/Init.php\";\r\n");
        EXPECT_EQ(r.sdkFolders, (TextArray{SdkFolder("a"), SdkFolder("b")}));
    }
}

TEST_F(TranslatorTest, PlaceholdersAreOpaque) {
    ExpectAll({
        {"$a = \"文本\"", "$a = \"文本\";"},
        {"$a = \"x\" . 内部替换替换", "$a = \"x\" . LOST;"},
        {"$b = \"[///内部替换替换/！！/2]\"; $a = \"x\";", "$b = \"[///内部替换替换/！！/2]\"; $a = \"x\";"},
        {"$b = '[///内部替换替换/！！/1]'", "$b = '[///内部替换替换/！！/1]';"},
    });
}

TEST_F(TranslatorTest, LinesBuiltOnceAfterLoneCr) {
    ExpectAll({
        {"a\r_\n\r\nc", "a\r\n\r\nc;"},
        {"a\r_\n\r\nb\r\nc", "a\r\n\r\nb;\r\nc;"},
        {"x\r\n a\r_\n\r\nc", "x;\r\n a\r\n\r\nc;"},
    });
}

// --- bad input ---

// Huge lines of repeated marks, stray lead bytes and unbalanced quotes end
// with a result (each pass stays linear in the line's length). The reference
// is too slow for a megabyte, so it translates the same sources at 2 and 4
// KiB, which the translator must match exactly; the megabyte's translation
// must then begin and end as those do (where the statement ends go) and be
// as long as they give for its size (their length per source byte).
TEST_F(TranslatorTest, HugeLinesAndStrayBytes) {
    auto repeat = [](std::string_view piece, size_t bytes) {
        std::string out;
        while (out.size() < bytes) out += piece;
        return out;
    };
    const std::vector<std::function<std::string(size_t)>> gbkSources = {
        [&](size_t n) { return repeat("a://", n); },
        [&](size_t n) { return repeat("a:/", n); },
        [&](size_t n) { return repeat(G("内部ZAV引入SDK()"), n); },
        [&](size_t n) { return repeat(G("内部ZAV引入SDK(\"db\"); "), n); },
        [&](size_t n) { return G("内部ZAV引入SDK(") + repeat(",", n); },
        [&](size_t n) { return repeat("\"'", n) + "\r\n" + repeat("'\"", n); },
        [&](size_t n) { return repeat("\x81\"\x81'\xFE", n); },
        [&](size_t n) { return repeat(G("输出 \"a\" ") + "\x80" + G("，") + "\r", n); },
        [&](size_t n) { return repeat("/*", n) + repeat("*/", n); },
    };
    const size_t kBig = 1 << 20;
    const size_t kEnds = 256;  // bytes compared at each end, at most
    for (size_t k = 0; k < gbkSources.size(); ++k) {
        SCOPED_TRACE("source " + std::to_string(k));
        const std::string small = gbkSources[k](2048);
        const std::string larger = gbkSources[k](4096);
        const std::string big = gbkSources[k](kBig);
        const PhpTranslation a =
            reference::TranslateGbk(small, OutputEncoding::Gbk, reference::KeywordSearch::Compiled);
        const PhpTranslation b =
            reference::TranslateGbk(larger, OutputEncoding::Gbk, reference::KeywordSearch::Compiled);
        ASSERT_EQ(translator::TranslateGbk(small, OutputEncoding::Gbk).php, a.php);
        ASSERT_EQ(translator::TranslateGbk(larger, OutputEncoding::Gbk).php, b.php);
        const size_t ends = std::min(kEnds, a.php.size() / 2);

        const PhpTranslation r = translator::TranslateGbk(big, OutputEncoding::Gbk);
        EXPECT_FALSE(r.php.empty());
        ASSERT_GE(r.php.size(), 2 * ends);
        EXPECT_EQ(r.php.substr(0, ends), a.php.substr(0, ends));
        EXPECT_EQ(r.php.substr(r.php.size() - ends), a.php.substr(a.php.size() - ends));
        // Length and number of ";" grow at the rate of the small ones:
        // r - a = (b - a) * (|big| - |small|) / (|larger| - |small|).
        auto sameRate = [&](size_t inA, size_t inB, size_t inR) {
            return (inR - inA) * (larger.size() - small.size()) == (inB - inA) * (big.size() - small.size());
        };
        auto semicolons = [](const Text& php) {
            return static_cast<size_t>(std::count(php.begin(), php.end(), ';'));
        };
        EXPECT_TRUE(sameRate(a.php.size(), b.php.size(), r.php.size())) << r.php.size();
        EXPECT_TRUE(sameRate(semicolons(a.php), semicolons(b.php), semicolons(r.php))) << semicolons(r.php);
    }
}

// --- SetLine ---

TEST(SetLine, ReplacesOnePiece) {
    EXPECT_EQ(SetLine("a\r\nb\r\nc", 2, "X"), "a\r\nX\r\nc");
    EXPECT_EQ(SetLine("a\r\nb\r\n", 1, "X"), "X\r\nb");
    EXPECT_EQ(SetLine("a\r\nb", 0, "X"), "a\r\nb");
    EXPECT_EQ(SetLine("a\r\nb", 3, "X"), "a\r\nb");
    EXPECT_EQ(SetLine("", 1, "X"), "");
}

// --- the name matcher alone ---

TEST(NameMatcher, EmptyCatalogueNeverMatches) {
    NameMatcher matcher(TextArray{"", ""});
    NameMatcher::Match m;
    EXPECT_TRUE(matcher.Empty());
    EXPECT_FALSE(matcher.Find(" a ", 0, true, m));
}

TEST(NameMatcher, FoldsLettersAsTheEngine) {
    NameMatcher matcher(TextArray{G("ａｂ"), G("Ωx")});
    NameMatcher::Match m;
    ASSERT_TRUE(matcher.Find(G("(ＡＢ)"), 0, true, m));
    EXPECT_EQ(m.begin, 1u);
    EXPECT_EQ(m.end, 5u);
    const Text greek = G(" ωX ");
    ASSERT_TRUE(matcher.Find(greek, 0, true, m));
    EXPECT_EQ(m.begin, 1u);
}

TEST(NameMatcher, CloseMayOpenTheNextMatch) {
    NameMatcher matcher(TextArray{"ab"});
    NameMatcher::Match m;
    const std::string_view text = "ab,ab";
    ASSERT_TRUE(matcher.Find(text, 0, true, m));
    EXPECT_EQ(m.end, 2u);
    ASSERT_TRUE(matcher.Find(text, m.end, false, m));
    EXPECT_EQ(m.begin, 3u);
}

}  // namespace

namespace {

// Only A-Z, a-z, 0-9 and U+4E00..U+9FA5 are not boundary characters, for
// every character GBK can hold.
TEST(NameMatcher, BoundaryCharactersByCodePoint) {
    const std::uint32_t* info = gbkchar::InfoTable();
    int checked = 0;
    for (unsigned code = 0; code < 0x10000; ++code) {
        const bool twoBytes = code >= 0x8140;
        if (!twoBytes && code > 0x80)
            continue;
        if (twoBytes &&
            ((code & 0xFF) < 0x40 || (code & 0xFF) == 0x7F || (code & 0xFF) == 0xFF || (code >> 8) == 0xFF)) {
            continue;
        }
        std::string bytes =
            twoBytes ? std::string{char(code >> 8), char(code & 0xFF)} : std::string(1, char(code));
        const std::u16string u = GbkToU16(bytes);
        ASSERT_EQ(u.size(), 1u);
        const char16_t c = u[0];
        const bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          (c >= 0x4E00 && c <= 0x9FA5);
        EXPECT_EQ(gbkchar::IsBoundary(info[code]), !word) << std::hex << code;
        ++checked;
    }
    EXPECT_GT(checked, 20000);
}

}  // namespace
