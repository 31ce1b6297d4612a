#include "Translator.h"

#include "Catalogue.h"
#include "Encoding.h"
#include "GbkLiteral.h"
#include "Lookups.h"
#include "NameMatcher.h"
#include "RegexSearch.h"
#include "RtFiles.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using Byte = unsigned char;

const Byte* ByteData(std::string_view text) {
    return reinterpret_cast<const Byte*>(text.data());
}

// White space as the engine's "\s" takes it: space, TAB, LF, VT, FF, CR.
bool IsBlank(Byte c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

bool IsSchemeChar(unsigned c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.';
}

// The first of s[from, n) that is one of the four bytes; n when none.
size_t FindByte(const Byte* s, size_t from, size_t n, Byte a, Byte b, Byte c, Byte d) {
    size_t i = from;
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(static_cast<char>(a));
    const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
    const __m128i vc = _mm_set1_epi8(static_cast<char>(c));
    const __m128i vd = _mm_set1_epi8(static_cast<char>(d));
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(x, vb)),
                                         _mm_or_si128(_mm_cmpeq_epi8(x, vc), _mm_cmpeq_epi8(x, vd)));
        const int mask = _mm_movemask_epi8(hit);
        if (mask != 0)
            return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    for (; i < n; ++i) {
        if (s[i] == a || s[i] == b || s[i] == c || s[i] == d)
            return i;
    }
    return n;
}

// Whether the name a[0, la) equals b[0, lb); the texts they lie in end at
// aLimit and bLimit, so short names are compared with two 16-byte loads.
bool SameName(const char* a, size_t la, const char* aLimit, const char* b, size_t lb, const char* bLimit) {
    if (la != lb)
        return false;
    if (la <= 16 && a + 16 <= aLimit && b + 16 <= bLimit) {
        // The bytes past the names are masked off.
        std::uint64_t a0, a1, b0, b1;
        std::memcpy(&a0, a, 8);
        std::memcpy(&a1, a + 8, 8);
        std::memcpy(&b0, b, 8);
        std::memcpy(&b1, b + 8, 8);
        const std::uint64_t m0 = la >= 8 ? ~0ull : (1ull << (8 * la)) - 1;
        const std::uint64_t m1 = la >= 16 ? ~0ull : la <= 8 ? 0 : (1ull << (8 * (la - 8))) - 1;
        return (((a0 ^ b0) & m0) | ((a1 ^ b1) & m1)) == 0;
    }
    return std::memcmp(a, b, la) == 0;
}

// The same for two names that lie in one text ending at limit.
bool SameBytes(const char* a, const char* b, size_t la, size_t lb, const char* limit) {
    return SameName(a, la, limit, b, lb, limit);
}

// The output of a pass, written in many short pieces: it always keeps 16
// bytes of room past its end, so a piece of up to 16 bytes is copied with one
// unaligned 16-byte store (when its source may be read that far).
class OutputBuffer {
  public:
    void Reserve(size_t n) {
        if (n + kSlack > text_.size())
            text_.resize(n + kSlack);
    }
    size_t Size() const { return size_; }
    const char* Data() const { return text_.data(); }
    // A piece of a text that ends at limit (nullptr: copy exactly).
    void Append(const char* p, size_t n, const char* limit) {
        if (size_ + n + kSlack > text_.size())
            Grow(n);
        char* w = text_.data() + size_;
        if (n <= 16 && limit && p + 16 <= limit) {
            std::memcpy(w, p, 16);
        } else {
            std::memcpy(w, p, n);
        }
        size_ += n;
    }
    // A piece that may be read 16 bytes on (one of another OutputBuffer's).
    void AppendPadded(const char* p, size_t n) {
        if (size_ + n + kSlack > text_.size())
            Grow(n);
        char* w = text_.data() + size_;
        if (n <= 16) {
            std::memcpy(w, p, 16);
        } else {
            std::memcpy(w, p, n);
        }
        size_ += n;
    }
    Text Take() {
        text_.resize(size_);
        size_ = 0;
        return std::move(text_);
    }

  private:
    static constexpr size_t kSlack = 16;
    void Grow(size_t n) { text_.resize(std::max(text_.size() * 2, size_ + n + kSlack + 64)); }
    Text text_;
    size_t size_ = 0;
};

// The first byte of 0x80 or more in s[from, n); n when none.
size_t NextHighByte(const Byte* s, size_t from, size_t n) {
    size_t i = from;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        const int mask = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
        if (mask != 0)
            return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    while (i < n && s[i] < 0x80) ++i;
    return i;
}

// The ASCII form of the full-width punctuation mark lead, trail; 0 for
// another character.
char AsciiPunctuation(Byte lead, Byte trail) {
    if (lead == 0xA3) {
        switch (trail) {
            case 0xAC:
                return ',';  // ，
            case 0xA8:
                return '(';  // （
            case 0xA9:
                return ')';  // ）
            case 0xBB:
                return ';';  // ；
            default:
                return 0;
        }
    }
    if (lead == 0xA1 && (trail == 0xB0 || trail == 0xB1 || trail == 0xAE || trail == 0xAF))
        return '"';  // “ ” ‘ ’
    return 0;
}

// --- quoted literals ---

// Steps through the characters of a literal from `from`: a backslash takes
// the next character with it, CR or LF ends the literal unclosed. True with
// at the place of the first character that closes(place) accepts; false with
// at the place where the scan stopped.
template <class Closes>
bool ScanLiteral(const Byte* s, size_t n, size_t from, Closes&& closes, size_t& at) {
    size_t k = from;
    while (k < n && s[k] != '\r' && s[k] != '\n') {
        if (closes(k)) {
            at = k;
            return true;
        }
        if (s[k] == '\\') {
            if (k + 1 >= n || s[k + 1] == '\r' || s[k + 1] == '\n')
                break;
            k += 1 + gbkchar::Length(s + k + 1, n - k - 1);
        } else {
            k += gbkchar::Length(s + k, n - k);
        }
    }
    at = k;
    return false;
}

// The ends of quoted literals. A double or single quote opens a literal when
// a quote of its kind follows before the line ends (CR or LF); inside, a
// backslash takes the next character with it (PHP's escapes: \" and \\ in
// double-quoted, \' and \\ in single-quoted literals), and a double-byte
// character is one character, so its trail byte 0x5C is no backslash.
// Quotes are asked in increasing order. Once a quote opened nothing, every
// later quote of its kind before the place where that scan stopped opens
// nothing either (it was the second character of an escape there, so a scan
// from it steps as that one did): each stretch is read about once.
class LiteralEnds {
  public:
    static constexpr size_t kNone = static_cast<size_t>(-1);
    LiteralEnds(const Byte* s, size_t n) : s_(s), n_(n) {}

