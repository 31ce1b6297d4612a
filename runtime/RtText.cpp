/*
 * Works on GBK texts and byte sets as plain bytes, with 0-based offsets inside and 1-based text
 * positions at the public functions. Find, reverse find, split and replace each set up a Scanner
 * and call its Next with a growing base, so they agree on where a character begins. Trimming,
 * space removal and case folding walk forward from the first byte for the same reason: a byte read
 * alone does not tell whether it is a lead or a trail byte.
 */
#include "RtText.h"

#include "GbkLiteral.h"
#include "pinyin/PinyinTable.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>

namespace {

using u8 = unsigned char;

// Largest size_t, so it can't collide with a real offset; the public searches turn it into -1.
constexpr size_t kNone = static_cast<size_t>(-1);

// Plain char may be signed: 0xB0 would then read as -80 and fail a range test such as 0x81 to
// 0xFE.
inline u8 Byte(std::string_view s, size_t i) {
    return static_cast<u8>(s[i]);
}

inline u8 FoldAscii(u8 c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<u8>(c + 32) : c;
}

// Looks at raw bytes, so a trail byte in the letter range also answers true. That costs only the
// slower folded walk, because MatchesFolded still compares trail bytes exactly.
bool HasAsciiLetter(std::string_view s) {
    for (char ch : s) {
        u8 c = FoldAscii(static_cast<u8>(ch));
        if (c >= 'a' && c <= 'z')
            return true;
    }
    return false;
}

// Compares sought with the text at p (a character start), folding ASCII
// letters of single-byte characters only: trail bytes of double-byte
// characters are compared exactly, so two different Chinese characters never
// compare equal.
bool MatchesFolded(std::string_view text, size_t p, std::string_view sought) {
    // The caller guarantees p + m <= text.size(); nothing below checks the end of text.
    const size_t m = sought.size();
    size_t j = 0;
    while (j < m) {
        u8 t = Byte(text, p + j);
        u8 s = Byte(sought, j);
        if (RtIsLeadByte(t)) {
            if (t != s)
                return false;
            // When sought ends in this lead byte there is no trail byte to compare, and the lead
            // byte alone decides.
            if (j + 1 < m && Byte(text, p + j + 1) != Byte(sought, j + 1))
                return false;
            j += 2;
        } else {
            if (FoldAscii(t) != FoldAscii(s))
                return false;
            ++j;
        }
    }
    return true;
}

// Finds occurrences of a sought text in a text, walking it one character at
// a time from a base position. Candidates come from a fast byte search; each
// candidate is checked for a character start by looking back over the run of
// lead bytes before it (the byte after any other byte always begins a
// character), never further back than the last known character start, so a
// whole scan costs linear time.
class Scanner {
  public:
    // Without an ASCII letter in sought, folding can't change the outcome, so fold_ stays off and
    // the faster memmem path is used.
    Scanner(std::string_view text, std::string_view sought, bool ignoreCase)
        : text_(text), sought_(sought), fold_(ignoreCase && HasAsciiLetter(sought)) {}

    // Next occurrence that begins at or after base (a character start of the
    // walk) and ends at or before limit (a byte count); kNone if there is none.
    // On a match at p, the caller continues with a new base.
    size_t Next(size_t base, size_t limit) {
        // sought must not be empty: a match of length 0 would leave a replacing or splitting
        // caller at the same base for ever. The public functions return early in that case.
        const size_t m = sought_.size();
        const size_t n = text_.size();
        if (limit > n)
            limit = n;
        base_ = base;
        if (fold_)
            return NextFolded(limit);
        // from is where the byte search resumes, base_ the last known character start; a hit
        // counts only if IsCharStart confirms it.
        size_t from = base;
        while (from + m <= limit) {
            const void* hit = memmem(text_.data() + from, limit - from, sought_.data(), m);
            if (hit == nullptr)
                return kNone;
            size_t p = static_cast<size_t>(static_cast<const char*>(hit) - text_.data());
            if (IsCharStart(p)) {
                // A lead byte with nothing after it ends the walk.
                if (RtIsLeadByte(Byte(text_, p)) && p + 1 >= n)
                    return kNone;
                return p;
            }
            // p is a trail byte, so p + 1 begins a character.
            base_ = p + 1;
            from = p + 1;
        }
        return kNone;
    }

