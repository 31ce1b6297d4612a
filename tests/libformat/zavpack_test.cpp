// The library packer: a source table in, the packed library file out; a
// malformed table is refused with its line number and nothing is written.
#include "GbkLiteral.h"
#include "LibraryKeys.h"
#include "PackedLibrary.h"
#include "RtCodeSet.h"
#include "RtCrypt.h"
#include "RtXml.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

// Runs the zavpack program as a separate process and judges it by its exit status, its messages
// and the file it leaves. The fixture gives each test a folder of its own, with helpers to write a
// table, run the packer on it and read the output back. Accepted tables are checked by decrypting
// the output and comparing it with LayOutLibrary's bytes, or by loading it and asking for the
// names. Refused ones must give status 1 and a message that names the place, and must leave no new
// output file behind.
struct PackRun {
    // -1 means that the program could not be started or was ended by a signal. The tests expect 0
    // or 1, so neither can pass for a normal refusal.
    int status = -1;
    std::string output;  // standard error
};

class Zavpack : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process number and the test's name keep test programs running side by side out of
        // each other's folders.
        dir_ = fs::temp_directory_path() / ("zavpack_test_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        // A fatal failure in SetUp skips the test body, so a missing program gives this one
        // message instead of many confusing ones. TearDown still runs.
        ASSERT_TRUE(fs::exists(Program())) << "build the zavpack target first: " << Program();
    }
    void TearDown() override { fs::remove_all(dir_); }

    static std::string Program() { return std::string(ZAV_BIN_DIR) + "/zavpack"; }

    PackRun Pack(const std::string& table, const std::string& output) {
        // The single quotes let paths contain blanks; a path must not contain a single quote
        // itself. popen hands over standard output only, so "2>&1" is needed to catch the error
        // messages.
        const std::string command = "'" + Program() + "' '" + table + "' '" + output + "' 2>&1";
        PackRun run;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) {
            return run;
        }
        char buffer[512];
        size_t n;
        // Reads until the program closes its end. Closing the pipe earlier could stop a program
        // that is still writing.
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            run.output.append(buffer, n);
        }
        const int raw = pclose(pipe);
        // pclose returns a wait status, not the exit code, which has to be taken out of it and
        // exists only after a normal exit.
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return run;
    }

    std::string Write(const std::string& name, const std::string& content) {
        const std::string path = (dir_ / name).string();
        // The unnamed stream is closed at the end of this statement, so the packer sees the whole
        // content. Binary mode keeps CR, LF and zero bytes exactly as given.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    // A file that cannot be opened reads as empty, which also decrypts to nothing, so a missing
    // output fails the comparison with a real document.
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
    // Built by the same layout function that the library offers, so what this test adds is the
    // reading of the table and the conversion of its text to GBK.
    const Bytes expected = LayOutLibrary(GBK("示例支持库"), GBK("示例支持库 1.0\r\n仅供测试。"),
                                         {GBK("文本操作"), GBK("数值运算")}, commands);
    EXPECT_EQ(RtCryptDecrypt(Read(out), LibraryKey()), expected);
}

TEST_F(Zavpack, FieldSyntax) {
    // BOM, CR LF line ends, blanks kept after the first, an empty multi-line
    // line, a value that starts with a line break, text that needs escaping.
    const std::string table =
        "\xEF\xBB\xBF# comment\r\nlibrary: L\r\ndescription:\r\n|\r\n|  two blanks\r\n\r\ncategory: C\r\n"
        "command: a\r\nenglish:   e&' \r\ncategory: C\r\ncomment:\r\n\r\ncommand: x\r\ncategory: "
        "C\r\ncomment:\r\n|<t>\r\n";
    const std::string out = (dir_ / "o.zvl").string();
    const PackRun run = Pack(Write("t.zvt", table), out);
    ASSERT_EQ(run.status, 0) << run.output;
    // Just one blank after the colon or bar is dropped. "english:   e&' " has three, so two
    // remain, and the blank at the end stays. The description's lines are an empty one and " two
    // blanks", joined by CR LF, which gives "\r\n two blanks". Command x has no english line and
    // gets an empty name there.
    const Bytes expected = LayOutLibrary("L", "\r\n two blanks", {"C"},
                                         {{"a", "", "  e&' ", "", "C"}, {"x", "", "", "<t>", "C"}});
    EXPECT_EQ(RtCryptDecrypt(Read(out), LibraryKey()), expected);
}