    // The closing quote of the literal that the quote at open opens; kNone
    // when it opens none.
    size_t Close(size_t open) {
        const Byte quote = s_[open];
        size_t& failed = quote == '"' ? failedDouble_ : failedSingle_;
        if (open < failed)
            return kNone;
        // Quotes, CR and LF are below every trail byte: up to the first
        // backslash byte a byte search finds exactly the characters.
        const size_t j = FindByte(s_, open + 1, n_, quote, '\r', '\n', '\\');
        if (j >= n_ || s_[j] != '\\') {
            if (j < n_ && s_[j] == quote)
                return j;
            failed = j;
            return kNone;
        }
        size_t at = 0;
        if (ScanLiteral(
                s_, n_, open + 1, [&](size_t k) { return s_[k] == quote; }, at))
            return at;
        failed = at;
        return kNone;
    }

  private:
    const Byte* s_;
    size_t n_;
    size_t failedDouble_ = 0;
    size_t failedSingle_ = 0;
};

// Whether a full-width quote (one that becomes a double quote) starts at p,
// a character start.
bool FullWidthQuoteAt(const Byte* s, size_t n, size_t p) {
    return p + 1 < n && AsciiPunctuation(s[p], s[p + 1]) == '"';
}

// Whether the full-width quote at p is a double one (“ ”) rather than a
// single one (‘ ’).
bool FullWidthDoubleAt(const Byte* s, size_t p) {
    return s[p + 1] == 0xB0 || s[p + 1] == 0xB1;
}

// The ends of the literals that full-width quotes outside ASCII-quoted
// literals open, as the double quotes they become: up to the next double
// quote or full-width quote of the opening one's kind on the line (a
// backslash takes the next character with it), so that “…‘…’…” and ‘…“…”…’
// are one text each, holding the quotes of the other kind. Inside such a
// literal a single quote opens nothing. Quotes are asked in increasing order;
// as with LiteralEnds, once one opened nothing, every later one of its kind
// up to where its scan stopped opens nothing either.
class FullWidthLiteralEnds {
  public:
    static constexpr size_t kNone = LiteralEnds::kNone;
    FullWidthLiteralEnds(const Byte* s, size_t n) : s_(s), n_(n) {}

    // The closing quote of the literal that the full-width quote at open
    // opens; kNone when it opens none.
    size_t Close(size_t open) {
        const bool isDouble = FullWidthDoubleAt(s_, open);
        size_t& failed = isDouble ? failedDouble_ : failedSingle_;
        if (open < failed)
            return kNone;
        size_t at = 0;
        auto closes = [&](size_t k) {
            return s_[k] == '"' || (FullWidthQuoteAt(s_, n_, k) && FullWidthDoubleAt(s_, k) == isDouble);
        };
        if (ScanLiteral(s_, n_, open + 2, closes, at))
            return at;
        failed = at;
        return kNone;
    }
    // The place after the closing quote close.
    size_t After(size_t close) const { return close + (s_[close] == '"' ? 1 : 2); }

  private:
    const Byte* s_;
    size_t n_;
    size_t failedDouble_ = 0;
    size_t failedSingle_ = 0;
};

// The non-empty contents of the literals in a text whose full-width quotes
// are about to become double quotes: those that ASCII quotes open, and those
// that full-width quotes outside them open (FullWidthLiteralEnds), so that
// "“it's”" stays one text. fullWidth tells the second kind.
struct TextLiteral {
    size_t first, second;
    bool fullWidth;
    bool inDouble;  // a full-width one opened by “ or ”
};
std::vector<TextLiteral> TextLiteralContents(std::string_view text) {
    std::vector<TextLiteral> spans;
    const Byte* s = ByteData(text);
    const size_t n = text.size();
    LiteralEnds literals(s, n);
    FullWidthLiteralEnds fullWidth(s, n);
    // The first ASCII quote at or after p (n when none); ASCII bytes other
    // than quotes are passed in one step.
    size_t quote = FindByte(s, 0, n, '"', '\'', '\'', '\'');
    size_t p = 0;
    while (p < n) {
        if (quote < p)
            quote = FindByte(s, p, n, '"', '\'', '\'', '\'');
        p = NextHighByte(s, p, quote);
        if (p >= n)
            break;
        const Byte b = s[p];
        if (b == '"' || b == '\'') {
            const size_t close = literals.Close(p);
            if (close == LiteralEnds::kNone) {
                ++p;
                continue;
            }
            if (close > p + 1)
                spans.push_back({p + 1, close, false, false});
            p = close + 1;
            continue;
        }
        if (!FullWidthQuoteAt(s, n, p)) {
            p += gbkchar::Length(s + p, n - p);
            continue;
        }
        const size_t close = fullWidth.Close(p);
        if (close == FullWidthLiteralEnds::kNone) {
            p += 2;
            continue;
        }
        if (close > p + 2)
            spans.push_back({p + 2, close, true, FullWidthDoubleAt(s, p)});
        p = fullWidth.After(close);
    }
    return spans;
}

// --- statement ends ---

// Byte classes of the statement-end pass: 0 blank ("\s": space, TAB, LF, VT,
// FF, CR), 1 other, 2 a byte that may start a quote or a comment mark. All of
// class 0 and 2 lie below 0x40, so none is ever the trail byte of a
// double-byte character and a byte search finds exactly the characters. For
// lines that may hold a full-width quote, the bytes of 0x80 or more are of
// class 3: there characters are stepped over whole.
struct ByteClasses {
    unsigned char of[256];
    explicit ByteClasses(bool characters) {
        for (int b = 0; b < 256; ++b) of[b] = b >= 0x80 && characters ? 3 : 1;
        for (int b : {' ', '\t', '\n', '\v', '\f', '\r'}) of[b] = 0;
        for (int b : {'"', '\'', '/', '*'}) of[b] = 2;
    }
};
const ByteClasses kClasses(false);
const ByteClasses kCharacterClasses(true);

// Whether positions of a line (asked in increasing order) are character
// starts as the engine decodes the line; steps on from the last answer, so a
// line is decoded once however many positions are asked.
class CharStarts {
  public:
    CharStarts(const Byte* s, size_t n) : s_(s), n_(n) {}
    bool IsStart(size_t p) {
        while (known_ < p) known_ += gbkchar::Length(s_ + known_, n_ - known_);
        return known_ == p;
    }

  private:
    const Byte* s_;
    size_t n_;
    size_t known_ = 0;
};

// Whether the "//" at i follows an address's scheme ("http:"): a ":" after a
// letter, digit, "+", "-" or "." that is a character of its own.
bool SchemeBefore(const Byte* s, size_t i, CharStarts& starts) {
    return i >= 2 && s[i - 1] == ':' && IsSchemeChar(s[i - 2]) && (s[i - 2] < 0x40 || starts.IsStart(i - 2));
}

// What the statement-end pass needs to know of a line besides its own text.
struct LineShape {
    bool code = false;         // the line holds code outside comments
    size_t head = 0;           // the place of its first byte of code
    bool openBracket = false;  // its code ends inside an open "(" or "["
    bool text = false;         // it ends inside a text over several lines: it stays as it is
    size_t from = 0;           // where its own code begins (after the end of such a text)
};

