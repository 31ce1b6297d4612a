// The tool project file: separators byte for byte, the RC4 derivation pinned
// against bytes computed independently, and the edge cases of saving and
// loading.
#include "GbkLiteral.h"
#include "ProjectFile.h"
#include "RtFiles.h"

#include <gtest/gtest.h>

namespace {

// Pins the tool project file from two sides: literal bytes fix the separators and the cipher, and
// round trips through SaveProjectText and LoadProjectText show what a file keeps and what it
// loses. Hex and AsText turn written-out bytes into the Bytes and Text that the checks compare.
// Text the writer would not produce is joined by hand from the separators and run through
// EncryptProjectText under ToolProjectKey, so the loader gets past the cipher and has to judge the
// structure alone. The tests hand nothing on to each other.
Bytes Hex(std::string_view hex) {
    Bytes out;
    // Takes two digits at a time; a last odd digit is left out, so "2F7" gives the single byte 2F.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return out;
}

// Copies byte for byte by range, so a zero byte does not cut the text short and no encoding is
// converted.
Text AsText(const Bytes& b) {
    return Text(b.begin(), b.end());
}

TEST(ProjectSeparators, AreTheFixedGbkBytes) {
    // Checked against raw bytes as well as the GBK literal, so a mistake in converting the literal
    // cannot hide a changed separator. Full-width characters take two bytes and ASCII one, which
    // makes 36 bytes here.
    EXPECT_EQ(Bytes(kSepSection.begin(), kSepSection.end()),
              Hex("A3A14023A3A425A1ADA1AD262AA3A8A3A9A1AAA1AA2B7CA1B6A1B7A3BF7E404023A3A123"));
    EXPECT_EQ(kSepSection, GBK("！@#￥%……&*（）——+|《》？~@@#！#"));
    EXPECT_EQ(Bytes(kSepCategory.begin(), kSepCategory.end()), Hex("2F2F7C7C5C5CA3A14023A3A4"));
    EXPECT_EQ(kSepCommand, "()**(()!@#!@#");
    EXPECT_EQ(kSepField, "|||||||||");
}

// Expected bytes computed once with Python: hashlib.md5(key).digest(), RC4
// keyed with digest[:5] + 11 zero bytes, over the GBK plaintext
// "库名！@#" + "|||||||||abc".
TEST(ProjectCipher, DerivesTheKeyAsTheBaseProviderDoes) {
    const Bytes plain = Hex("bfe2c3fba3a140237c7c7c7c7c7c7c7c7c616263");
    // Ties the hex to readable text first; if this fails, the cipher is not to blame for the
    // mismatches below.
    ASSERT_EQ(AsText(plain), GBK("库名！@#") + "|||||||||abc");
    // RC4 is a stream cipher: 20 bytes go in and 20 come out, with nothing in front and no
    // padding.
    EXPECT_EQ(EncryptProjectText(AsText(plain), "abc1234"), Hex("d0e282dbe4ecea26e99c49ffbc7f397db4bbbe8c"));
    EXPECT_EQ(EncryptProjectText(AsText(plain), "zav2018"), Hex("86e2da38807a597371e2275160800e7780059e10"));
    EXPECT_EQ(DecryptProjectBytes(Hex("d0e282dbe4ecea26e99c49ffbc7f397db4bbbe8c"), "abc1234"), AsText(plain));
}

// A project file made once by OpenSSL's RC4 from the format description
// (tests/support/make_cipher_fixtures.py), not by our code: it loads to its
// content and saving that content gives the same bytes.
TEST(ProjectFile, StoredFileLoadsAndIsWrittenAgainByteForByte) {
    if (ToolProjectKey() != "zav2018") {
        GTEST_SKIP() << "built with another tool project key";
    }
    const LibraryProject project{
        GBK("测试库"),
        {GBK("文本操作"), GBK("数值运算")},
        {{GBK("取文本长度"), GBK("取文本长度(文本 为 文本型) 为 整数型"), "strlen",
          GBK("调用格式： 取文本长度(文本 为 文本型) 为 整数型\r\n英文名称： strlen"), GBK("文本操作")},
         {GBK("取绝对值"), GBK("取绝对值(数值 为 双精度小数型) 为 双精度小数型"), "abs",
          GBK("调用格式： 取绝对值(数值 为 双精度小数型) 为 双精度小数型\r\n英文名称： abs"),
          GBK("数值运算")}}};
    const Bytes stored = RtReadFile(std::string(ZAV_TEST_DATA) + "/tool-project.zva");
    // Stops before the loader can be blamed for a fixture that was not read.
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(LoadProjectText(stored), project);
    EXPECT_EQ(SaveProjectText(project), stored);
}

TEST(ProjectCipher, EmptyInAndZeroBytes) {
    EXPECT_TRUE(EncryptProjectText("", "abc1234").empty());
    EXPECT_EQ(DecryptProjectBytes({}, "abc1234"), "");
    // The decrypted text ends at its first zero byte.
    Text withZero("ab\0cd", 5);
    // The length 5 given above keeps the inner zero, so all five bytes are encrypted; the cut to
    // "ab" happens on decryption.
    EXPECT_EQ(DecryptProjectBytes(EncryptProjectText(withZero, "k"), "k"), "ab");
}

TEST(ProjectKey, IsThreeLowerCaseLettersAndFourDigits) {
    const Text& key = ToolProjectKey();
    // ASSERT, because the loops below index the key up to 6.
    ASSERT_EQ(key.size(), 7u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(key[i] >= 'a' && key[i] <= 'z');
    }
    for (int i = 3; i < 7; ++i) {
        EXPECT_TRUE(key[i] >= '0' && key[i] <= '9');
    }
}

// Derives the other fields from the name: "x" gives "x(a)" and "en_x". The comment has a blank
// line and ends in a line break, so a loader that trimmed text would be noticed.
CommandEntry Command(const Text& name, const Text& category) {
    return CommandEntry{name, name + "(a)", "en_" + name,
                        GBK("调用格式： ") + name + "(a)\r\n\r\n" + GBK("解释：\r\n"), category};
}

TEST(ProjectFile, PlaintextJoinsSectionsAndPieces) {
    LibraryProject p{GBK("核心库"), {"c1", "c2"}, {Command("x", "c1"), Command("y", "")}};
    // Separators stand between pieces, not after the last one. The text still ends in kSepField
    // because y has an empty category, whose field is written all the same.
    const Text expected = GBK("核心库") + Text(kSepSection) + "c1" + Text(kSepCategory) + "c2" +
                          Text(kSepSection) + "x" + Text(kSepField) + "x(a)" + Text(kSepField) + "en_x" +
                          Text(kSepField) + p.commands[0].comment + Text(kSepField) + "c1" +
                          Text(kSepCommand) + "y" + Text(kSepField) + "y(a)" + Text(kSepField) + "en_y" +
                          Text(kSepField) + p.commands[1].comment + Text(kSepField);
    EXPECT_EQ(ProjectPlainText(p), expected);
    const Bytes file = SaveProjectText(p);
    EXPECT_EQ(file.size(), expected.size());
    EXPECT_EQ(DecryptProjectBytes(file, ToolProjectKey()), expected);
}

TEST(ProjectFile, RoundTripKeepsEverythingInOrder) {
    // The name "b" occurs twice, the commands are not in category order and the last has no
    // category; sorting or merging by name would break the comparison.
    LibraryProject p{
        GBK("库"),
        {GBK("文本"), GBK("数组"), "c"},
        {Command("b", GBK("数组")), Command("a", GBK("文本")), Command("b", "c"), Command("z", "")}};
    p.commands[1].comment = GBK("多行\r\n注释\r\n");
    const auto loaded = LoadProjectText(SaveProjectText(p));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, p);
}

