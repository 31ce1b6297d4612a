// The system's Chinese texts in source files.
//
// Source files are UTF-8; the system's texts are GBK. GBK("中文") converts the
// UTF-8 literal once, on first use, and yields a reference to the GBK text, so
// no code relies on the compiler's execution character set. Thread-safe (a
// function-local static per literal).
#pragma once

#include <string>
#include <string_view>

// Converts UTF-8 to GBK for literals written in our own sources. Characters
// without a GBK form become "?" (never happens for the system's own texts).
std::string RtGbkFromUtf8Literal(std::string_view utf8);

#define GBK(literal)                                                        \
    ([]() -> const std::string& {                                           \
        static const std::string converted = RtGbkFromUtf8Literal(literal); \
        return converted;                                                   \
    }())