  private:
    // Counts the lead-range bytes directly before p: an even run pairs up into whole characters,
    // an odd one leaves p as a trail byte. In B0 A1 B0 A1 a search for A1 B0 hits offset 1; the
    // run before it is one byte long, so the hit is rejected and the search resumes at 2.
    bool IsCharStart(size_t p) {
        size_t q = p;
        while (q > base_ && RtIsLeadByte(Byte(text_, q - 1))) --q;
        bool start = ((p - q) % 2) == 0;
        base_ = start ? p : p + 1;
        return start;
    }

    // Moves by whole characters from a character start, so p needs no IsCharStart check here.
    size_t NextFolded(size_t limit) {
        const size_t m = sought_.size();
        const size_t n = text_.size();
        size_t p = base_;
        while (p + m <= limit) {
            if (RtIsLeadByte(Byte(text_, p)) && p + 1 >= n)
                return kNone;
            if (MatchesFolded(text_, p, sought_))
                return p;
            p += RtCharLengthAt(text_, p);
        }
        return kNone;
    }

    // Views only: the text and the sought text must outlive the scanner and stay unchanged while
    // it is in use.
    std::string_view text_;
    std::string_view sought_;
    bool fold_;
    size_t base_ = 0;
};

// Position after the character at p in the walk.
inline size_t StepChar(std::string_view text, size_t p) {
    return p + RtCharLengthAt(text, p);
}

// Copies the stretch before each match, then newText, and at last the tail. "a,b,c" with "," to
// "--" and count 1 gives "a--b,c". Only the source text is scanned, so a newText that contains
// oldText is not replaced again.
Text ReplaceImpl(std::string_view text, std::string_view oldText, std::string_view newText, int start,
                 int count, bool caseSensitive) {
    if (start < 1)
        start = 1;
    const size_t n = text.size();
    // A start past the end or a count of 0 returns the text unchanged, not empty.
    if (n == 0 || oldText.empty() || static_cast<size_t>(start) > n || count == 0)
        return Text(text);
    Scanner scanner(text, oldText, !caseSensitive);
    Text out;
    out.reserve(n);
    // Begins at 0 and not at start, so the bytes before start are carried into the result.
    size_t copied = 0;
    size_t base = static_cast<size_t>(start) - 1;
    int done = 0;
    while (count < 0 || done < count) {
        size_t p = scanner.Next(base, n);
        if (p == kNone)
            break;
        out.append(text.data() + copied, p - copied);
        out.append(newText);
        base = copied = p + oldText.size();
        ++done;
    }
    out.append(text.data() + copied, n - copied);
    return out;
}

// Sets *width whatever the answer is, because callers advance by it. p must be a character start
// inside the text.
bool IsBlankAt(std::string_view text, size_t p, size_t* width) {
    u8 c = Byte(text, p);
    if (c == ' ' || c == '\t') {
        *width = 1;
        return true;
    }
    if (c == 0xA1 && p + 1 < text.size() && Byte(text, p + 1) == 0xA1) {
        *width = 2;
        return true;
    }
    *width = RtCharLengthAt(text, p);
    return false;
}

}  // namespace

// --- cutting and measuring ---

int RtTextLength(std::string_view text) {
    return static_cast<int>(text.size());
}

// Cuts by bytes: n = 3 on two double-byte characters keeps the lead byte of the second.
// RtLeftTextWhole is the variant that stops at a character boundary.
Text RtLeftText(std::string_view text, int n) {
    if (n <= 0)
        return {};
    return Text(text.substr(0, static_cast<size_t>(n)));
}

Text RtRightText(std::string_view text, int n) {
    if (n <= 0)
        return {};
    size_t k = std::min(text.size(), static_cast<size_t>(n));
    return Text(text.substr(text.size() - k));
}