TEST(ProjectFile, LibrariesWithoutCommandsOrCategoriesLoadBack) {
    for (const LibraryProject& p : {LibraryProject{"lib", {"c"}, {}}, LibraryProject{"lib", {}, {}}}) {
        const Text plain = ProjectPlainText(p);
        // The empty command section keeps its separator. With no categories either, the text is
        // "lib" followed by two section separators.
        EXPECT_EQ(plain.substr(plain.size() - kSepSection.size()), kSepSection);
        const auto loaded = LoadProjectText(SaveProjectText(p));
        ASSERT_TRUE(loaded);
        EXPECT_EQ(*loaded, p);
    }
}

TEST(ProjectFile, EmptyCategoryNamesAtTheEndsAreLost) {
    LibraryProject p{"lib", {"", "a", "", "b", ""}, {}};
    const auto loaded = LoadProjectText(SaveProjectText(p));
    ASSERT_TRUE(loaded);
    // Five names are written and three come back: the empty ones at both ends go, the one between
    // "a" and "b" stays.
    EXPECT_EQ(loaded->categories, (TextArray{"a", "", "b"}));
}

TEST(ProjectFile, RefusesWhatIsNotAProjectFile) {
    EXPECT_FALSE(LoadProjectText({}));
    // Five bytes cannot hold the 36-byte section separator, whatever they decrypt to.
    EXPECT_FALSE(LoadProjectText(Bytes{1, 2, 3, 4, 5}));
    // Written under another key: no section separator after decryption.
    EXPECT_FALSE(LoadProjectText(EncryptProjectText(ProjectPlainText({"lib", {"c"}, {}}), "abc1234")));
    // A command piece with fewer than four fields refuses the whole file.
    const Text bad = Text("lib") + Text(kSepSection) + Text(kSepSection) + "a" + Text(kSepField) + "b" +
                     Text(kSepField) + "c" + Text(kSepField) + "d" + Text(kSepCommand) + "x" +
                     Text(kSepField) + "y";
    // The right key is used and the first command has its four fields, so the refusal comes from
    // "x" with two.
    EXPECT_FALSE(LoadProjectText(EncryptProjectText(bad, ToolProjectKey())));
}