TEST_F(Zavpack, RefusesMalformedTablesNamingTheLine) {
    const std::string head = "library: L\ncategory: C\n";
    const struct {
        const char* what;
        // A std::string because one row contains a zero byte, where a C string would end. That row
        // passes its length, 12: ten characters, the zero byte and the line feed.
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
    // All cases share this path. None may create it, so finding it absent after a run says
    // something about that run.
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

// Names are written as they stand, so a name that XML does not allow spoils
// the whole document. Each such name is refused where it stands (library,
// header category, command, a command's category); every other name packs
// into a file whose document gives the names back.
TEST_F(Zavpack, NamesTheDocumentCannotHoldAreRefusedAndTheRestLoad) {
    // Blanks at either end count as part of the name, which is why "a " and "\ta" are refused
    // instead of trimmed. A digit, hyphen or dot is wrong only in first place: "F1" and "_a-1.b"
    // are accepted below.
    const char* refused[] = {"a b", "a\tb", "a ",  "\ta", "a&b",  "a<b",   "a>b",  "a\"b",
                             "a'b", "1a",   "-x",  ".x",  "a=b",  "a,b",   "a;b",  "a(b)",
                             "a!",  "a#b",  "a%b", "a*b", "a\\b", "a\x01", "a\x7F"};
    const std::string out = (dir_ / "out.zvl").string();
    for (const char* name : refused) {
        const std::string n = name;
        // Each table is valid up to the line with the name, so the first complaint has to come
        // from that line.
        const struct {
            std::string table;
            int line;
        } places[] = {
            {"library: " + n + "\ncategory: C\n", 1},
            {"library: L\ncategory: " + n + "\n", 2},
            {"library: L\ncategory: C\ncommand: " + n + "\ncategory: C\n", 3},
            {"library: L\ncategory: C\ncommand: x\ncategory: " + n + "\n", 4},
        };
        for (const auto& place : places) {
            SCOPED_TRACE(place.table);
            const std::string table = Write("bad.zvt", place.table);
            const PackRun run = Pack(table, out);
            EXPECT_EQ(run.status, 1);
            // The wanted text ends in an opening quote: the message must go on with something
            // quoted straight after the line number.
            EXPECT_NE(run.output.find(table + ":" + std::to_string(place.line) + ": '"), std::string::npos)
                << run.output;
            EXPECT_FALSE(fs::exists(out));
        }
    }

    const std::string accepted[] = {"a",          "Z",        "_",      ":",    "_a-1.b", "a:b", "F1",
                                    "核心支持库", "中文-1.0", "Ａ全角", "丂乗", "€",      "x丂y"};
    for (const std::string& name : accepted) {
        SCOPED_TRACE(name);
        // One name serves as library, category and command, which tries it in all three places.
        // The second command gets a "2" because a repeated command name is refused. With "F1" the
        // command is called the same as the element that holds comments, and lookups must still
        // work.
        const std::string table =
            Write("good.zvt", "library: " + name + "\ncategory: " + name + "\ncommand: " + name +
                                  "\nenglish: e\ncategory: " + name + "\ncommand: " + name +
                                  "2\ncategory: " + name + "\n");
        // From the second name on the output file already exists, so a successful run has to
        // replace it.
        const PackRun run = Pack(table, out);
        ASSERT_EQ(run.status, 0) << run.output;
        RtXmlDocument document;
        ASSERT_TRUE(RtXmlLoad(document, RtCryptDecrypt(Read(out), LibraryKey())));
        // The table is UTF-8 but the packed document holds GBK, so the name is converted before it
        // is used in paths and comparisons.
        const Text gbk = RtUtf8ToGbkText(name);
        EXPECT_EQ(RtXmlRootName(document), gbk);
        TextArray names;
        EXPECT_EQ(RtXmlChildNames(document, gbk, names), 1);
        EXPECT_EQ(names, TextArray{gbk});
        EXPECT_EQ(RtXmlChildNames(document, gbk + "/" + gbk, names), 2);
        EXPECT_EQ(names, (TextArray{gbk, gbk + "2"}));
        EXPECT_EQ(RtXmlNodeText(document, gbk + "/" + gbk + "/" + gbk), "e");
    }
}

TEST_F(Zavpack, RefusalLeavesAnExistingOutputAlone) {
    const std::string out = Write("keep.zvl", "old bytes");
    const PackRun run = Pack(Write("bad.zvt", "library: L\nnonsense\n"), out);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Read(out), (Bytes{'o', 'l', 'd', ' ', 'b', 'y', 't', 'e', 's'}));
    // Exactly the table and the old output; a temporary file left behind by the refused run would
    // make three.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 2);
}

TEST_F(Zavpack, MissingTableOrUnwritableOutputNamesTheReason) {
    const std::string missing = (dir_ / "none.zvt").string();
    PackRun run = Pack(missing, (dir_ / "o.zvl").string());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, missing + ":1: cannot be read: " + std::strerror(ENOENT) + "\n");
    EXPECT_FALSE(fs::exists(dir_ / "o.zvl"));

    // A library line alone is a complete table, so the runs below can fail only because of their
    // output path.
    const std::string table = Write("t.zvt", "library: L\n");
    // The packer does not create missing folders for its output.
    const std::string noFolder = (dir_ / "no" / "such" / "o.zvl").string();
    run = Pack(table, noFolder);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, noFolder + ": cannot be written: " + std::strerror(ENOENT) + "\n");

    // A folder already stands where the output should go; it must be reported and left in place.
    fs::create_directories(dir_ / "folder.zvl");
    const std::string folder = (dir_ / "folder.zvl").string();
    run = Pack(table, folder);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, folder + ": cannot be written: " + std::strerror(EISDIR) + "\n");
    EXPECT_TRUE(fs::is_directory(folder));

    // A pipe stays a pipe (a device alike, such as /dev/null).
    const std::string pipe = (dir_ / "pipe.zvl").string();
    // Opening a pipe for writing waits until someone reads from it, and nobody does here. The
    // packer has to look at the kind of file first, or this test would hang.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    run = Pack(table, pipe);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, pipe + ": cannot be written: not a regular file\n");
    EXPECT_TRUE(fs::is_fifo(pipe));
    // Nothing is left beside the targets.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 3);
}

// A folder, an endless device and an oversized file are refused with the
// usual "<table>:<line>: " form and status 1; the large ones unread.
TEST_F(Zavpack, TablesThatAreNoTextFilesAreRefused) {
    fs::create_directories(dir_ / "folder.zvt");
    const std::string sparse = (dir_ / "huge.zvt").string();
    { std::ofstream(sparse, std::ios::binary) << "library: L\n"; }
    // 64u << 20 is 67,108,864 bytes. The stream above is closed by its own braces before the size
    // is changed, so its first line is already in the file.
    fs::resize_file(sparse, 64u << 20);  // a hole: no disk space, nothing to read in time
    const std::string out = (dir_ / "o.zvl").string();
    // "/dev/zero" never reports an end of file, so a packer that read its table to the end without
    // a limit would not return.
    for (const std::string& table : {(dir_ / "folder.zvt").string(), std::string("/dev/zero"), sparse}) {
        SCOPED_TRACE(table);
        const PackRun run = Pack(table, out);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output.rfind(table + ":1: ", 0), 0u) << run.output;
        EXPECT_FALSE(fs::exists(out));
    }
}

}  // namespace
