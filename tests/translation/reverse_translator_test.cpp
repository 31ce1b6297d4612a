// The reverse translator: its name rules, the time-zone rule, opaque
// placeholders, and the two PHP-file commands through a fake host.
#include "ReverseTranslator.h"

#include "fake_build_host.h"
#include "translator_catalogue.h"

#include "Encoding.h"
#include "GbkLiteral.h"
#include "RtFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

using build_test::FakeHost;
using translator_test::G;
using translator_test::Library;
using translator_test::TestCatalogue;

namespace {

class ReverseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        catalogue_.Load({{"core.zvl",
                          "核心库",
                          {{"长度", "strlen"},
                           {"计数", "count"},
                           {"求-len", "len"},
                           {"甲", "jia"},
                           {"乙", "jia"},
                           {"一", "1"},
                           {"斜", "/"},
                           {"空", ""},
                           {"数组", "array"},
                           {"数组求和", "array_sum"}}}});
    }
    TestCatalogue catalogue_;
};

struct Case {
    const char* input;     // UTF-8
    const char* expected;  // UTF-8
};

TEST_F(ReverseTest, NameRules) {
    const Case cases[] = {
        {"", ""},
        {"strlen", "长度"},
        {"$n = strlen($s);", "$n = 长度($s);"},
        {"$strlen = 1;", "$长度 = 一;"},
        // First met touching "_" or between equal quotes: English everywhere.
        {"my_count(); count();", "my_count(); count();"},
        {"echo 'count'; count();", "echo 'count'; count();"},
        {"echo \"count\"; count();", "echo \"count\"; count();"},
        {"$_count = count();", "$_count = count();"},
        // Protection covers the text from its place on.
        {"count(); 'count'; count();", "计数(); 'count'; count();"},
        {"'count\" count", "'计数\" 计数"},
        // Not a whole word; an earlier such occurrence draws nothing away.
        {"xcount count1 中count countx count", "xcount count1 中count countx 计数"},
        {"date_default_timezone_set('Asia/Shanghai'); xdate_default_timezone_sety "
         "\"date_default_timezone_set\"",
         "设置时区('Asia/Shanghai'); x设置时区y \"date_default_timezone_set\""},  // a literal stays
        // The inserted name is not searched again.
        {"len(x)", "求-len(x)"},
        // Another letter case than in the catalogue: kept as written.
        {"COUNT(x); Count(y); STRLEN($a)", "COUNT(x); Count(y); STRLEN($a)"},
        // The first command of an English name gives the Chinese name.
        {"jia()", "甲()"},
        {"count,count", "计数,计数"},
        // The longest name that fits wins; a shorter one touching "_" is protected.
        {"array_sum(array(1)); my_array(); array()", "数组求和(数组(一)); my_array(); array()"},
        {"1/2 1 / 2 //", "一/2 一 斜 2 斜/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReverseTranslate(G(c.input)), G(c.expected)) << c.input;
    }
}

// The contents of quoted literals come back byte for byte, by the literal
// rule of the translator to PHP: a quote, the characters up to the next
// quote of its kind on its line, a backslash taking the next one with it.
TEST_F(ReverseTest, LiteralContentsStay) {
    const Case cases[] = {
        {"echo '/dev/strlen and count or 1';", "echo '/dev/strlen and count or 1';"},
        {"$p = \"a/array/1.php\"; array(1)", "$p = \"a/array/1.php\"; 数组(一)"},
        {"$a = \"x\\\" strlen\"; strlen($a);", "$a = \"x\\\" strlen\"; 长度($a);"},
        {"$a = 'it\\'s count'; count($a)", "$a = 'it\\'s count'; 计数($a)"},
        {"$b = \"C:\\\\\"; count($b)", "$b = \"C:\\\\\"; 计数($b)"},  // an escaped backslash
        {"$c = \"it's count\" . 'say \"count\"'", "$c = \"it's count\" . 'say \"count\"'"},
        {"ini_get('date.timezone') . \"date_default_timezone_set x\"",
         "ini_get('date.timezone') . \"date_default_timezone_set x\""},
        // No closing quote on its line: no literal.
        {"$d = \"count\r\ncount\"", "$d = \"计数\r\n计数\""},
        {"$e = 'strlen", "$e = '长度"},
        // A name that is a literal's whole content still keeps its later
        // occurrences in English; one inside a longer literal does not.
        {"strlen('count'); count(); 'a count'; strlen()", "长度('count'); count(); 'a count'; 长度()"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReverseTranslate(G(c.input)), G(c.expected)) << c.input;
    }
}

TEST_F(ReverseTest, PlaceholdersAreOpaque) {
    // The names "1" and "/" are never found inside what stands for a
    // protected name, and the protected names come back.
    EXPECT_EQ(ReverseTranslate(G("'count' 1 / count my_strlen strlen")),
              G("'count' 一 斜 count my_strlen strlen"));
}

TEST(ReverseTranslator, AProtectedNameChangesNoOtherName) {
    // Kept in English, count neither splits account (which would make ac a
    // word of its own) nor hides the longer name count_all.
    TestCatalogue catalogue;
    catalogue.Load({{"core.zvl", "核心库", {{"计数", "count"}, {"阿", "ac"}, {"全计数", "count_all"}}}});
    EXPECT_EQ(ReverseTranslate(G("my_count(); account; count_all(); ac; count")),
              G("my_count(); account; 全计数(); 阿; count"));
}

TEST(ReverseTranslator, TextThatLooksLikeAPlaceholderComesBackUnchanged) {
    TestCatalogue catalogue;
    catalogue.Load({{"core.zvl", "核心库", {{"计数", "count"}, {"长度", "strlen"}}}});
    const Text text = G("'count' [///内部替换替换/！！/1] [///内部替换替换/！！/2] strlen");
    EXPECT_EQ(ReverseTranslate(text), G("'count' [///内部替换替换/！！/1] [///内部替换替换/！！/2] 长度"));
}

TEST(ReverseTranslator, WithoutEnglishNamesOnlyTheTimeZoneRuleApplies) {
    TestCatalogue catalogue;
    catalogue.Reload();
    EXPECT_EQ(ReverseTranslate("date_default_timezone_set(strlen)"), G("设置时区(strlen)"));
}

// --- the PHP-file commands ---

class OpenPhpFileTest : public ReverseTest {
  protected:
    void SetUp() override {
        ReverseTest::SetUp();
        folder_ = catalogue_.Folder() + "php/";
        ASSERT_TRUE(RtCreateFolder(folder_));
    }
    Text Write(const std::string& name, std::string_view bytes) {
        const Text path = folder_ + name;
        EXPECT_TRUE(RtWriteFile(path, bytes));
        return path;
    }
    void Answer(const Text& path) { host_.dialogAnswers.emplace_back(true, path); }

    Text folder_;
    FakeHost host_;
};

TEST_F(OpenPhpFileTest, GbkFileIsCutAtItsZeroByte) {
    const Text file = G("$n = strlen($s);");
    Answer(Write("a.php", file + std::string("\0count", 6)));
    OpenPhpFileGbk(host_);
    EXPECT_EQ(host_.savePrompts, 1);
    ASSERT_EQ(host_.dialogs.size(), 1u);
    const FileDialogRequest& request = host_.dialogs[0].request;
    EXPECT_EQ(request.kind, 0);
    EXPECT_EQ(request.title, G("请选择PHP工程打开"));
    EXPECT_EQ(request.filter, G("php文件（*.php）|*.php"));
    EXPECT_EQ(request.defaultExtension, std::optional<Text>("php"));
    ASSERT_EQ(host_.editorTexts.size(), 1u);
    EXPECT_EQ(host_.editorTexts[0], G("$n = 长度($s);"));
    EXPECT_TRUE(host_.boxes.empty());
}

TEST_F(OpenPhpFileTest, Utf8FileIsConvertedBeforeTheNamesAreExchanged) {
    Answer(Write("u.php", "echo strlen(\"中文\"); # 注释"));
    OpenPhpFileUtf8(host_);
    ASSERT_EQ(host_.editorTexts.size(), 1u);
    EXPECT_EQ(host_.editorTexts[0], G("echo 长度(\"中文\"); # 注释"));
    // Read as GBK, the same bytes are not converted.
    Answer(folder_ + "u.php");
    OpenPhpFileGbk(host_);
    ASSERT_EQ(host_.editorTexts.size(), 2u);
    EXPECT_NE(host_.editorTexts[1], host_.editorTexts[0]);
}

TEST_F(OpenPhpFileTest, AUtf8FileLosesItsByteOrderMark) {
    Answer(Write("bom.php", "\xEF\xBB\xBF<?php echo strlen(\"中\"); ?>"));
    OpenPhpFileUtf8(host_);
    // Only at the start, and only in a UTF-8 file.
    Answer(Write("bom2.php", "\xEF\xBB\xBF\xEF\xBB\xBFstrlen"));
    OpenPhpFileUtf8(host_);
    Answer(Write("bom3.php", "\xEF\xBB\xBFstrlen"));
    OpenPhpFileGbk(host_);
    EXPECT_EQ(host_.editorTexts,
              (std::vector<Text>{G("<?php echo 长度(\"中\"); ?>"), G("?长度"), "\xEF\xBB\xBFstrlen"}));
}

TEST_F(OpenPhpFileTest, LinesEndInCrLfInTheEditor) {
    const std::string lines = "<?php\necho strlen('ab')\r$a = 1\r\n?>\n";
    const Text expected = G("<?php\r\necho 长度('ab')\r\n$a = 一\r\n?>\r\n");
    Answer(Write("g.php", lines));
    OpenPhpFileGbk(host_);
    Answer(folder_ + "g.php");
    OpenPhpFileUtf8(host_);
    EXPECT_EQ(host_.editorTexts, (std::vector<Text>{expected, expected}));
}

TEST_F(OpenPhpFileTest, CancelledOrEmptyChoiceLeavesTheEditor) {
    OpenPhpFileGbk(host_);  // cancelled
    host_.dialogAnswers.emplace_back(true, "");
    OpenPhpFileUtf8(host_);
    EXPECT_EQ(host_.savePrompts, 2);
    EXPECT_EQ(host_.dialogs.size(), 2u);
    EXPECT_TRUE(host_.editorTexts.empty());
    EXPECT_TRUE(host_.boxes.empty());
}

TEST_F(OpenPhpFileTest, AFailedSaveStopsTheCommand) {
    // The user asked to save and the save did not happen: the text stays.
    host_.saveDone = false;
    Answer(Write("a.php", "strlen"));
    OpenPhpFileGbk(host_);
    EXPECT_EQ(host_.savePrompts, 1);
    EXPECT_TRUE(host_.dialogs.empty());
    EXPECT_TRUE(host_.editorTexts.empty());
}

TEST_F(OpenPhpFileTest, AnEmptyFileGivesAnEmptyText) {
    Answer(Write("empty.php", ""));
    OpenPhpFileUtf8(host_);
    ASSERT_EQ(host_.editorTexts.size(), 1u);
    EXPECT_EQ(host_.editorTexts[0], "");
    EXPECT_TRUE(host_.boxes.empty());
}

TEST_F(OpenPhpFileTest, AnUnreadableFileIsNamedAndTheEditorKept) {
    const Text missing = folder_ + G("缺少.php");
    const Text unreadable = Write("locked.php", "strlen");
    chmod(RtGbkToUtf8Text(unreadable).c_str(), 0);
    std::vector<Text> paths = {missing, folder_};
    if (geteuid() != 0)
        paths.push_back(unreadable);  // root reads it all the same
    for (const Text& path : paths) {
        FakeHost host;
        host.dialogAnswers.emplace_back(true, path);
        OpenPhpFileGbk(host);
        EXPECT_TRUE(host.editorTexts.empty()) << path;
        ASSERT_EQ(host.boxes.size(), 1u) << path;
        EXPECT_EQ(host.boxes[0].text, G("无法读取PHP文件：") + path);
        EXPECT_EQ(host.boxes[0].flags, 48);
        EXPECT_EQ(host.boxes[0].title, G("打开PHP文件"));
    }
}

}  // namespace