TEST(ProjectFile, RefusesHugeContentUnread) {
    const Text seps = Text(kSepSection) + Text(kSepSection);
    // The two separators count towards the limit, so this text is exactly kMaxProjectFileBytes
    // long, and so is its encrypted form. One more "x" tips it over.
    const Text atLimit = Text(kMaxProjectFileBytes - seps.size(), 'x') + seps;
    EXPECT_TRUE(LoadProjectText(EncryptProjectText(atLimit, ToolProjectKey())));
    EXPECT_FALSE(LoadProjectText(EncryptProjectText("x" + atLimit, ToolProjectKey())));
}

TEST(ProjectFile, ASeparatorInsideAFieldShiftsFieldsOnLoading) {
    LibraryProject p{"lib", {}, {CommandEntry{"n", "f", "e|||||||||x", "c", "cat"}}};
    const auto loaded = LoadProjectText(SaveProjectText(p));
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->commands.size(), 1u);
    // The nine bars inside the English name read as a kSepField. The pieces become n, f, e, x, c,
    // cat: the first five fill the entry, the comment is now "x", the category "c", and "cat" is
    // dropped.
    EXPECT_EQ(loaded->commands[0], (CommandEntry{"n", "f", "e", "x", "c"}));
}

TEST(ProjectFile, ExtraSectionsAndFieldsAreIgnored) {
    // "extra" is a sixth field and "more" a fourth section; both are passed over without refusing
    // the file.
    const Text plain = Text("lib") + Text(kSepSection) + "c" + Text(kSepSection) + "n" + Text(kSepField) +
                       "f" + Text(kSepField) + "e" + Text(kSepField) + "m" + Text(kSepField) + "c" +
                       Text(kSepField) + "extra" + Text(kSepSection) + "more";
    const auto loaded = LoadProjectText(EncryptProjectText(plain, ToolProjectKey()));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->commands, (CommandList{CommandEntry{"n", "f", "e", "m", "c"}}));
}

}  // namespace
