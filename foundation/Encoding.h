// Conversions between the system's GBK texts, UTF-8 and UTF-16.
//
// Texts are GBK (code page 936); the code editor holds UTF-8 and the HTTP
// services speak UTF-16LE. Every conversion pivots through UTF-16. The "ANSI"
// routines use the platform's narrow code page, which is 936 here as well.
//
// Terminators are part of the results and callers rely on them:
//   Utf8ToGbk, Utf8ToAnsi, WideToGbk: no terminator; the text ends at the
//       first zero byte of the conversion.
//   GbkToWide: one zero code unit (two zero bytes) after the UTF-16LE form.
//   GbkToUtf8: one zero byte after the UTF-8 form.
//   AnsiToUtf8: two zero bytes after the UTF-8 form, always (even for "").
// The empty input gives the empty result, except AnsiToUtf8 (see above).
//
// No routine reports an error: invalid UTF-8 decodes to U+FFFD and the
// conversion goes on; invalid GBK decodes to U+FFFD; characters without a
// GBK form become "?".
//
// All routines are pure and safe to call from any thread at once.
#pragma once

#include "RtText.h"

#include <string>
#include <string_view>

// UTF-8 (all bytes, zero bytes included) -> GBK, cut at the first zero byte.
Text Utf8ToGbk(const Bytes& bytes);
Text Utf8ToGbk(std::string_view utf8);

// UTF-8 up to its first zero byte -> ANSI text.
Text Utf8ToAnsi(const Bytes& bytes);
Text Utf8ToAnsi(std::string_view utf8);

// GBK text (up to a zero byte, if any) -> UTF-8 followed by one zero byte.
Bytes GbkToUtf8(std::string_view text);

// GBK text -> UTF-16LE followed by one zero code unit.
Bytes GbkToWide(std::string_view text);

// ANSI text -> UTF-8 followed by two zero bytes.
Bytes AnsiToUtf8(std::string_view text);

// UTF-16LE (up to its first zero unit; an odd last byte is ignored) -> GBK.
// A base character followed by a combining mark becomes the precomposed
// character where one exists (pairwise composition, not full NFC).
Text WideToGbk(const Bytes& bytes);
Text WideToGbk(std::u16string_view wide);

// Unterminated helpers for code that works on UTF-16 strings directly.
// GbkToU16 decodes all of the text (a zero byte becomes U+0000);
// U16ToGbk encodes all units without composition, unmappable -> "?".
std::u16string GbkToU16(std::string_view text);
Text U16ToGbk(std::u16string_view wide);
