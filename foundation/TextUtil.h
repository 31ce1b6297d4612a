// Text utilities on GBK texts: the text between two marks, several
// find-and-replace pairs in one call, the expansion of the placeholder
// words "#引号" (a double quote) and "#换行符" (CR LF), and CR LF line ends.
//
// They follow the rules of the Rt text operations (1-based byte positions,
// double-byte stepping, ASCII-only case folding). They keep no state and touch
// no globals, so any thread may call them at any time.
#pragma once

#include "RtText.h"

#include <string_view>

// The bytes between the first startMark at or after start and the first
// endMark after it; "" when either is missing. start <= 0 means the first
// byte. "#引号" in either mark stands for a double quote.
Text TextBetween(std::string_view text, std::string_view startMark, std::string_view endMark, int start = 0,
                 bool ignoreCase = false);

// Applies up to five find/replace pairs in order, each on the result of the
// one before, each from position start (0 means 1) and at most count times
// (count < 0: every occurrence). An empty find text leaves the text as it is.
Text ReplaceMany(std::string_view text, int count, int start, bool caseSensitive, std::string_view find1,
                 std::string_view replacement1, std::string_view find2 = {},
                 std::string_view replacement2 = {}, std::string_view find3 = {},
                 std::string_view replacement3 = {}, std::string_view find4 = {},
                 std::string_view replacement4 = {}, std::string_view find5 = {},
                 std::string_view replacement5 = {});

// Replaces "#引号" by a double quote and then "#换行符" by CR LF in the
// caller's text, and returns a copy of the result.
Text ExpandPlaceholders(Text& text);

// The text with every line end CR LF: a CR LF stays, a lone CR and a lone LF
// become CR LF. For texts that enter the code editor from a file, whose lines
// the translator splits at CR LF. CR and LF are never trail bytes, so GBK and
// UTF-8 texts are both converted correctly.
Text ToCrLfLineEnds(std::string_view text);
