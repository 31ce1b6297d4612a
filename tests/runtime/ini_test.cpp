// The INI store: reads and writes over file contents, as a table, and the
// file operations around them.
#include "GbkLiteral.h"
#include "RtFiles.h"
#include "RtIni.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <string>
#include <thread>
#include <tuple>

namespace {

// One row of the read table: the whole text of an INI file, the section and key to look up, and
// the value expected. The rows go through rtini::Read in memory, so no file is involved; name only
// labels a failure.
struct ReadCase {
    const char* name;
    std::string content;
    std::string section;
    std::string key;
    std::string expected;
};

// 0x8A 0x41: a GBK character whose trail byte is the ASCII letter "A".
const std::string kTrailA = "\x8A\x41";
// Differs from kTrailA in the second byte alone. Folding case byte by byte would turn 0x41 into
// 0x61 and make the two names equal.
const std::string kTraila = "\x8A\x61";

TEST(IniRead, Table) {
    // A lookup stays in the first section whose name matches: with k only in the repeated [S], the
    // result is the default. A line without an equals sign is no entry, so the search goes on to
    // the next line. In "\x81\x5D" the second byte equals "]", so the closing bracket has to be
    // searched for character by character.
    const ReadCase cases[] = {
        {"plain", "[s]\r\nk=v\r\n", "s", "k", "v"},
        {"section letter case", "[Window]\r\nk=v\r\n", "WINDOW", "k", "v"},
        {"key letter case", "[s]\r\nHeight=5\r\n", "s", "height", "5"},
        {"blanks around names and values", "  [ s ]  \r\n  k  =  v w  \r\n", "s", "k", "v w"},
        {"tab blanks", "[s]\r\n\tk\t=\tv\t\r\n", "s", "k", "v"},
        {"first section wins", "[s]\r\nk=1\r\n[s]\r\nk=2\r\n", "s", "k", "1"},
        {"key only in the repeated section", "[s]\r\na=1\r\n[S]\r\nk=2\r\n", "s", "k", "(default)"},
        {"first key wins", "[s]\r\nk=1\r\nk=2\r\n", "s", "k", "1"},
        {"equals sign inside the value", "[s]\r\nk=a=b==c\r\n", "s", "k", "a=b==c"},
        {"empty value", "[s]\r\nk=\r\n", "s", "k", ""},
        {"missing key", "[s]\r\nother=1\r\n", "s", "k", "(default)"},
        {"missing section", "[t]\r\nk=1\r\n", "s", "k", "(default)"},
        {"key in another section", "[t]\r\nk=1\r\n[s]\r\n", "s", "k", "(default)"},
        {"entry before any section", "k=1\r\n[s]\r\n", "s", "k", "(default)"},
        {"lone LF line ends", "[s]\nk=v\n", "s", "k", "v"},
        {"no line end at the end", "[s]\r\nk=v", "s", "k", "v"},
        {"line without equals sign", "[s]\r\nk\r\nk=v\r\n", "s", "k", "v"},
        {"GBK names", GBK("[窗口配置]\r\n是否启动=真\r\n"), GBK("窗口配置"), GBK("是否启动"), GBK("真")},
        {"GBK trail byte never folded", "[s]\r\n" + kTrailA + "=upper\r\n" + kTraila + "=lower\r\n", "s",
         kTraila, "lower"},
        {"GBK trail byte in a section name", "[" + kTrailA + "]\r\nk=A\r\n[" + kTraila + "]\r\nk=a\r\n",
         kTraila, "k", "a"},
        {"bracket as trail byte of a section name", "[\x81\x5D]\r\nk=v\r\n", "\x81\x5D", "k", "v"},
        {"empty file", "", "s", "k", "(default)"},
    };
    for (const ReadCase& c : cases) {
        // The default is a text that no content holds, which separates a missing key from a key
        // with an empty value.
        EXPECT_EQ(rtini::Read(c.content, c.section, c.key, "(default)"), c.expected) << c.name;
    }
}

// One row of the write table. before and after are complete file contents compared byte by byte,
// so the spacing and line ends of untouched lines count as well.
struct WriteCase {
    const char* name;
    std::string before;
    std::string section;
    std::string key;
    std::string value;
    std::string after;
};

TEST(IniWrite, Table) {
    // Replacing keeps what stands before the key and its spelling but drops the blanks around the
    // equals sign: "  Key  = old" becomes "  Key=v". A new key goes right after the section's last
    // entry, ahead of a blank line that separates the next section. If the text has no final line
    // end, CR LF is added first, so "b=2" does not run into "[s]".
    const WriteCase cases[] = {
        {"new file", "", "s", "k", "v", "[s]\r\nk=v\r\n"},
        {"replace keeps every other line", "; note\r\n[s]\r\na = 1\r\nk=old\r\n  b=2\r\n[t]\r\nk=x\r\n", "s",
         "k", "new", "; note\r\n[s]\r\na = 1\r\nk=new\r\n  b=2\r\n[t]\r\nk=x\r\n"},
        {"replace keeps the key's spelling", "[S]\r\n  Key  = old\r\n", "s", "KEY", "v",
         "[S]\r\n  Key=v\r\n"},
        {"replace keeps a lone LF", "[s]\nk=old\nz=1\n", "s", "k", "v", "[s]\nk=v\nz=1\n"},
        {"new key after the section's last entry", "[s]\r\na=1\r\n\r\n[t]\r\nb=2\r\n", "s", "k", "v",
         "[s]\r\na=1\r\nk=v\r\n\r\n[t]\r\nb=2\r\n"},
        {"new key in the first of two equal sections", "[s]\r\na=1\r\n[s]\r\nk=2\r\n", "s", "k", "v",
         "[s]\r\na=1\r\nk=v\r\n[s]\r\nk=2\r\n"},
        {"new key in an empty last section without line end", "[s]", "s", "k", "v", "[s]\r\nk=v\r\n"},
        {"new section at the end", "[t]\r\nb=2", "s", "k", "v", "[t]\r\nb=2\r\n[s]\r\nk=v\r\n"},
        {"value with equals signs", "", "s", "k", "a=b", "[s]\r\nk=a=b\r\n"},
        {"blanks around the value dropped", "", "s", "k", "  v  ", "[s]\r\nk=v\r\n"},
        {"GBK names", "", GBK("窗口配置"), "h", "700", GBK("[窗口配置]\r\nh=700\r\n")},
    };
    for (const WriteCase& c : cases) {
        EXPECT_EQ(rtini::Write(c.before, c.section, c.key, c.value), c.after) << c.name;
    }
}

// Gives each test a new folder and the path of an INI file in it. The file is not created, so
// every test starts with it missing; TearDown removes the folder with all its contents.
class IniFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/zav_ini_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        file_ = dir_ + "/zavck.ini";
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    std::string dir_;
    std::string file_;
};