Text RtMidText(std::string_view text, int start, int length) {
    // substr throws when its offset lies past the end, hence the test on start; a length that is
    // too long is simply cut at the end of the text.
    if (start < 1 || static_cast<size_t>(start) > text.size() || length <= 0)
        return {};
    return Text(text.substr(static_cast<size_t>(start) - 1, static_cast<size_t>(length)));
}

Text RtSpaces(int n) {
    return n > 0 ? Text(static_cast<size_t>(n), ' ') : Text();
}

Text RtCharFromCode(int byteValue) {
    // Only the low 8 bits count: -80 and 176 give the same byte, so values from RtCharCodeAt can
    // be passed straight back.
    char c = static_cast<char>(byteValue & 0xFF);
    if (c == 0)
        return {};  // a text never holds a zero byte
    return Text(1, c);
}

// Answers a signed value: byte 0xB0 gives 176 - 256 = -80. A position outside the text gives 0,
// which no byte of a Text has.
int RtCharCodeAt(std::string_view text, int position) {
    if (position < 1 || static_cast<size_t>(position) > text.size())
        return 0;
    return static_cast<signed char>(text[static_cast<size_t>(position) - 1]);
}

Text RtPinyinOf(std::string_view character, int pronunciation) {
    if (character.size() < 2 || pronunciation < 1)
        return {};
    const char* readings = RtPinyinReadings(Byte(character, 0), Byte(character, 1));
    if (readings == nullptr)
        return {};
    // The readings are one string separated by spaces. For pronunciation 2 the loop drops the
    // first word and its space; running out of spaces means that there are fewer readings than
    // asked for.
    std::string_view list(readings);
    for (int k = 1; k < pronunciation; ++k) {
        size_t space = list.find(' ');
        if (space == std::string_view::npos)
            return {};
        list.remove_prefix(space + 1);
    }
    return Text(list.substr(0, list.find(' ')));
}

// --- searching and replacing ---

int RtFindText(std::string_view text, std::string_view sought, int start, bool ignoreCase) {
    if (start < 1)
        start = 1;
    const size_t n = text.size();
    // Tested before the empty sought text, so an empty text gives -1 even for an empty sought,
    // while a text that isn't empty gives 1.
    if (static_cast<size_t>(start) > n)
        return -1;
    if (sought.empty())
        return 1;
    Scanner scanner(text, sought, ignoreCase);
    size_t p = scanner.Next(static_cast<size_t>(start) - 1, n);
    return p == kNone ? -1 : static_cast<int>(p + 1);
}

// A start above 0 bounds where a match may end: it must lie wholly before byte start. "abc" in
// "abcabc" is found at 4 without a start, but at 1 with start 6, as only the first 5 bytes are
// searched.
int RtFindTextReverse(std::string_view text, std::string_view sought, int start, bool ignoreCase) {
    const size_t n = text.size();
    size_t limit = n;
    if (start > 0) {
        if (start <= 1)
            return -1;
        limit = std::min(n, static_cast<size_t>(start) - 1);
    }
    if (limit == 0)
        return -1;
    if (sought.empty())
        return 1;
    Scanner scanner(text, sought, ignoreCase);
    size_t last = kNone;
    // Character starts are known only from the front, so the scan runs forward and keeps the last
    // hit. It goes on one character after each hit, not after the whole match, so overlapping ones
    // count: "aa" in "aaa" gives 2.
    size_t base = 0;
    for (;;) {
        size_t p = scanner.Next(base, limit);
        if (p == kNone)
            break;
        last = p;
        base = StepChar(text, p);
    }
    return last == kNone ? -1 : static_cast<int>(last + 1);
}

Text RtReplaceText(std::string_view text, std::string_view oldText, std::string_view newText, int start,
                   int count, bool caseSensitive) {
    return ReplaceImpl(text, oldText, newText, start, count, caseSensitive);
}