bool IsNameByte(Byte b) {
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '_' ||
           b >= 0x80;
}

// The identifier of a heredoc or nowdoc opener ("<<<ID", "<<<'ID'",
// "<<<\"ID\"") at i, when nothing but blanks follows it on its line.
std::string_view HeredocOpener(const Byte* s, size_t n, size_t i) {
    if (i + 3 >= n || s[i] != '<' || s[i + 1] != '<' || s[i + 2] != '<')
        return {};
    size_t k = i + 3;
    while (k < n && (s[k] == ' ' || s[k] == '\t')) ++k;
    const Byte quote = k < n && (s[k] == '\'' || s[k] == '"') ? s[k] : 0;
    if (quote)
        ++k;
    const size_t first = k;
    if (k >= n || !IsNameByte(s[k]) || (s[k] >= '0' && s[k] <= '9'))
        return {};
    while (k < n && IsNameByte(s[k])) ++k;
    const size_t last = k;
    if (quote && (k >= n || s[k++] != quote))
        return {};
    while (k < n && IsBlank(s[k])) ++k;
    if (k < n)
        return {};
    return std::string_view(reinterpret_cast<const char*>(s) + first, last - first);
}

// The closing quote of a PHP text from `from` on, over line ends (a
// backslash takes the next character with it); n when there is none.
size_t CloseText(const Byte* s, size_t n, size_t from, Byte quote) {
    size_t k = from;
    while (k < n && s[k] != quote) {
        if (s[k] == '\\')
            ++k;
        if (k < n)
            k += gbkchar::Length(s + k, n - k);
    }
    return std::min(k, n);
}

// The ASCII bytes that LineShapes looks at once a line's code has begun:
// quotes, comment marks, brackets, "<" and "?" (of the other characters only
// the full-width quotes and brackets count).
struct ShapeBytes {
    bool of[128] = {};
    ShapeBytes() {
        for (int b : {'"', '\'', '/', '#', '<', '?', '(', ')', '[', ']', '{', '}'}) of[b] = true;
    }
};
const ShapeBytes kShapeBytes;

// The length of the PHP opening tag at i ("<?php" in any letter case, then a
// blank or the end, or "<?="); 0 when there is none.
size_t PhpOpenTagAt(const Byte* s, size_t n, size_t i) {
    if (i + 2 >= n || s[i] != '<' || s[i + 1] != '?')
        return 0;
    if (s[i + 2] == '=')
        return 3;
    if (n - i < 5)
        return 0;
    for (size_t k = 0; k < 3; ++k) {
        if ((s[i + 2 + k] | 0x20) != "php"[k])
            return 0;
    }
    return i + 5 == n || IsBlank(s[i + 5]) ? 5 : 0;
}

// The place after the first PHP opening tag in s[from, n); n when none.
// With start: the place of the tag itself.
size_t AfterPhpOpenTag(const Byte* s, size_t n, size_t from, size_t* start = nullptr) {
    for (size_t i = from; i + 2 < n; ++i) {
        const void* hit = std::memchr(s + i, '<', n - i);
        if (!hit)
            break;
        i = static_cast<size_t>(static_cast<const Byte*>(hit) - s);
        if (const size_t length = PhpOpenTagAt(s, n, i)) {
            if (start)
                *start = i;
            return i + length;
        }
    }
    return n;
}

// Whether a text begins outside PHP: its first PHP tag is an opening one. A
// text without tags, or whose first tag closes PHP, is a piece of PHP.
bool BeginsOutsidePhp(std::string_view text) {
    size_t open = std::string_view::npos;
    AfterPhpOpenTag(ByteData(text), text.size(), 0, &open);
    return open != std::string_view::npos && text.substr(0, open).find("?>") == std::string_view::npos;
}

// Reads the lines of a text in order for the brackets that stay open at
// their ends, for the lines that hold only comments and for PHP's texts over
// several lines. Quoted literals are those of EndStatement and hold no
// brackets; a "//" (not after a scheme) or a "#" (not PHP's "#[") ends a
// line's code, and "/*" to "*/" is passed over, also across lines. An ASCII
// quote that opens no literal on its line opens a text that goes on up to
// the next quote of its kind (a backslash taking the next character with
// it), as does a heredoc up to the line that begins with its identifier;
// the lines that end inside such a text stay as they are. A closing bracket
// closes the innermost open one of its kind and any still open inside it.
// Text outside PHP ("?>", also in a line comment, up to the next "<?php" or
// "<?=") holds no quotes, comments or brackets.
class LineShapes {
  public:
    explicit LineShapes(bool outsidePhp) : outsidePhp_(outsidePhp) {}

