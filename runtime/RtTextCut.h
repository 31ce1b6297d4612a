// Cutting texts without splitting a character.
//
// GBK texts: a lead byte (RtIsLeadByte) starts a double-byte character (with
// the byte after it, when there is one), as the text operations count them.
// Pure functions; any thread.
#pragma once

#include "RtText.h"

// The longest start of text that has at most n bytes and ends on a
// character boundary ("" for n <= 0).
Text RtLeftTextWhole(std::string_view text, int n);
