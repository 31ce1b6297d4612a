// Texts, byte sets, arrays and text buffers: the data types of both programs.
//
// A Text is a GBK byte string that never holds a zero byte; lengths and
// positions count bytes, positions are 1-based and a failed search gives -1.
// Searches, replacements and splits step through the text one character at a
// time (a lead byte, 0x81 to 0xFE, takes the next byte with it; every other
// byte, 0x80 "€" and 0xFF among them, is a character of its own), so a match
// never begins on the trail byte of a double-byte character.
// Comparisons that ignore case, and RtToLower, fold only A to Z of single-byte
// characters; trail bytes of double-byte characters always stay exact.
//
// A Bytes value may hold zero bytes; the empty Bytes is the failure value of
// every operation that produces bytes.
//
// All operations are pure functions of their arguments and safe to call from
// any thread at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using Text = std::string;
using Bytes = std::vector<std::uint8_t>;
using TextArray = std::vector<Text>;  // the 1-based arrays of texts, stored 0-based

// Whether a byte begins a double-byte character of code page 936 (it takes
// the byte after it with it); 0x80 ("€") and 0xFF are characters of one byte.
constexpr bool RtIsLeadByte(unsigned char b) {
    return b >= 0x81 && b <= 0xFE;
}

// Bytes of the character at p of a text as the text operations step (1 or 2;
// a lead byte at the end is one).
inline std::size_t RtCharLengthAt(std::string_view text, std::size_t p) {
    return RtIsLeadByte(static_cast<unsigned char>(text[p])) && p + 1 < text.size() ? 2 : 1;
}

// --- cutting and measuring ---
int RtTextLength(std::string_view text);
Text RtLeftText(std::string_view text, int n);
Text RtRightText(std::string_view text, int n);
Text RtMidText(std::string_view text, int start, int length);
Text RtSpaces(int n);
Text RtCharFromCode(int byteValue);
int RtCharCodeAt(std::string_view text, int position = 1);
// Romanisation (plain ASCII letters, ü written as v) of one double-byte GBK
// character in its pronunciation number (1 = first); "" when there is none.
Text RtPinyinOf(std::string_view character, int pronunciation = 1);

// --- searching and replacing ---
int RtFindText(std::string_view text, std::string_view sought, int start = 1, bool ignoreCase = false);
// start <= 0 means "not given": the whole text is searched.
int RtFindTextReverse(std::string_view text, std::string_view sought, int start = 0, bool ignoreCase = false);
// count < 0 means "all".
Text RtReplaceText(std::string_view text, std::string_view oldText, std::string_view newText = {},
                   int start = 1, int count = -1, bool caseSensitive = true);
// maxParts < 0 means "all".
TextArray RtSplitText(std::string_view text, std::string_view delimiter = ",", int maxParts = -1);
int RtCompareText(std::string_view a, std::string_view b, bool caseSensitive = true);

// --- trimming and case ---
// Blanks are the space, the tab and the GBK double-byte space (0xA1 0xA1 at a
// character start); CR and LF are not blanks.
Text RtTrim(std::string_view text);
Text RtRemoveSpaces(std::string_view text);
Text RtToLower(std::string_view text);

// --- conversions ---
Text RtToText(int value);
Text RtToText(double value);
Text RtToText(bool value);
Text RtToText(const Bytes& value);
Text RtToText(std::string_view value);
Text RtToText(const char* value);
int RtToInt(std::string_view text);
int RtToInt(const char* text);  // keeps literals away from the bool overload
int RtToInt(bool value);
Bytes RtToBytes(std::string_view text);
Bytes RtToBytes(int value);
// Type code 10: the bytes from offset (0-based) up to the first zero byte, as a text.
Text RtBytesGetValue(const Bytes& bytes, int typeCode, int offset = 0);

// --- byte sets ---
int RtBytesLength(const Bytes& bytes);
Bytes RtLeftBytes(const Bytes& bytes, int n);
Bytes RtZeroBytes(int n);
Bytes RtRepeatBytes(int count, const Bytes& bytes);
Bytes RtMemToBytes(const void* address, int length);
Bytes RtJoinBytes(const Bytes& a, const Bytes& b);
Bytes RtJoinBytes(const Bytes& a, std::string_view text);

// --- text buffer ---
struct RtTextBuf {
    Text content;
};
void RtTextBufInit(RtTextBuf& buffer);
void RtTextBufFree(RtTextBuf& buffer);
void RtTextBufAppend(RtTextBuf& buffer, std::string_view text);
void RtTextBufReplace(RtTextBuf& buffer, std::string_view oldText, std::string_view newText, int start = 1,
                      int count = -1, bool caseSensitive = true);
int RtTextBufLength(const RtTextBuf& buffer);
Text RtTextBufMid(const RtTextBuf& buffer, int start, int length);

// --- numbers and bits ---
int RtBitAnd(int a, int b, int c = -1, int d = -1);
int RtBitOr(int a, int b, int c = 0, int d = 0);
double RtAbs(double value);
