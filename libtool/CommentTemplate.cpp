/*
 * Keeps a command's texts in step by plain text replacement, without parsing them. Both comment
 * functions first narrow the full-width punctuation of the call format, then ReplaceLine swaps the
 * content of one marked comment line.
 */
#include "CommentTemplate.h"

#include "GbkLiteral.h"
#include "TextUtil.h"

Text SyncCallFormatWithName(std::string_view callFormat, std::string_view name) {
    const int p = RtFindText(callFormat, "(");
    // The position counts from 1: "abc(x)" gives 4, so the left 3 bytes "abc" are the name part.
    // "(x)" gives 1 and an empty part.
    const Text old = p > 0 ? RtLeftText(callFormat, p - 1) : Text();
    if (old.empty()) {
        return Text(callFormat);
    }
    return RtReplaceText(callFormat, old, name);
}

Text NormaliseCallFormat(std::string_view callFormat) {
    Text f = RtReplaceText(callFormat, GBK("（"), "(");
    f = RtReplaceText(f, GBK("）"), ")");
    return RtReplaceText(f, GBK("，"), ",");
}

namespace {
Text ReplaceLine(std::string_view comment, std::string_view mark, std::string_view newContent) {
    const Text old = TextBetween(comment, mark, "\r\n");
    // Empty old content leaves nothing to search for, so the comment is returned as it came.
    if (old.empty()) {
        return Text(comment);
    }
    return RtReplaceText(comment, old, newContent);
}
}  // namespace

CallFormatAndComment SyncCommentWithCallFormat(std::string_view callFormat, std::string_view comment) {
    CallFormatAndComment r;
    r.callFormat = NormaliseCallFormat(callFormat);
    r.comment = ReplaceLine(comment, GBK("调用格式： "), r.callFormat);
    return r;
}

CallFormatAndComment SyncCommentWithEnglishName(std::string_view callFormat, std::string_view englishName,
                                                std::string_view comment) {
    CallFormatAndComment r;
    r.callFormat = NormaliseCallFormat(callFormat);
    r.comment = ReplaceLine(comment, GBK("英文名称： "), englishName);
    return r;
}
