// Pronunciations of GBK characters from the generated table.
#include "GbkLiteral.h"
#include "RtText.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Looks up readings of GBK characters by a number that counts from 1 and compares them with the
// expected letters. The table cases pass through PinyinTest one by one; the last test builds each
// GB2312 character from its two bytes and checks the form of its first reading.
struct PinyinCase {
    const char* name;
    Text character;
    int pronunciation;
    Text expected;
};

// gtest finds this by the argument's type and prints the case name instead of the raw fields.
void PrintTo(const PinyinCase& c, std::ostream* os) {
    *os << c.name;
}

class PinyinTest : public testing::TestWithParam<PinyinCase> {};

TEST_P(PinyinTest, Reading) {
    const PinyinCase& c = GetParam();
    EXPECT_EQ(RtPinyinOf(c.character, c.pronunciation), c.expected);
}

// A character can have several readings: number 1 of one case gives "xing" and number 2 "hang".
// Numbers 0 and 99, punctuation and single bytes give an empty text, and ü is written as v.
INSTANTIATE_TEST_SUITE_P(
    Cases, PinyinTest,
    testing::Values(PinyinCase{"Zhong", GBK("中"), 1, "zhong"}, PinyinCase{"XingFirst", GBK("行"), 1, "xing"},
                    PinyinCase{"HangSecond", GBK("行"), 2, "hang"},
                    PinyinCase{"PastLastPronunciation", GBK("中"), 99, ""},
                    PinyinCase{"PronunciationZero", GBK("中"), 0, ""},
                    PinyinCase{"UmlautAsV", GBK("绿"), 1, "lv"},
                    PinyinCase{"FirstOfGb2312", GBK("啊"), 1, "a"},
                    PinyinCase{"ExtensionArea", GBK("丂"), 1, "kao"},
                    PinyinCase{"FullWidthComma", GBK("，"), 1, ""},
                    PinyinCase{"DoubleByteSpace", "\xA1\xA1", 1, ""}, PinyinCase{"AsciiLetter", "a", 1, ""},
                    PinyinCase{"LoneLeadByte", "\xD6", 1, ""}, PinyinCase{"Empty", "", 1, ""}),
    [](const testing::TestParamInfo<PinyinCase>& info) { return std::string(info.param.name); });

TEST(PinyinTableTest, EveryGb2312CharacterHasAPlainFirstReading) {
    int checked = 0;
    for (int lead = 0xB0; lead <= 0xF7; ++lead) {
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            if (lead == 0xD7 && trail > 0xF9)
                continue;  // unassigned end of level 1
            const Text character{static_cast<char>(lead), static_cast<char>(trail)};
            const Text reading = RtPinyinOf(character, 1);
            ASSERT_FALSE(reading.empty()) << std::hex << lead << trail;
            for (char c : reading)
                ASSERT_TRUE(c >= 'a' && c <= 'z') << std::hex << lead << trail << " " << reading;
            ++checked;
        }
    }
    // 72 lead bytes times 94 trail bytes are 6768, less the 5 skipped after 0xD7 0xF9.
    EXPECT_EQ(checked, 6763);
}

}  // namespace
