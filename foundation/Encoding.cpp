#include "Encoding.h"

#include <iconv.h>
#include <unictype.h>
#include <uninorm.h>
#include <unistr.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <optional>

namespace {

// GBK is code page 936, named explicitly. The platform's narrow ("ANSI") code
// page is 936 as well: the programs run on Chinese systems and the rest of the
// system assumes GBK, so both families share one converter here.
constexpr const char* kGbkCodeSet = "CP936";
constexpr const char* kAnsiCodeSet = kGbkCodeSet;
constexpr const char* kUtf16CodeSet = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

constexpr char16_t kReplacement = 0xFFFD;

// One iconv descriptor pair per thread and code set, opened on first use.
class Converter {
  public:
    explicit Converter(const char* codeSet)
        : decode_(iconv_open(kUtf16CodeSet, codeSet)), encode_(iconv_open(codeSet, kUtf16CodeSet)) {}
    ~Converter() {
        if (Ok(decode_))
            iconv_close(decode_);
        if (Ok(encode_))
            iconv_close(encode_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Decodes every byte; an invalid sequence becomes one U+FFFD. Empty
    // optional when the platform has no converter.
    std::optional<std::u16string> Decode(std::string_view in) {
        if (!Ok(decode_))
            return std::nullopt;
        std::u16string out(in.size(), u'\0');
        iconv(decode_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char* dst = reinterpret_cast<char*>(out.data());
        size_t dstLeft = out.size() * sizeof(char16_t);
        while (srcLeft > 0) {
            if (iconv(decode_, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1))
                break;
            if (errno != EILSEQ && errno != EINVAL)
                return std::nullopt;
            // A lead byte with a trail byte is one (undefined) character; a
            // lone lead byte or any other invalid byte is taken alone.
            const auto lead = static_cast<unsigned char>(src[0]);
            size_t skip = 1;
            if (lead >= 0x81 && lead <= 0xFE && srcLeft >= 2) {
                const auto trail = static_cast<unsigned char>(src[1]);
                if (trail >= 0x40 && trail <= 0xFE && trail != 0x7F)
                    skip = 2;
            }
            src += skip;
            srcLeft -= skip;
            std::memcpy(dst, &kReplacement, sizeof kReplacement);
            dst += sizeof kReplacement;
            dstLeft -= sizeof kReplacement;
        }
        out.resize(out.size() - dstLeft / sizeof(char16_t));
        return out;
    }

    // Encodes every unit; a character without a form in the code set becomes
    // "?" (a surrogate pair is one character).
    std::optional<Text> Encode(std::u16string_view in) {
        if (!Ok(encode_))
            return std::nullopt;
        Text out(in.size() * 2, '\0');  // a BMP character takes at most two bytes in 936
        iconv(encode_, nullptr, nullptr, nullptr, nullptr);
        char* src = reinterpret_cast<char*>(const_cast<char16_t*>(in.data()));
        size_t srcLeft = in.size() * sizeof(char16_t);
        char* dst = out.data();
        size_t dstLeft = out.size();
        while (srcLeft >= sizeof(char16_t)) {
            if (iconv(encode_, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1))
                break;
            if (errno != EILSEQ && errno != EINVAL)
                return std::nullopt;
            char16_t unit;
            std::memcpy(&unit, src, sizeof unit);
            size_t skip = sizeof(char16_t);
            if (unit >= 0xD800 && unit <= 0xDBFF && srcLeft >= 2 * sizeof(char16_t)) {
                char16_t next;
                std::memcpy(&next, src + sizeof unit, sizeof next);
                if (next >= 0xDC00 && next <= 0xDFFF)
                    skip *= 2;
            }
            src += skip;
            srcLeft -= skip;
            *dst++ = '?';
            --dstLeft;
        }
        out.resize(out.size() - dstLeft);
        return out;
    }

    // Whether one BMP character has a form in the code set.
    bool CanEncode(char16_t c) {
        if (!Ok(encode_))
            return false;
        char buffer[8];
        iconv(encode_, nullptr, nullptr, nullptr, nullptr);
        char* src = reinterpret_cast<char*>(&c);
        size_t srcLeft = sizeof c;
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        return iconv(encode_, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1);
    }

  private:
    static bool Ok(iconv_t cd) { return cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t decode_;
    iconv_t encode_;
};

Converter& Gbk() {
    thread_local Converter converter(kGbkCodeSet);
    return converter;
}

Converter& Ansi() {
    // Same code set as GBK on this platform; one converter serves both.
    static_assert(kAnsiCodeSet == kGbkCodeSet);
    return Gbk();
}

// UTF-8 -> UTF-16; each invalid or incomplete sequence becomes U+FFFD.
std::u16string DecodeUtf8(const std::uint8_t* p, size_t n) {
    std::u16string out(n, u'\0');  // never more units than bytes
    char16_t* dst = out.data();
    size_t i = 0;
    while (i < n) {
        const std::uint8_t b = p[i];
        if (b < 0x80) {
            *dst++ = b;
            ++i;
            continue;
        }
        // Well-formed two- and three-byte sequences inline; everything else
        // (four bytes, invalid or truncated sequences) through libunistring,
        // which gives U+FFFD for each ill-formed part.
        if (b >= 0xC2 && b <= 0xDF && i + 1 < n && (p[i + 1] & 0xC0) == 0x80) {
            *dst++ = static_cast<char16_t>(((b & 0x1F) << 6) | (p[i + 1] & 0x3F));
            i += 2;
            continue;
        }
        if (b >= 0xE0 && b <= 0xEF && i + 2 < n && (p[i + 1] & 0xC0) == 0x80 && (p[i + 2] & 0xC0) == 0x80) {
            const char16_t c =
                static_cast<char16_t>(((b & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F));
            if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) {
                *dst++ = c;
                i += 3;
                continue;
            }
        }
        ucs4_t uc;
        const int len = u8_mbtouc(&uc, p + i, n - i);
        i += len > 0 ? static_cast<size_t>(len) : 1;
        if (uc >= 0x10000) {
            uc -= 0x10000;
            *dst++ = static_cast<char16_t>(0xD800 + (uc >> 10));
            *dst++ = static_cast<char16_t>(0xDC00 + (uc & 0x3FF));
        } else {
            *dst++ = static_cast<char16_t>(uc);
        }
    }
    out.resize(static_cast<size_t>(dst - out.data()));
    return out;
}

// UTF-16 -> UTF-8 appended to out; a lone surrogate becomes U+FFFD.
void EncodeUtf8(std::u16string_view in, Bytes& out) {
    const size_t base = out.size();
    out.resize(base + in.size() * 3);  // a unit takes at most three bytes, a pair four
    std::uint8_t* dst = out.data() + base;
    for (size_t i = 0; i < in.size(); ++i) {
        std::uint32_t c = in[i];
        if (c < 0x80) {
            *dst++ = static_cast<std::uint8_t>(c);
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF) {
            if (c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
                ++i;
            } else {
                c = kReplacement;
            }
        }
        if (c < 0x800) {
            *dst++ = static_cast<std::uint8_t>(0xC0 | (c >> 6));
            *dst++ = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *dst++ = static_cast<std::uint8_t>(0xE0 | (c >> 12));
            *dst++ = static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F));
            *dst++ = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
        } else {
            *dst++ = static_cast<std::uint8_t>(0xF0 | (c >> 18));
            *dst++ = static_cast<std::uint8_t>(0x80 | ((c >> 12) & 0x3F));
            *dst++ = static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F));
            *dst++ = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
        }
    }
    out.resize(static_cast<size_t>(dst - out.data()));
}

std::string_view UpToZero(std::string_view s) {
    return s.substr(0, std::min(s.find('\0'), s.size()));
}

std::u16string_view UpToZero(std::u16string_view s) {
    return s.substr(0, std::min(s.find(u'\0'), s.size()));
}

Text CutAtZero(Text text) {
    text.resize(UpToZero(text).size());
    return text;
}

bool IsCombiningMark(ucs4_t c) {
    return uc_is_general_category(c, UC_CATEGORY_M);
}

// A base character followed by a combining mark becomes the precomposed
// character where one exists and the code set has it; nothing else changes
// (no singleton or compatibility mappings, so GBK's compatibility ideographs
// survive a round trip).
std::u16string ComposePairs(std::u16string_view in, Converter& converter) {
    std::u16string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        const char16_t base = in[i];
        if (i + 1 < in.size() && IsCombiningMark(in[i + 1]) && !(base >= 0xD800 && base <= 0xDFFF)) {
            const ucs4_t composed = uc_composition(base, in[i + 1]);
            if (composed != 0 && composed < 0x10000 && converter.CanEncode(static_cast<char16_t>(composed))) {
                out.push_back(static_cast<char16_t>(composed));
                ++i;
                continue;
            }
        }
        out.push_back(base);
    }
    return out;
}