    LineShape Read(const Byte* s, size_t n) {
        LineShape shape;
        LiteralEnds literals(s, n);
        FullWidthLiteralEnds fullWidth(s, n);
        CharStarts starts(s, n);
        size_t i = 0;
        auto code = [&](size_t at) {
            if (!shape.code)
                shape.head = at;
            shape.code = true;
        };
        if (!heredoc_.empty()) {
            size_t k = 0;
            while (k < n && IsBlank(s[k])) ++k;
            const bool closes = n - k >= heredoc_.size() &&
                                std::memcmp(s + k, heredoc_.data(), heredoc_.size()) == 0 &&
                                (k + heredoc_.size() == n || !IsNameByte(s[k + heredoc_.size()]));
            if (!closes) {
                shape.text = true;
                return shape;
            }
            code(k);
            i = shape.from = k + heredoc_.size();
            heredoc_.clear();
        } else if (textQuote_) {
            const size_t at = CloseText(s, n, 0, textQuote_);
            if (at >= n) {
                shape.text = true;
                return shape;
            }
            code(0);
            textQuote_ = 0;
            i = shape.from = at + 1;
        }
        while (i < n) {
            if (outsidePhp_) {
                size_t k = i;
                while (k < n && IsBlank(s[k])) ++k;
                if (k < n)
                    code(k);
                size_t tag = n;
                i = AfterPhpOpenTag(s, n, k, &tag);
                if (tag == n)
                    break;
                outsidePhp_ = false;
                continue;
            }
            if (inComment_) {
                while (i + 1 < n && !(s[i] == '*' && s[i + 1] == '/')) ++i;
                if (i + 1 >= n)
                    break;
                i += 2;
                inComment_ = false;
                continue;
            }
            if (shape.code) {  // past the line's first code only some bytes matter
                while (i < n) {
                    const Byte c = s[i];
                    if (c < 0x80) {
                        if (kShapeBytes.of[c])
                            break;
                        ++i;
                    } else if (c == 0xA1 || c == 0xA3) {  // the leads of full-width quotes and brackets
                        break;
                    } else {
                        i += gbkchar::Length(s + i, n - i);
                    }
                }
                if (i >= n)
                    break;
            }
            const Byte b = s[i];
            if (IsBlank(b)) {
                ++i;
                continue;
            }
            code(i);
            if (b >= 0x80) {
                size_t j = FullWidthLiteralEnds::kNone;
                if (FullWidthQuoteAt(s, n, i))
                    j = fullWidth.Close(i);
                else if (i + 1 < n)
                    Bracket(AsciiPunctuation(b, s[i + 1]));  // "（" and "）" are the brackets they become
                i = j != FullWidthLiteralEnds::kNone ? fullWidth.After(j) : i + gbkchar::Length(s + i, n - i);
                continue;
            }
            if (b == '"' || b == '\'') {
                size_t j = literals.Close(i);
                if (j == LiteralEnds::kNone) {
                    j = CloseText(s, n, i + 1, b);
                    if (j >= n) {
                        textQuote_ = b;
                        shape.text = true;
                        break;
                    }
                }
                i = j + 1;
                continue;
            }
            if (b == '<') {
                const std::string_view id = HeredocOpener(s, n, i);
                if (!id.empty()) {
                    heredoc_.assign(id);
                    shape.text = true;
                    break;
                }
            }
            const Byte next = i + 1 < n ? s[i + 1] : 0;
            if ((b == '/' && next == '/' && !SchemeBefore(s, i, starts)) || (b == '#' && next != '[')) {
                if (shape.head == i)
                    shape.code = false;
                // A line comment ends at "?>", which leaves PHP.
                const void* close = i + 2 < n ? memmem(s + i + 1, n - i - 1, "?>", 2) : nullptr;
                if (close == nullptr)
                    break;
                i = static_cast<size_t>(static_cast<const Byte*>(close) - s) + 2;
                outsidePhp_ = true;
                continue;
            }
            if (b == '?' && next == '>') {
                outsidePhp_ = true;
                i += 2;
                continue;
            }
            if (b == '/' && next == '*') {
                if (shape.head == i)
                    shape.code = false;
                inComment_ = true;
                i += 2;
                continue;
            }
            Bracket(static_cast<char>(b));
            ++i;
        }
        shape.openBracket = !open_.empty() && open_.back() != '{';
        return shape;
    }

  private:
    void Bracket(char b) {
        if (b == '(' || b == '[' || b == '{') {
            open_.push_back(b);
        } else if (b == ')' || b == ']' || b == '}') {
            const char opener = b == ')' ? '(' : b == ']' ? '[' : '{';
            const auto it = std::find(open_.rbegin(), open_.rend(), opener);
            if (it != open_.rend())
                open_.erase(std::prev(it.base()), open_.end());
        }
    }

    bool outsidePhp_;
    bool inComment_ = false;
    std::vector<char> open_;
    Byte textQuote_ = 0;  // the quote of a text that goes on in the next line
    Text heredoc_;        // the identifier of a heredoc that goes on
};

// What decides a line's end besides its own last character: whether it
// holds code outside comments (a line of comments only keeps the plain rule),
// and whether its statement goes on in the next line.
struct LineEnd {
    bool code;
    bool goesOn;
    bool text = false;  // the line ends inside a text over several lines: it stays
    size_t from = 0;    // where its code begins when it begins inside such a text
};

// Whether a line whose code begins at h (n bytes on) carries on the
// statement of the line before: it begins with "->", "?->", ".", "&&", "||",
// "?" (not "?>", blanks between them or not) or ":".
bool ContinuesStatement(const Byte* h, size_t n) {
    const Byte next = n > 1 ? h[1] : 0;
    if (h[0] == '?') {
        size_t k = 1;
        while (k < n && IsBlank(h[k])) ++k;
        return k == n || h[k] != '>';
    }
    switch (h[0]) {
        case '-':
            return next == '>';
        case '.':
        case ':':
            return true;
        case '&':
        case '|':
            return next == h[0];
        default:
            return false;
    }
}

// Whether a statement cannot end in the character c (after prev, 0 when that
// is no character of one byte): a "," or a binary operator ("&&", "||", ".",
// "+", "-", "*", "/", "%", "=" and the assignments, "=>", "->", "??", "?",
// "&", "|", "^"), but not "++" or "--".
bool EndsInOperator(char c, char prev) {
    switch (c) {
        case ',':
        case '&':
        case '|':
        case '^':
        case '.':
        case '*':
        case '/':
        case '%':
        case '=':
        case '?':
            return true;
        case '+':
        case '-':
            return prev != c;
        default:
            return false;
    }
}

