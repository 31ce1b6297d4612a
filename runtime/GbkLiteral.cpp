#include "GbkLiteral.h"

#include "RtCodeSet.h"

std::string RtGbkFromUtf8Literal(std::string_view utf8) {
    return RtConvertCodeSet("CP936", "UTF-8", utf8, false).value_or(std::string());
}
