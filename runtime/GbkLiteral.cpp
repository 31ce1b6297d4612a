/*
 * Converts literals with the lenient converter, so nothing is ever refused.
 */
#include "GbkLiteral.h"

#include "RtCodeSet.h"

std::string RtGbkFromUtf8Literal(std::string_view utf8) {
    return RtUtf8ToGbkText(utf8);
}
