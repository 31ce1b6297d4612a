// The comment template's three operations on the default box contents and
// their edge cases.
#include "CommentTemplate.h"
#include "GbkLiteral.h"

#include <gtest/gtest.h>

namespace {

// A rename replaces the text before the ASCII bracket, 函数名 here. The uneven spaces around the
// comma and after 为 belong to the box's default text, so keep them as they are.
const Text& DefaultCallFormat() {
    return GBK("函数名(参数一 为 文本型 , 参数二 为文本型) 为 [文本型]");
}
const Text& DefaultComment() {
    return GBK("调用格式： 【命令内容的内容】\r\n\r\n英文名称： 【命令英文的内容】\r\n\r\n解释：\r\n");
}

TEST(CommentTemplate, DefaultBoxesGetTheirLinesFilledIn) {
    // Both operations take and return the pair of call format and comment, so the result of one
    // step is the input of the next. After this step the placeholder on the English line has to be
    // still there, or the next step would have nothing to replace.
    const CallFormatAndComment a = SyncCommentWithCallFormat(DefaultCallFormat(), DefaultComment());
    EXPECT_EQ(a.callFormat, DefaultCallFormat());
    EXPECT_EQ(a.comment, GBK("调用格式： ") + DefaultCallFormat() +
                             GBK("\r\n\r\n英文名称： 【命令英文的内容】\r\n\r\n解释：\r\n"));
    const CallFormatAndComment b = SyncCommentWithEnglishName(a.callFormat, "if", a.comment);
    EXPECT_EQ(b.comment,
              GBK("调用格式： ") + DefaultCallFormat() + GBK("\r\n\r\n英文名称： if\r\n\r\n解释：\r\n"));
    // Running again without a change gives the same texts.
    EXPECT_EQ(SyncCommentWithEnglishName(b.callFormat, "if", b.comment).comment, b.comment);
    EXPECT_EQ(SyncCommentWithCallFormat(b.callFormat, b.comment).comment, b.comment);
}

TEST(CommentTemplate, NameReplacesEveryOccurrenceOfTheNamePart) {
    EXPECT_EQ(SyncCallFormatWithName(DefaultCallFormat(), GBK("取文本")),
              GBK("取文本(参数一 为 文本型 , 参数二 为文本型) 为 [文本型]"));
    // The name is what stands before the first bracket, "ab". All three occurrences change, also
    // the one inside the brackets and the one after them.
    EXPECT_EQ(SyncCallFormatWithName("ab(ab) ab", "x"), "x(x) x");
    // Without a bracket, or with nothing in front of it, there is no name to replace.
    for (const char* unchanged : {"no bracket", "(starts)", ""}) {
        EXPECT_EQ(SyncCallFormatWithName(unchanged, "x"), unchanged);
    }
    // A full-width bracket is no name boundary.
    EXPECT_EQ(SyncCallFormatWithName(GBK("名（参数）"), "x"), GBK("名（参数）"));
}

TEST(CommentTemplate, ReplacementCoversTheWholeComment) {
    // The old value f(a) comes from the 调用格式 line. The same text on the English line and in the
    // explanation changes with it.
    const Text comment = GBK("调用格式： f(a)\r\n英文名称： f(a)\r\n解释：f(a) 的说明\r\n");
    EXPECT_EQ(SyncCommentWithCallFormat("g(b)", comment).comment,
              GBK("调用格式： g(b)\r\n英文名称： g(b)\r\n解释：g(b) 的说明\r\n"));
}

TEST(CommentTemplate, MissingOrEmptyLinesLeaveTheCommentUnchanged) {
    // In turn: no marker at all, markers with an empty value, a marker on a last line without a
    // line break, and an empty comment.
    for (const Text& comment : {GBK("没有标记\r\n"), GBK("调用格式： \r\n英文名称： \r\n"),
                                GBK("英文名称： x\r\n调用格式： 最后一行"), Text()}) {
        EXPECT_EQ(SyncCommentWithCallFormat("f(x)", comment).comment, comment);
    }
    // "old" is not closed by a line break either, so "e" does not take its place.
    EXPECT_EQ(SyncCommentWithEnglishName("f", "e", GBK("调用格式： f\r\n英文名称： old")).comment,
              GBK("调用格式： f\r\n英文名称： old"));
}

TEST(CommentTemplate, FullWidthBracketsAndCommasBecomeAscii) {
    // The comma and the round brackets change; the brackets 【】 have to stay.
    const Text f = GBK("名（参数一，参数二）【可选】");
    const Text expected = GBK("名(参数一,参数二)【可选】");
    EXPECT_EQ(NormaliseCallFormat(f), expected);
    EXPECT_EQ(SyncCommentWithCallFormat(f, GBK("调用格式： old\r\n")).callFormat, expected);
    const CallFormatAndComment e = SyncCommentWithEnglishName(f, GBK("英（文）"), GBK("英文名称： old\r\n"));
    EXPECT_EQ(e.callFormat, expected);
    EXPECT_EQ(e.comment, GBK("英文名称： 英（文）\r\n"));  // the English name is not normalised
}

}  // namespace