// Empty pieces between delimiters are kept, but a delimiter at the end adds none: "a,,b," gives
// "a", "" and "b".
TextArray RtSplitText(std::string_view text, std::string_view delimiter, int maxParts) {
    TextArray parts;
    if (text.empty() || maxParts == 0)
        return parts;
    if (delimiter.empty()) {
        parts.emplace_back(text);
        return parts;
    }
    const size_t n = text.size();
    const size_t limitParts = maxParts < 0 ? static_cast<size_t>(-1) : static_cast<size_t>(maxParts);
    Scanner scanner(text, delimiter, false);
    size_t pieceStart = 0;
    for (;;) {
        size_t p = scanner.Next(pieceStart, n);
        if (p == kNone)
            break;
        parts.emplace_back(text.substr(pieceStart, p - pieceStart));
        pieceStart = p + delimiter.size();
        // The rest of the text is dropped once the limit is reached, not joined to the last piece:
        // "a,b,c" with maxParts 2 gives "a" and "b".
        if (parts.size() >= limitParts)
            return parts;
    }
    if (pieceStart < n)
        parts.emplace_back(text.substr(pieceStart));
    return parts;
}

// Orders by unsigned byte value, and a text that is a prefix of the other comes first. B0 41 and
// B0 61 differ even when case is ignored, since 41 and 61 are trail bytes there.
int RtCompareText(std::string_view a, std::string_view b, bool caseSensitive) {
    const size_t k = std::min(a.size(), b.size());
    bool trail = false;  // whether index i of a (and of b, while equal) is a trail byte
    for (size_t i = 0; i < k; ++i) {
        u8 x = Byte(a, i);
        u8 y = Byte(b, i);
        if (!caseSensitive && !trail) {
            x = FoldAscii(x);
            y = FoldAscii(y);
        }
        if (x != y)
            return x < y ? -1 : 1;
        // One flag serves both texts because they are equal up to here. A byte in the lead range
        // that is itself a trail byte must not start another character, hence the test on trail.
        trail = !trail && RtIsLeadByte(x);
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

// --- trimming and case ---
// Blanks are the ASCII space, the tab and the double-byte space of GBK
// (0xA1 0xA1, recognised only where a character begins). Line ends are not
// blanks.

Text RtTrim(std::string_view text) {
    const size_t n = text.size();
    size_t p = 0;
    size_t width = 0;
    while (p < n && IsBlankAt(text, p, &width)) p += width;
    size_t first = p;
    size_t end = p;  // end of the last character that is not blank
    // Walks forward to the end instead of back from it: a space byte that follows a lead byte
    // belongs to that character and has to stay. Blanks between other characters are kept, as end
    // moves only past characters that are not blank.
    while (p < n) {
        bool blank = IsBlankAt(text, p, &width);
        p += width;
        if (!blank)
            end = p;
    }
    return Text(text.substr(first, end - first));
}

Text RtRemoveSpaces(std::string_view text) {
    const size_t n = text.size();
    Text out;
    out.reserve(n);
    size_t p = 0;
    size_t width = 0;
    while (p < n) {
        bool blank = IsBlankAt(text, p, &width);
        if (!blank)
            out.append(text.data() + p, width);
        p += width;
    }
    return out;
}

Text RtToLower(std::string_view text) {
    Text out(text);
    const size_t n = out.size();
    for (size_t i = 0; i < n; ++i) {
        u8 c = static_cast<u8>(out[i]);
        if (RtIsLeadByte(c)) {
            ++i;  // the trail byte of a double-byte character stays as it is
        } else {
            out[i] = static_cast<char>(FoldAscii(c));
        }
    }
    return out;
}

// --- conversions ---

Text RtToText(int value) {
    return std::to_string(value);
}

Text RtToText(double value) {
    // Same as "%.13g" in the C locale, whatever locale the program runs in.
    char buf[64];
    auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 13);
    if (result.ec != std::errc())
        return {};
    return Text(buf, result.ptr);
}

Text RtToText(bool value) {
    return value ? GBK("真") : GBK("假");
}

Text RtToText(const Bytes& value) {
    // Stops at the first zero byte to keep the rule for texts: 41 00 42 becomes "A".
    auto zero = std::find(value.begin(), value.end(), std::uint8_t{0});
    return Text(value.begin(), zero);
}

Text RtToText(std::string_view value) {
    return Text(value);
}

Text RtToText(const char* value) {
    // Building a std::string from a null pointer is undefined, so null becomes the empty text.
    return value ? Text(value) : Text();
}

// Takes leading spaces and tabs, one sign and the digits up to the first other byte: " -12ab"
// gives -12, and a text without digits gives 0.
int RtToInt(std::string_view text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < n && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Capping after each digit keeps value from overflowing however long the number is. The
        // cap is one above INT_MAX so that "-2147483648" still reaches INT_MIN; without the minus,
        // the clamp below brings it down to 2147483647.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

int RtToInt(const char* text) {
    return text ? RtToInt(std::string_view(text)) : 0;
}

int RtToInt(bool value) {
    return value ? 1 : 0;
}

Bytes RtToBytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// Low byte first on any machine, because it shifts instead of copying memory: 258 gives 02 01 00
// 00.
Bytes RtToBytes(int value) {
    auto u = static_cast<std::uint32_t>(value);
    return Bytes{static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
                 static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)};
}

Text RtBytesGetValue(const Bytes& bytes, int typeCode, int offset) {
    if (typeCode != 10 || offset < 0 || static_cast<size_t>(offset) >= bytes.size())
        return {};
    auto first = bytes.begin() + offset;
    // Without a zero byte the text runs to the end of the bytes.
    auto zero = std::find(first, bytes.end(), std::uint8_t{0});
    return Text(first, zero);
}

// --- byte sets ---

int RtBytesLength(const Bytes& bytes) {
    return static_cast<int>(bytes.size());
}

Bytes RtLeftBytes(const Bytes& bytes, int n) {
    if (n <= 0)
        return {};
    size_t k = std::min(bytes.size(), static_cast<size_t>(n));
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(k));
}

