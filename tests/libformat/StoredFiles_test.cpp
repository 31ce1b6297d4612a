// Files as other copies of the system write them: a packed library and a
// project file whose bytes were made once by OpenSSL from the format
// descriptions (tests/support/make_cipher_fixtures.py), not by our cipher. Our
// readers must load them to the content below, and our writers must give the
// same bytes back, padding included.
#include "GbkLiteral.h"
#include "LibraryKeys.h"
#include "PackedLibrary.h"
#include "RtCrypt.h"
#include "RtFiles.h"
#include "RtXml.h"
#include "ZavProject.h"

#include <gtest/gtest.h>

#include <string>

namespace {

Bytes Stored(const char* name) {
    const Bytes bytes = RtReadFile(std::string(ZAV_TEST_DATA) + "/cipher/" + name);
    EXPECT_FALSE(bytes.empty()) << name;
    return bytes;
}

// The content the fixtures hold; the call formats are not stored in a packed
// library but are given to the writer as the tool does.
const Text& LibraryName() {
    return GBK("测试库");
}

const Text& LibraryDescription() {
    return GBK("测试库 1.0\r\n仅供测试用。");
}

TextArray Categories() {
    return {GBK("文本操作"), GBK("数值运算"), GBK("空类")};
}

CommandList Commands() {
    return {
        {GBK("取文本长度"), GBK("取文本长度(文本 为 文本型) 为 整数型"), "strlen",
         GBK("调用格式： 取文本长度(文本 为 文本型) 为 整数型\r\n英文名称： strlen\r\n返回 <文本> 的字节数 & "
             "长度。"),
         GBK("文本操作")},
        {GBK("取绝对值"), GBK("取绝对值(数值 为 双精度小数型) 为 双精度小数型"), "abs",
         GBK("调用格式： 取绝对值(数值 为 双精度小数型) 为 双精度小数型\r\n英文名称： abs"), GBK("数值运算")},
    };
}

const Text& ProjectText() {
    return GBK("变量 甲 = 取文本长度(\"你好\")\r\n如果 (甲 > 3) {\r\n    输出(甲)\r\n}\r\n");
}

TEST(StoredFiles, PackedLibraryLoadsToItsContent) {
    if (LibraryKey() != "ZAV") {
        GTEST_SKIP() << "built with another library key";
    }
    RtXmlDocument doc;
    ASSERT_TRUE(RtXmlLoad(doc, RtCryptDecrypt(Stored("library.zvl"), LibraryKey())));
    const Text& root = LibraryName();
    EXPECT_EQ(RtXmlRootName(doc), root);
    EXPECT_EQ(RtXmlNodeText(doc, "@1"), "\r\n" + LibraryDescription());
    TextArray names;
    EXPECT_EQ(RtXmlChildNames(doc, root, names), 3);
    EXPECT_EQ(names, Categories());
    const CommandList commands = Commands();
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const CommandEntry& c = commands[i];
        const Text path = root + "/" + c.category + "/" + c.name;
        EXPECT_EQ(RtXmlChildNames(doc, root + "/" + c.category, names), 1);
        EXPECT_EQ(names, TextArray{c.name});
        EXPECT_EQ(RtXmlNodeText(doc, path), c.englishName) << i;
        EXPECT_EQ(RtXmlNodeText(doc, path + "/F1"), c.comment) << i;
    }
    EXPECT_EQ(RtXmlChildNames(doc, root + "/" + GBK("空类"), names), 0);
}

TEST(StoredFiles, LibraryWriterReproducesTheStoredBytes) {
    if (LibraryKey() != "ZAV") {
        GTEST_SKIP() << "built with another library key";
    }
    EXPECT_EQ(PackLibrary(LibraryName(), LibraryDescription(), Categories(), Commands()),
              Stored("library.zvl"));
}

TEST(StoredFiles, ProjectLoadsToItsTextAndIsWrittenAgainByteForByte) {
    if (ProjectKey() != "zav") {
        GTEST_SKIP() << "built with another project key";
    }
    const Bytes stored = Stored("project.zav");
    EXPECT_EQ(DecodeProjectFile(stored), ProjectText());
    EXPECT_EQ(EncodeProjectFile(ProjectText()), stored);
}

}  // namespace
