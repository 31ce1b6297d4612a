// The library packer: a source table in, the packed library file out; a
// malformed table is refused with its line number and nothing is written.
#include "GbkLiteral.h"
#include "LibraryKeys.h"
#include "PackedLibrary.h"
#include "RtCrypt.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

struct PackRun {
    int status = -1;
    std::string output;  // standard error
};

class Zavpack : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("zavpack_test_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        ASSERT_TRUE(fs::exists(Program())) << "build the zavpack target first: " << Program();
    }
    void TearDown() override { fs::remove_all(dir_); }

    static std::string Program() { return std::string(ZAV_BIN_DIR) + "/zavpack"; }

    PackRun Pack(const std::string& table, const std::string& output) {
        const std::string command = "'" + Program() + "' '" + table + "' '" + output + "' 2>&1";
        PackRun run;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) {
            return run;
        }
        char buffer[512];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            run.output.append(buffer, n);
        }
        const int raw = pclose(pipe);
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return run;
    }

    std::string Write(const std::string& name, const std::string& content) {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    static Bytes Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    fs::path dir_;
};

TEST_F(Zavpack, PacksTheSampleTable) {
    const std::string out = (dir_ / "sample.zvl").string();
    const PackRun run = Pack(std::string(ZAV_TEST_DATA) + "/sample.zvt", out);
    ASSERT_EQ(run.status, 0) << run.output;

    const CommandList commands = {
        {GBK("取文本长度"), GBK("取文本长度(文本 为 文本型) 为 整数型"), "strlen",
         GBK("调用格式： 取文本长度(文本 为 文本型) 为 整数型\r\n\r\n英文名称： "
             "strlen\r\n\r\n解释：\r\n返回文本的字节数。"),
         GBK("文本操作")},
        {GBK("取绝对值"), GBK("取绝对值(数值 为 双精度小数型) 为 双精度小数型"), "abs",
         GBK("调用格式： 取绝对值(数值 为 双精度小数型) 为 双精度小数型\r\n\r\n英文名称： "
             "abs\r\n\r\n解释：\r\n返回数值的绝对值。"),
         GBK("数值运算")},
    };
    const Bytes expected = LayOutLibrary(GBK("示例支持库"), GBK("示例支持库 1.0\r\n仅供测试。"),
                                         {GBK("文本操作"), GBK("数值运算")}, commands);
    EXPECT_EQ(RtCryptDecrypt(Read(out), LibraryKey()), expected);
}

TEST_F(Zavpack, FieldSyntax) {
    // BOM, CR LF line ends, blanks kept after the first, an empty multi-line
    // line, a value that starts with a line break, text that needs escaping.
    const std::string table =
        "\xEF\xBB\xBF# comment\r\nlibrary: L\r\ndescription:\r\n|\r\n|  two blanks\r\n\r\ncategory: C\r\n"
        "command: a&b\r\nenglish:   e \r\ncategory: C\r\ncomment:\r\n\r\ncommand: x\r\ncategory: "
        "C\r\ncomment:\r\n|<t>\r\n";
    const std::string out = (dir_ / "o.zvl").string();
    const PackRun run = Pack(Write("t.zvt", table), out);
    ASSERT_EQ(run.status, 0) << run.output;
    const Bytes expected = LayOutLibrary("L", "\r\n two blanks", {"C"},
                                         {{"a&b", "", "  e ", "", "C"}, {"x", "", "", "<t>", "C"}});
    EXPECT_EQ(RtCryptDecrypt(Read(out), LibraryKey()), expected);
}

TEST_F(Zavpack, RefusesMalformedTablesNamingTheLine) {
    const std::string head = "library: L\ncategory: C\n";
    const struct {
        const char* what;
        std::string table;
        int line;
    } cases[] = {
        {"no library", "category: C\n", 1},
        {"stray text", head + "just words\n", 3},
        {"unknown key", head + "colour: red\n", 3},
        {"upper-case key", head + "Library: L\n", 3},
        {"continuation without field", head + "| text\n", 3},
        {"continuation after inline value", "library: L\ndescription: d\n| more\n", 3},
        {"continuation after a blank line", "library: L\ndescription:\n\n| more\n", 4},
        {"library twice", head + "library: M\n", 3},
        {"description twice", "library: L\ndescription: a\ndescription: b\n", 3},
        {"empty library name", "library:\n", 1},
        {"library name with slash", "library: a/b\n", 1},
        {"library name with @", "library: @1\n", 1},
        {"multi-line library name", "library:\n| a\n| b\n", 1},
        {"category twice", head + "category: C\n", 3},
        {"empty category", head + "category:\n", 3},
        {"category with @", head + "category: @2\n", 3},
        {"command field before commands", head + "english: e\n", 3},
        {"header field after commands", head + "command: a\ncategory: C\nlibrary: M\n", 5},
        {"field twice", head + "command: a\ncategory: C\nenglish: e\nenglish: f\n", 6},
        {"command without category", head + "command: a\nenglish: e\ncommand: b\ncategory: C\n", 3},
        {"undeclared category", head + "command: a\nenglish: e\ncategory: D\n", 5},
        {"duplicate command", head + "command: a\ncategory: C\ncommand: a\ncategory: C\n", 5},
        {"empty command name", head + "command:\ncategory: C\n", 3},
        {"command name with slash", head + "command: a/b\ncategory: C\n", 3},
        {"multi-line english", head + "command: a\ncategory: C\nenglish:\n| x\n| y\n", 5},
        {"no GBK form", head + "command: a\ncategory: C\ncomment: \xF0\x9F\x98\x80\n", 5},
        {"invalid UTF-8", head + "command: a\ncategory: C\ncomment: \xC3\n", 5},
        {"zero byte", head + std::string("command: a\0\n", 12), 3},
        {"carriage return inside a line", head + "command: a\rb\n", 3},
    };
    const std::string out = (dir_ / "out.zvl").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string table = Write("bad.zvt", c.table);
        const PackRun run = Pack(table, out);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find(table + ":" + std::to_string(c.line) + ": "), std::string::npos)
            << run.output;
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST_F(Zavpack, RefusalLeavesAnExistingOutputAlone) {
    const std::string out = Write("keep.zvl", "old bytes");
    const PackRun run = Pack(Write("bad.zvt", "library: L\nnonsense\n"), out);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Read(out), (Bytes{'o', 'l', 'd', ' ', 'b', 'y', 't', 'e', 's'}));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 2);
}

TEST_F(Zavpack, MissingTableOrUnwritableOutput) {
    EXPECT_EQ(Pack((dir_ / "none.zvt").string(), (dir_ / "o.zvl").string()).status, 1);
    EXPECT_FALSE(fs::exists(dir_ / "o.zvl"));
    const std::string table = Write("t.zvt", "library: L\n");
    EXPECT_EQ(Pack(table, (dir_ / "no" / "such" / "o.zvl").string()).status, 1);
}

}  // namespace