// One line (a piece between CR LF pairs) with its statement end, appended to out.
//
// Quoted literals are those of ASCII quotes (LiteralEnds) and of full-width
// quotes outside them (FullWidthLiteralEnds), as the punctuation pass later
// sees them. The line comment starts at the first "//" that stands outside
// quoted literals, is not the "//" after an address's scheme ("http://") and does not
// open the line (a line that is only a comment is treated as code, which puts
// the ";" harmlessly at its end). A "/*" closed by a "*/" on the line is no
// code; a "/*" left open and then a "*/" outside literals cut what is left;
// marks inside literals, or with blanks between their two characters, are
// none. The code's last character decides: "_" is removed
// (the statement goes on), "{", "}", ";" and ">" need nothing, anything else
// gets a ";" directly after it, unless the next line with code begins with
// "{" (braceNext): then the line is the head of that block (an "if", "for" or
// "else" in Allman style) and stays as it is. A line with code (end.code)
// also stays when its statement goes on (end.goesOn: an open bracket, or the
// next line continues it) or its last character is a comma (also "，") or a
// binary operator (EndsInOperator). A line that ends inside a PHP text over
// several lines (end.text) stays as it is; one that begins inside such a
// text is read from the text's end (end.from).
// firstCode is the place of the line's first non-blank byte (its length
// when it has none).
void EndStatement(std::string_view line, size_t firstCode, bool braceNext, const LineEnd& end, Text& out) {
    if (end.text) {
        out.append(line);
        return;
    }
    const Byte* s = ByteData(line);
    const size_t n = line.size();
    constexpr size_t kNone = static_cast<size_t>(-1);
    size_t comment = n;
    size_t blockOpen = kNone;
    size_t blockClose = kNone;
    std::vector<std::pair<size_t, size_t>> inlineComments;  // "/*" to "*/" within the line
    CharStarts starts(s, n);
    LiteralEnds literals(s, n);
    FullWidthLiteralEnds fullWidth(s, n);
    // Every full-width quote begins with the byte 0xA1.
    const bool fullWidthQuotes = std::memchr(s + firstCode, 0xA1, n - firstCode) != nullptr;
    const unsigned char* classes = fullWidthQuotes ? kCharacterClasses.of : kClasses.of;
    size_t i = std::max(firstCode, end.from);
    while (i < n) {
        while (i < n && classes[s[i]] < 2) ++i;
        if (i >= n)
            break;
        const Byte b = s[i];
        if (b >= 0x80) {  // a character start: characters are stepped over whole
            if (FullWidthQuoteAt(s, n, i)) {
                const size_t j = fullWidth.Close(i);
                i = j == FullWidthLiteralEnds::kNone ? i + 2 : fullWidth.After(j);
            } else {
                i += gbkchar::Length(s + i, n - i);
            }
            continue;
        }
        if (b == '"' || b == '\'') {
            const size_t j = literals.Close(i);
            i = j == LiteralEnds::kNone ? i + 1 : j + 1;
            continue;
        }
        const Byte next = i + 1 < n ? s[i + 1] : 0;
        if (b == '/' && next == '/') {
            if (i > firstCode && !SchemeBefore(s, i, starts)) {
                comment = i;
                break;
            }
            i += 2;
            continue;
        }
        if (b == '/' && next == '*') {
            // A comment closed on the line is no code; an open one cuts it.
            const void* close = i + 3 < n ? memmem(s + i + 2, n - i - 2, "*/", 2) : nullptr;
            if (close == nullptr) {
                blockOpen = i;
                break;
            }
            const size_t j = static_cast<size_t>(static_cast<const Byte*>(close) - s) + 2;
            inlineComments.emplace_back(i, j);
            i = j;
            continue;
        }
        if (b == '*' && next == '/' && blockClose == kNone)
            blockClose = i;
        ++i;
    }
    size_t cut = comment;
    if (blockOpen != kNone && blockOpen + 2 <= cut)
        cut = blockOpen;
    if (blockClose != kNone && blockClose + 2 <= cut)
        cut = blockClose;

    // The code is the line before the cut without blanks; its last character
    // is found stepping as the text operations do (a lead byte takes the next
    // one with it).
    size_t count = 0;
    size_t lastNonBlank = 0;
    char head[5];
    bool pendingLead = false;
    bool lastDouble = false;
    Byte lastByte = 0;   // the last character's first byte
    Byte lastTrail = 0;  // and its second
    char before = 0;     // the character before it, 0 when it has two bytes
    auto skipped = inlineComments.begin();
    for (size_t k = firstCode; k < cut; ++k) {
        if (skipped != inlineComments.end() && k == skipped->first) {
            k = skipped->second - 1;
            ++skipped;
            continue;
        }
        const Byte b = s[k];
        if (kClasses.of[b] == 0)
            continue;
        if (count < 5)
            head[count] = static_cast<char>(b);
        ++count;
        lastNonBlank = k;
        if (pendingLead) {
            pendingLead = false;
            lastDouble = true;
            lastTrail = b;
        } else {
            before = lastDouble ? '\0' : static_cast<char>(lastByte);
            lastDouble = false;
            pendingLead = RtIsLeadByte(b);
            lastByte = b;
        }
    }
    if (count == 0) {
        out.append(line);
        return;
    }
    if (count == 5) {
        Text lowered(head, 5);
        if (RtToLower(lowered) == "<?php") {
            out.append(line);
            return;
        }
    }
    if (count == 2 && head[0] == '?' && head[1] == '>') {
        out.append(line);
        return;
    }
    const size_t place = lastNonBlank + 1;
    const char c = lastDouble ? '\0' : static_cast<char>(lastByte);
    // A PHP attribute ("#[...]") on a line of its own is no statement.
    const bool attribute = count >= 2 && head[0] == '#' && head[1] == '[';
    // A full-width comma is the comma it becomes.
    const bool comma = lastDouble && AsciiPunctuation(lastByte, lastTrail) == ',';
    if (c == '_') {
        out.append(line.substr(0, place - 1));
        out.append(line.substr(place));
    } else if (braceNext || c == '{' || c == '}' || c == ';' || c == '>') {
        out.append(line);
    } else if (end.code && (end.goesOn || comma || EndsInOperator(c, before) || (c == ']' && attribute))) {
        out.append(line);
    } else {
        out.append(line.substr(0, place));
        out.push_back(';');
        out.append(line.substr(place));
    }
}

// --- SDK references ---

struct SdkKeyword {
    std::vector<std::uint16_t> folds;
};

const SdkKeyword& Keyword() {
    static const SdkKeyword keyword = [] {
        SdkKeyword k;
        const Text& text = GBK("内部ZAV引入SDK");
        const std::uint32_t* info = gbkchar::InfoTable();
        const Byte* s = ByteData(text);
        for (size_t i = 0; i < text.size();) {
            const size_t len = gbkchar::Length(s + i, text.size() - i);
            k.folds.push_back(gbkchar::Fold(info[gbkchar::Code(s + i, len)]));
            i += len;
        }
        return k;
    }();
    return keyword;
}

// The next keyword at or after p (a character start), letters without case;
// sets end to the byte after it. -1 when there is none.
size_t FindKeyword(std::string_view text, size_t p, size_t& end) {
    const SdkKeyword& keyword = Keyword();
    const std::uint32_t* info = gbkchar::InfoTable();
    const Byte* s = ByteData(text);
    const size_t n = text.size();
    const std::uint16_t first = keyword.folds[0];
    while (p < n) {
        const size_t len = gbkchar::Length(s + p, n - p);
        if (len == 2 && gbkchar::Fold(info[gbkchar::Code(s + p, 2)]) == first) {
            size_t q = p + 2;
            size_t k = 1;
            for (; k < keyword.folds.size() && q < n; ++k) {
                const size_t l = gbkchar::Length(s + q, n - q);
                if (gbkchar::Fold(info[gbkchar::Code(s + q, l)]) != keyword.folds[k])
                    break;
                q += l;
            }
            if (k == keyword.folds.size()) {
                end = q;
                return p;
            }
        }
        p += len;
    }
    return static_cast<size_t>(-1);
}

// The ")" that closes the "(" at open in a reference's line, brackets inside
// quoted literals not counted; npos when the line holds none.
size_t ClosingBracket(std::string_view line, size_t open) {
    LiteralEnds literals(ByteData(line), line.size());
    int depth = 0;
    for (size_t k = 0; k < line.size(); ++k) {
        const char b = line[k];
        if (b == '"' || b == '\'') {
            const size_t q = literals.Close(k);
            if (q != LiteralEnds::kNone)
                k = q;
        } else if (k < open) {
            continue;
        } else if (b == '(') {
            ++depth;
        } else if (b == ')' && --depth == 0) {
            return k;
        }
    }
    return std::string_view::npos;
}

// SDK name and file of a reference's argument text.
void ParseSdkArgument(std::string_view argument, Text& name, Text& file) {
    Text arg = RtReplaceText(argument, "'", "");
    arg = RtReplaceText(arg, "\"", "");
    arg = RtReplaceText(arg, GBK("，"), ",");
    RegexSearch search;
    if (RtFindText(arg, ",") > 0) {
        search.Search("\\((.+),(.+)\\)", arg);
        name = search.SubMatch(1, 1);
        file = search.SubMatch(1, 2);
    } else {
        search.Search("\\((.+)\\)", arg);
        name = search.SubMatch(1, 1);
        file.clear();
    }
}