TEST_F(IniFileTest, MissingFileReadsAsDefaultAndWriteCreatesIt) {
    EXPECT_EQ(RtIniRead(file_, "s", "k", "d"), "d");
    // Reading must not create the file as a side effect.
    EXPECT_FALSE(RtFileExists(file_));
    ASSERT_TRUE(RtIniWrite(file_, "s", "k", "v"));
    // Names are found in either letter case, while the bytes below keep the spelling they were
    // written with.
    EXPECT_EQ(RtIniRead(file_, "S", "K"), "v");
    const Bytes bytes = RtReadFile(file_);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "[s]\r\nk=v\r\n");
}

TEST_F(IniFileTest, WriteIntoAFolderFailsAndChangesNothing) {
    // A folder that already has the file's name makes the write impossible, even for root.
    ASSERT_TRUE(RtCreateFolder(file_));
    EXPECT_FALSE(RtIniWrite(file_, "s", "k", "v"));
    EXPECT_TRUE(RtIsFolder(file_));
}

TEST_F(IniFileTest, WritesFromTwoThreadsLoseNothing) {
    // Both threads change the same file. A write turns the old contents into new ones, so if two
    // overlapped, the later would put back contents without the other's entry. Reading, changing
    // and saving therefore have to happen as one step.
    auto writer = [this](const char* section) {
        for (int i = 0; i < 100; ++i) {
            RtIniWrite(file_, section, "k" + std::to_string(i), std::to_string(i));
        }
    };
    std::thread a(writer, "a");
    std::thread b(writer, "b");
    // Both threads must be finished before the 200 entries are read back.
    a.join();
    b.join();
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(RtIniRead(file_, "a", "k" + std::to_string(i)), std::to_string(i));
        EXPECT_EQ(RtIniRead(file_, "b", "k" + std::to_string(i)), std::to_string(i));
    }
}

TEST_F(IniFileTest, ALineBreakInAnEntryIsRefusedAndChangesNothing) {
    ASSERT_TRUE(RtIniWrite(file_, "s", "k", "v"));
    const Bytes before = RtReadFile(file_);
    // Written as it stands, the first value would open a section [t] with an entry h=1, which the
    // last read looks for. The other rows put a lone LF in the value, a CR in the key and an LF in
    // the section name.
    for (const auto& [section, key, value] :
         {std::tuple<std::string, std::string, std::string>{"s", "k", "x\r\n[t]\r\nh=1"},
          {"s", "k", "x\ny"},
          {"s", "k\r", "v"},
          {"s\nt", "k", "v"}}) {
        EXPECT_FALSE(RtIniWrite(file_, section, key, value)) << value;
    }
    // Comparing the whole file shows that nothing was written, not even in part.
    EXPECT_EQ(RtReadFile(file_), before);
    EXPECT_EQ(RtIniRead(file_, "t", "h", "none"), "none");
}

}  // namespace
