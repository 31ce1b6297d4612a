// The one converter between GBK (code page 936, through iconv), UTF-16 and
// UTF-8 of both programs: file names, the widgets' texts, the GBK literals of
// our sources, the packer's tables and the foundation's encoding routines.
//
// Bad input is handled the same way everywhere:
// - bytes that are not GBK decode to one U+FFFD per character (a lead byte
//   with a trail byte in 40..FE other than 7F is one character, any other bad
//   byte one on its own); GBK's user-defined areas have no Unicode form here
//   and decode to U+FFFD too;
// - ill-formed UTF-8 decodes to U+FFFD (one per ill-formed part) and a lone
//   surrogate of UTF-16 becomes U+FFFD in UTF-8;
// - a character without a GBK form encodes to "?" (a surrogate pair is one
//   character), so U+FFFD arrives in GBK as "?".
// The strict forms give nullopt instead of replacing anything: a name that has
// no exact form in the other encoding is refused, never substituted.
//
// Zero bytes and units are converted like any other character. Thread-safe:
// each thread keeps its own iconv descriptors.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// --- GBK <-> UTF-16 ---
std::u16string RtGbkToUtf16(std::string_view gbk);
std::optional<std::u16string> RtGbkToUtf16Strict(std::string_view gbk);
std::string RtUtf16ToGbk(std::u16string_view utf16);
std::optional<std::string> RtUtf16ToGbkStrict(std::u16string_view utf16);
// Whether one BMP character has a GBK form.
bool RtGbkCanEncode(char16_t c);

// --- UTF-8 <-> UTF-16 ---
std::u16string RtUtf8ToUtf16(std::string_view utf8);
std::optional<std::u16string> RtUtf8ToUtf16Strict(std::string_view utf8);
std::string RtUtf16ToUtf8(std::u16string_view utf16);

// --- GBK <-> UTF-8 (through UTF-16) ---
std::string RtGbkToUtf8Text(std::string_view gbk);
std::optional<std::string> RtGbkToUtf8Strict(std::string_view gbk);
std::string RtUtf8ToGbkText(std::string_view utf8);
std::optional<std::string> RtUtf8ToGbkStrict(std::string_view utf8);

// --- any code set -> UTF-16 ---
// Decodes bytes of a code set that iconv knows by this name (such as the
// charset a web page declares); each byte that does not decode gives U+FFFD.
// nullopt when iconv does not know the name.
std::optional<std::u16string> RtCharsetToUtf16(const char* charset, std::string_view bytes);