// The name pass over text with names resolved by resolve(name, length,
// terminal), which gives the English name in storage that may be read 16
// bytes past its end.
template <class Resolve>
Text ReplaceWith(std::string_view text, const translator::Spans& literals, const NameMatcher& matcher,
                 Resolve&& resolve) {
    const char* const base = text.data();
    const char* const limit = base + text.size();
    OutputBuffer out;
    out.Reserve(text.size() + text.size() / 4 + 16);
    // A literal's content is opaque: a boundary character that no name holds.
    auto segment = [&](size_t from, size_t to) {
        const std::string_view seg = text.substr(from, to - from);
        size_t copied = 0;
        NameMatcher::Scanner scanner(matcher, seg, 0, true);
        NameMatcher::Match m;
        while (scanner.Next(m)) {
            const char open = m.begin > 0 ? seg[m.begin - 1] : ' ';
            const char close = m.end < seg.size() ? seg[m.end] : ' ';
            out.Append(seg.data() + copied, m.begin - copied, limit);
            const char* name = seg.data() + m.begin;
            const size_t length = m.end - m.begin;
            if ((open == '"' && close == '"') || (open == '\'' && close == '\'')) {
                out.Append(name, length, limit);
            } else {
                const std::string_view english = resolve(name, length, m.terminal);
                out.AppendPadded(english.data(), english.size());
            }
            copied = m.end;
            if (m.end >= seg.size())
                break;
        }
        out.Append(seg.data() + copied, seg.size() - copied, limit);
    };
    size_t at = 0;
    for (const auto& [first, second] : literals) {
        segment(at, first);
        out.Append(base + first, second - first, limit);
        at = second;
    }
    segment(at, text.size());
    return out.Take();
}

// --- English names kept across translations ---

// The English names that earlier translations of one catalogue resolved, by
// the name as written, each with its library and the identity of the reading
// of that library it was taken from (CatalogueSnapshot::LibraryIdentity). An
// answer holds while its library's reading keeps that identity, so it is
// exactly what the snapshot of a later translation would give. Immutable once
// published; a translation that had to resolve names publishes a new memo.
struct NameMemo {
    struct Entry {
        std::uint32_t written = 0, length = 0;         // the name as written, in pool
        std::uint32_t english = 0, englishLength = 0;  // in pool
        std::int32_t library = 0;                      // 0: no library, the name gives ""
        std::int32_t terminal = 0;
        std::int32_t next = -1;  // the next entry of the same terminal
        std::uint64_t identity = 0;
    };
    // The lone entry of a terminal, when both its texts are short, in one
    // cache line: most matches need nothing else.
    struct alignas(64) Slot {
        char written[16];
        char english[16];  // read 16 bytes on when copied
        std::uint8_t length = 0;
        std::uint8_t englishLength = 0;
        bool inline_ = false;
        std::int32_t library = 0;
        std::uint64_t identity = 0;
    };
    std::shared_ptr<const NameMatcher> matcher;
    std::uint64_t generation = 0;
    std::vector<std::int32_t> heads;  // by terminal
    std::vector<Slot> slots;          // by terminal (published memos only)
    std::vector<Entry> entries;
    Text pool;  // ends in 16 bytes of padding, so that any piece may be read 16 bytes on

    // The entry of that name as written; -1 when none.
    int Find(const char* name, size_t length, int terminal, const char* limit) const {
        int e = heads[terminal];
        while (e >= 0) {
            const Entry& x = entries[e];
            if (SameName(pool.data() + x.written, x.length, pool.data() + pool.size(), name, length, limit)) {
                return e;
            }
            e = x.next;
        }
        return -1;
    }
    void Add(const Entry& from, const NameMemo& source) {
        Entry x = from;
        x.written = static_cast<std::uint32_t>(pool.size());
        pool.append(source.pool, from.written, from.length);
        x.english = static_cast<std::uint32_t>(pool.size());
        pool.append(source.pool, from.english, from.englishLength);
        x.next = heads[x.terminal];
        heads[x.terminal] = static_cast<std::int32_t>(entries.size());
        entries.push_back(x);
    }
    bool Full() const { return entries.size() >= kMaxEntries || pool.size() >= kMaxPool; }
    static constexpr size_t kMaxEntries = 1u << 20;
    static constexpr size_t kMaxPool = 64u << 20;
};

std::mutex gMemoLock;
std::shared_ptr<const NameMemo> gMemo;

// The names of one translation: answers of the published memo while their
// library's reading is unchanged, the rest resolved through this
// translation's snapshot and published at the end.
class MemoNames {
  public:
    explicit MemoNames(const std::shared_ptr<const NameMatcher>& matcher) : matcher_(matcher) {
        generation_ = CatalogueGeneration();
        {
            std::lock_guard<std::mutex> lock(gMemoLock);
            memo_ = gMemo;
        }
        if (memo_ && (memo_->matcher != matcher || memo_->generation != generation_))
            memo_.reset();
        fresh_.heads.assign(static_cast<size_t>(matcher->TerminalCount()), -1);
        fresh_.pool.assign(kPadding, '\0');
        identities_.assign(gLibraryPaths.size() + 1, 0);
    }

    std::string_view Resolve(const char* name, size_t length, int terminal, const char* limit) {
        if (memo_) {
            const NameMemo::Slot& slot = memo_->slots[terminal];
            if (slot.inline_ && SameName(slot.written, slot.length, slot.written + 16, name, length, limit) &&
                (slot.library == 0 || IdentityOf(slot.library) == slot.identity)) {
                return std::string_view(slot.english, slot.englishLength);
            }
            const int e = memo_->Find(name, length, terminal, limit);
            if (e >= 0) {
                const NameMemo::Entry& x = memo_->entries[e];
                if (x.library == 0 || IdentityOf(x.library) == x.identity) {
                    return std::string_view(memo_->pool.data() + x.english, x.englishLength);
                }
            }
        }
        int e = fresh_.Find(name, length, terminal, limit);
        if (e < 0) {
            const std::string_view written(name, length);
            NameMemo::Entry x;
            x.library = CatalogueSnapshot::LibraryNumberOf(written);
            x.identity = x.library == 0 ? 0 : IdentityOf(x.library);
            snapshot_.EnglishNameIn(x.library, written, english_);
            x.terminal = terminal;
            Text& pool = fresh_.pool;
            pool.resize(pool.size() - kPadding);
            x.written = static_cast<std::uint32_t>(pool.size());
            x.length = static_cast<std::uint32_t>(length);
            pool.append(written);
            x.english = static_cast<std::uint32_t>(pool.size());
            x.englishLength = static_cast<std::uint32_t>(english_.size());
            pool.append(english_);
            pool.append(kPadding, '\0');
            x.next = fresh_.heads[terminal];
            e = fresh_.heads[terminal] = static_cast<std::int32_t>(fresh_.entries.size());
            fresh_.entries.push_back(x);
        }
        const NameMemo::Entry& x = fresh_.entries[e];
        return std::string_view(fresh_.pool.data() + x.english, x.englishLength);
    }