Bytes RtZeroBytes(int n) {
    return n > 0 ? Bytes(static_cast<size_t>(n), 0) : Bytes();
}

Bytes RtRepeatBytes(int count, const Bytes& bytes) {
    Bytes out;
    if (count <= 0 || bytes.empty())
        return out;
    out.reserve(bytes.size() * static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

// Copies the bytes, so the memory may go afterwards; the caller vouches that length bytes are
// readable at address.
Bytes RtMemToBytes(const void* address, int length) {
    if (address == nullptr || length <= 0)
        return {};
    const auto* p = static_cast<const std::uint8_t*>(address);
    return Bytes(p, p + length);
}

Bytes RtJoinBytes(const Bytes& a, const Bytes& b) {
    Bytes out;
    out.reserve(a.size() + b.size());
    out.insert(out.end(), a.begin(), a.end());
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

Bytes RtJoinBytes(const Bytes& a, std::string_view text) {
    Bytes out;
    out.reserve(a.size() + text.size());
    out.insert(out.end(), a.begin(), a.end());
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

// --- text buffer ---

void RtTextBufInit(RtTextBuf& buffer) {
    buffer.content.clear();
}

void RtTextBufFree(RtTextBuf& buffer) {
    // Swapping with an empty temporary gives the memory back, which clear need not do. The buffer
    // stays usable.
    Text().swap(buffer.content);
}

void RtTextBufAppend(RtTextBuf& buffer, std::string_view text) {
    buffer.content.append(text);
}

void RtTextBufReplace(RtTextBuf& buffer, std::string_view oldText, std::string_view newText, int start,
                      int count, bool caseSensitive) {
    // The result is complete before it is assigned, so oldText or newText may be views into this
    // same buffer.
    buffer.content = ReplaceImpl(buffer.content, oldText, newText, start, count, caseSensitive);
}

int RtTextBufLength(const RtTextBuf& buffer) {
    return static_cast<int>(buffer.content.size());
}

Text RtTextBufMid(const RtTextBuf& buffer, int start, int length) {
    return RtMidText(buffer.content, start, length);
}

// --- numbers and bits ---

int RtBitAnd(int a, int b, int c, int d) {
    // The defaults for c and d are -1, all bits set, and leave the result as it is; RtBitOr uses 0
    // for the same purpose.
    return a & b & c & d;
}

int RtBitOr(int a, int b, int c, int d) {
    return a | b | c | d;
}

double RtAbs(double value) {
    return value < 0 ? -value : value;
}