bool HasCombiningMark(std::u16string_view in) {
    return std::any_of(in.begin(), in.end(), [](char16_t c) { return c >= 0x300 && IsCombiningMark(c); });
}

Bytes WideBytes(std::u16string_view wide) {
    Bytes out(wide.size() * 2);
    for (size_t i = 0; i < wide.size(); ++i) {
        out[2 * i] = static_cast<std::uint8_t>(wide[i] & 0xFF);
        out[2 * i + 1] = static_cast<std::uint8_t>(wide[i] >> 8);
    }
    return out;
}

Text Utf8ToNarrow(const std::uint8_t* p, size_t n, Converter& converter) {
    std::optional<Text> narrow = converter.Encode(DecodeUtf8(p, n));
    return narrow ? CutAtZero(std::move(*narrow)) : Text();
}

}  // namespace

Text Utf8ToGbk(const Bytes& bytes) {
    if (bytes.empty())
        return {};
    return Utf8ToNarrow(bytes.data(), bytes.size(), Gbk());
}

Text Utf8ToGbk(std::string_view utf8) {
    if (utf8.empty())
        return {};
    return Utf8ToNarrow(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size(), Gbk());
}

Text Utf8ToAnsi(const Bytes& bytes) {
    return Utf8ToAnsi(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Text Utf8ToAnsi(std::string_view utf8) {
    utf8 = UpToZero(utf8);
    return Utf8ToNarrow(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size(), Ansi());
}

Bytes GbkToWide(std::string_view text) {
    if (text.empty())
        return {};
    std::optional<std::u16string> wide = Gbk().Decode(UpToZero(text));
    if (!wide)
        return {};
    wide->push_back(u'\0');
    return WideBytes(*wide);
}

Bytes GbkToUtf8(std::string_view text) {
    if (text.empty())
        return {};
    std::optional<std::u16string> wide = Gbk().Decode(UpToZero(text));
    if (!wide)
        return {};
    Bytes out;
    EncodeUtf8(*wide, out);
    out.push_back(0);
    return out;
}

Bytes AnsiToUtf8(std::string_view text) {
    Bytes out;
    if (std::optional<std::u16string> wide = Ansi().Decode(UpToZero(text)))
        EncodeUtf8(*wide, out);
    out.push_back(0);
    out.push_back(0);
    return out;
}

Text WideToGbk(const Bytes& bytes) {
    std::u16string wide(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < wide.size(); ++i) {
        wide[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    return WideToGbk(std::u16string_view(wide));
}

Text WideToGbk(std::u16string_view wide) {
    wide = UpToZero(wide);
    Converter& converter = Gbk();
    std::optional<Text> text =
        HasCombiningMark(wide) ? converter.Encode(ComposePairs(wide, converter)) : converter.Encode(wide);
    return text ? CutAtZero(std::move(*text)) : Text();
}

std::u16string GbkToU16(std::string_view text) {
    std::optional<std::u16string> wide = Gbk().Decode(text);
    return wide ? std::move(*wide) : std::u16string();
}

Text U16ToGbk(std::u16string_view wide) {
    std::optional<Text> text = Gbk().Encode(wide);
    return text ? std::move(*text) : Text();
}