    // Publishes the memo with this translation's answers, when it had any.
    void Publish() {
        if (fresh_.entries.empty())
            return;
        auto next = std::make_shared<NameMemo>();
        next->matcher = matcher_;
        next->generation = generation_;
        next->heads.assign(fresh_.heads.size(), -1);
        next->entries.reserve(fresh_.entries.size() + (memo_ ? memo_->entries.size() : 0));
        for (const NameMemo::Entry& x : fresh_.entries) next->Add(x, fresh_);
        if (memo_ && !next->Full()) {
            const char* end = fresh_.pool.data() + fresh_.pool.size();
            for (const NameMemo::Entry& x : memo_->entries) {
                if (next->Full())
                    break;
                const char* written = memo_->pool.data() + x.written;
                if (fresh_.Find(written, x.length, x.terminal, end) < 0)
                    next->Add(x, *memo_);
            }
        }
        next->pool.append(kPadding, '\0');
        next->slots.resize(next->heads.size());
        for (size_t t = 0; t < next->heads.size(); ++t) {
            const int e = next->heads[t];
            if (e < 0)
                continue;
            const NameMemo::Entry& x = next->entries[e];
            if (x.next >= 0 || x.length > 16 || x.englishLength > 16)
                continue;
            NameMemo::Slot& slot = next->slots[t];
            std::memcpy(slot.written, next->pool.data() + x.written, x.length);
            std::memcpy(slot.english, next->pool.data() + x.english, x.englishLength);
            slot.length = static_cast<std::uint8_t>(x.length);
            slot.englishLength = static_cast<std::uint8_t>(x.englishLength);
            slot.library = x.library;
            slot.identity = x.identity;
            slot.inline_ = true;
        }
        std::lock_guard<std::mutex> lock(gMemoLock);
        gMemo = std::move(next);
    }

  private:
    static constexpr size_t kPadding = 16;

    std::uint64_t IdentityOf(int library) {
        std::uint64_t& identity = identities_[library];
        if (identity == 0)
            identity = snapshot_.LibraryIdentity(library);
        return identity;
    }

    std::shared_ptr<const NameMatcher> matcher_;
    std::uint64_t generation_ = 0;
    std::shared_ptr<const NameMemo> memo_;
    NameMemo fresh_;
    std::vector<std::uint64_t> identities_;  // by library number, 0 until checked
    CatalogueSnapshot snapshot_;
    Text english_;
};

}  // namespace

