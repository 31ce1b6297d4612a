// The comment template: keeps a command's comment, whose lines
// "调用格式： ..." and "英文名称： ..." repeat its call format and English
// name, and the name part of the call format in step with the edit boxes.
//
// Texts only (GBK); the window reads and writes the boxes. Pure functions,
// safe from any thread.
#pragma once

#include "RtText.h"

#include <string_view>

struct CallFormatAndComment {
    Text callFormat;
    Text comment;
};

// The call format with every occurrence of its name part (the text before its
// first "(") replaced by the name; unchanged when there is no name part.
Text SyncCallFormatWithName(std::string_view callFormat, std::string_view name);
// Full-width "（", "）" and "，" become "(", ")" and ",".
Text NormaliseCallFormat(std::string_view callFormat);
// The normalised call format, and the comment with every occurrence of the
// content of its call-format line replaced by it.
CallFormatAndComment SyncCommentWithCallFormat(std::string_view callFormat, std::string_view comment);
// The normalised call format, and the comment with every occurrence of the
// content of its English-name line replaced by the English name.
CallFormatAndComment SyncCommentWithEnglishName(std::string_view callFormat, std::string_view englishName,
                                                std::string_view comment);