namespace translator {

Spans FindLiteralContents(std::string_view text) {
    // Quotes are below every trail byte, so a byte search finds exactly the
    // characters.
    Spans spans;
    const Byte* s = ByteData(text);
    const size_t n = text.size();
    LiteralEnds literals(s, n);
    size_t i = 0;
    while ((i = FindByte(s, i, n, '"', '\'', '\'', '\'')) < n) {
        const size_t j = literals.Close(i);
        if (j != LiteralEnds::kNone) {
            if (j > i + 1)
                spans.emplace_back(i + 1, j);
            i = j + 1;
        } else {
            ++i;
        }
    }
    return spans;
}

Text ReplaceNames(std::string_view text, const Spans& literals, const NameMatcher& matcher,
                  NameSource& names) {
    // English names of this translation by folded name and then by the name
    // as written; their bytes are kept in one pool.
    struct Cached {
        size_t written;  // offset of the name as written in text
        size_t length;
        size_t english;  // offset in pool
        size_t englishLength;
        int next;
    };
    std::vector<int> heads(static_cast<size_t>(matcher.TerminalCount()), -1);
    std::vector<Cached> cache;
    OutputBuffer pool;
    const char* const base = text.data();
    const char* const limit = base + text.size();
    auto resolve = [&](const char* name, size_t length, int terminal) -> std::string_view {
        int e = heads[terminal];
        while (e >= 0 && !SameBytes(base + cache[e].written, name, length, cache[e].length, limit)) {
            e = cache[e].next;
        }
        if (e < 0) {
            const Text english = names.EnglishNameFor(std::string_view(name, length));
            cache.push_back(Cached{static_cast<size_t>(name - base), length, pool.Size(), english.size(),
                                   heads[terminal]});
            pool.Append(english.data(), english.size(), nullptr);
            e = heads[terminal] = static_cast<int>(cache.size() - 1);
        }
        return std::string_view(pool.Data() + cache[e].english, cache[e].englishLength);
    };
    return ReplaceWith(text, literals, matcher, resolve);
}

Text ReplaceCatalogueNames(std::string_view text, const Spans& literals,
                           const std::shared_ptr<const NameMatcher>& matcher) {
    MemoNames names(matcher);
    Text out = ReplaceWith(text, literals, *matcher, [&](const char* name, size_t length, int terminal) {
        return names.Resolve(name, length, terminal, text.data() + text.size());
    });
    names.Publish();
    return out;
}

Text AddStatementEnds(std::string_view text) {
    // Pieces between CR LF pairs, found as the text operations step: a CR is
    // a character start when the run of lead bytes before it, back to the
    // last known start, has even length. A delimiter at the very end
    // leaves no last piece.
    const Byte* s = ByteData(text);
    const size_t n = text.size();
    std::vector<std::pair<size_t, size_t>> pieces;
    size_t start = 0;
    size_t search = 0;
    while (search + 2 <= n) {
        const void* hit = std::memchr(s + search, '\r', n - 1 - search);
        if (!hit)
            break;
        const size_t q = static_cast<size_t>(static_cast<const Byte*>(hit) - s);
        size_t r = q;
        while (r > search && RtIsLeadByte(s[r - 1])) --r;
        if ((q - r) % 2 != 0) {  // a trail byte: the next byte begins a character
            search = q + 1;
            continue;
        }
        if (s[q + 1] != '\n') {
            search = q + 1;
            continue;
        }
        pieces.emplace_back(start, q);
        start = search = q + 2;
    }
    if (start < n)
        pieces.emplace_back(start, n);

    // The first non-blank byte of each piece; whether the next piece that
    // holds code (blank lines and lines of comments skipped) begins with "{";
    // and whether the statement goes on after the piece: its code ends inside
    // an open bracket, or the next piece with code continues it.
    struct Layout {
        size_t firstCode;
        bool braceNext;
        LineEnd end;
    };
    std::vector<Layout> layout(pieces.size());
    std::vector<LineShape> shapes(pieces.size());
    LineShapes reader(BeginsOutsidePhp(text));
    bool any = false;
    for (size_t k = 0; k < pieces.size(); ++k) {
        const auto [a, b] = pieces[k];
        shapes[k] = reader.Read(s + a, b - a);
        any = any || a < b;
    }
    if (!any)
        return Text(text);
    bool brace = false;
    bool continues = false;
    for (size_t k = pieces.size(); k-- > 0;) {
        const auto [a, b] = pieces[k];
        size_t c = a;
        while (c < b && IsBlank(s[c])) ++c;
        layout[k] = {c - a,
                     brace,
                     {shapes[k].code, continues || shapes[k].openBracket, shapes[k].text, shapes[k].from}};
        if (shapes[k].code) {
            const size_t head = a + shapes[k].head;
            brace = s[head] == '{';
            continues = ContinuesStatement(s + head, b - head);
        }
    }
    Text out;
    out.reserve(n + n / 16 + 16);
    for (size_t k = 0; k < pieces.size(); ++k) {
        if (k)
            out.append("\r\n");
        const auto [a, b] = pieces[k];
        if (a < b)
            EndStatement(text.substr(a, b - a), layout[k].firstCode, layout[k].braceNext, layout[k].end, out);
    }
    return out;
}

Text ExpandSdkReferences(std::string_view text, OutputEncoding encoding, std::string_view programFolder,
                         SdkExportList& folders) {
    const char* entry = encoding == OutputEncoding::Utf8 ? "/Init_utf8.php" : "/Init.php";
    const size_t n = text.size();
    Text out;
    size_t copied = 0;
    size_t p = 0;
    size_t lineEnd = 0;  // the LF (or the end) of the line of the last reference
    for (;;) {
        size_t after = 0;
        const size_t at = FindKeyword(text, p, after);
        if (at == static_cast<size_t>(-1))
            break;
        if (after >= n || text[after] == '\n') {
            p = after;
            continue;
        }
        if (lineEnd < after) {
            lineEnd = text.find('\n', after);
            if (lineEnd == std::string_view::npos)
                lineEnd = n;
        }
        const std::string_view rest = text.substr(after, lineEnd - after);

        // The reference ends at its own closing bracket, taking a ";" after it
        // and, when nothing else follows on the line, the rest of the line.
        size_t argEnd = rest.size();
        size_t end = rest.size();
        const size_t open = rest.find('(');
        const size_t close = open == std::string_view::npos ? open : ClosingBracket(rest, open);
        if (close != std::string_view::npos) {
            argEnd = end = close + 1;
            size_t k = end;
            while (k < rest.size() && (rest[k] == ' ' || rest[k] == '\t')) ++k;
            if (k < rest.size() && rest[k] == ';')
                end = k + 1;
            k = end;
            while (k < rest.size() && IsBlank(static_cast<Byte>(rest[k]))) ++k;
            if (k == rest.size())
                end = rest.size();
        }

        Text name;
        Text file;
        ParseSdkArgument(rest.substr(0, argEnd), name, file);
        folders.push_back(Text(programFolder) + "/zav/SDK/" + name);

        out.append(text.substr(copied, at - copied));
        out.append("include \"SDK/");
        out.append(name);
        if (file.empty()) {
            out.append(entry);
        } else {
            out.push_back('/');
            out.append(file);
        }
        out.append("\";\r\n");
        copied = p = after + end;
    }
    if (copied == 0)
        return Text(text);
    out.append(text.substr(copied));
    return out;
}

Text NormalisePunctuation(std::string_view text) {
    const Byte* s = ByteData(text);
    const size_t n = text.size();
    const std::vector<TextLiteral> literals = TextLiteralContents(text);
    Text out;
    size_t copied = 0;
    // The marks of s[p, stop) become ASCII, but for the full-width quotes of
    // one kind (keep: 1 double, 2 single, 0 none). The text operations'
    // stepping lands on stop: the quote before a literal's content is a
    // character of its own.
    auto normalise = [&](size_t p, size_t stop, int keep) {
        stop = std::min(stop, n - 1);
        while (p < stop) {
            p = NextHighByte(s, p, stop);
            if (p >= stop)
                break;
            const char ascii = AsciiPunctuation(s[p], s[p + 1]);
            const bool kept = ascii == '"' && keep != 0 && FullWidthDoubleAt(s, p) == (keep == 1);
            if (ascii && !kept) {
                if (out.empty())
                    out.reserve(n);
                out.append(text.substr(copied, p - copied));
                out.push_back(ascii);
                copied = p + 2;
            }
            p += RtIsLeadByte(s[p]) ? 2 : 1;  // "€" (0x80) and 0xFF are one byte
        }
    };
    if (n < 2)
        return Text(text);
    size_t p = 0;
    for (const TextLiteral& literal : literals) {
        normalise(p, literal.first, 0);
        // The contents of ASCII-quoted literals stay; in those of full-width
        // quotes the quotes of the other kind stay.
        if (literal.fullWidth)
            normalise(literal.first, literal.second, literal.inDouble ? 2 : 1);
        p = literal.second;
    }
    normalise(p, n, 0);
    if (copied == 0)
        return Text(text);
    out.append(text.substr(copied));
    return out;
}

std::shared_ptr<const NameMatcher> CurrentMatcher() {
    static std::mutex mutex;
    static std::shared_ptr<const NameMatcher> matcher;
    static std::uint64_t generation = 0;
    static size_t size = 0;
    std::lock_guard<std::mutex> lock(mutex);
    const std::uint64_t now = CatalogueGeneration();
    if (!matcher || generation != now || size != gCommandNames.size()) {
        matcher = std::make_shared<const NameMatcher>(gCommandNames);
        generation = now;
        size = gCommandNames.size();
    }
    return matcher;
}

PhpTranslation TranslateGbk(std::string_view gbk, OutputEncoding encoding) {
    PhpTranslation result;
    Text t(gbk);
    const std::shared_ptr<const NameMatcher> matcher = CurrentMatcher();
    if (!matcher->Empty()) {
        t = ReplaceCatalogueNames(t, FindLiteralContents(t), matcher);
    }
    t = AddStatementEnds(t);
    t = ExpandSdkReferences(t, encoding, RtGetProgramFolder(), result.sdkFolders);
    result.php = NormalisePunctuation(t);
    return result;
}

}  // namespace translator

PhpTranslation TranslateToPhp(std::string_view sourceUtf8, OutputEncoding encoding) {
    if (sourceUtf8.empty())
        return {};
    return translator::TranslateGbk(Utf8ToGbk(sourceUtf8), encoding);
}

Text SetLine(std::string_view text, int j, std::string_view line) {
    TextArray pieces = RtSplitText(text, "\r\n");
    if (j < 1 || j > static_cast<int>(pieces.size()))
        return Text(text);
    pieces[j - 1] = Text(line);
    Text out;
    for (size_t k = 0; k < pieces.size(); ++k) {
        if (k)
            out.append("\r\n");
        out.append(pieces[k]);
    }
    return out;
}
