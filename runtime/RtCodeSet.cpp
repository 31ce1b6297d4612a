/*
 * Converts text between GBK, UTF-16 and UTF-8 with UTF-16 as the hub, so GBK to UTF-8 and back
 * take two steps. GBK goes through a pair of iconv descriptors kept per thread and a shared loop
 * that enlarges the output and replaces bad input. UTF-8 is decoded and encoded by hand, with
 * libunistring for the rarer sequences. Each decoder and the GBK encoder take a strict flag: the
 * strict functions pass a refusal on as nullopt, the lenient ones turn it into an empty text.
 */
#include "RtCodeSet.h"

#include <iconv.h>
#include <unistr.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

constexpr const char* kGbkCodeSet = "CP936";
// The byte order is named so that iconv reads and writes units just as char16_t lies in memory,
// with no byte order mark.
constexpr const char* kUtf16CodeSet = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
constexpr char16_t kReplacement = 0xFFFD;

bool IsLeadSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsTrailSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Converts all of in with cd into a string of S, sized first for `units`
// units. At input it cannot convert it gives nullopt when strict, else skips
// skipBad(src, srcLeft) bytes and writes the replacement's bytes.
template <typename S, typename SkipBad>
std::optional<S> RunIconv(iconv_t cd, std::string_view in, size_t units, bool strict, SkipBad skipBad,
                          std::string_view replacement) {
    constexpr size_t kUnit = sizeof(typename S::value_type);
    // The size is only a first guess; grow enlarges it when iconv runs out of room, and the end of
    // the function trims it.
    S out(units, 0);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = reinterpret_cast<char*>(out.data());
    size_t dstLeft = out.size() * kUnit;
    // Resizing may move the buffer, so the write position is rebuilt from the bytes already used.
    // The added 8 lets even an empty output grow: 0 units become 8, 10 become 28.
    auto grow = [&] {
        const size_t used = out.size() * kUnit - dstLeft;
        out.resize(out.size() * 2 + 8);
        dst = reinterpret_cast<char*>(out.data()) + used;
        dstLeft = out.size() * kUnit - used;
    };
    // Puts the reused descriptor back in its initial state, since an earlier conversion may have
    // stopped halfway.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    while (srcLeft > 0) {
        // Even when it fails, iconv moves src and dst past what it has converted, so the next
        // round resumes there and nothing is converted twice.
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1)) {
            break;
        }
        if (errno == E2BIG) {
            grow();
            continue;
        }
        // EILSEQ means an invalid sequence, EINVAL one cut off at the end of the input. Other
        // errors can't be mended by skipping, so they fail in lenient mode too.
        if ((errno != EILSEQ && errno != EINVAL) || strict) {
            return std::nullopt;
        }
        const size_t skip = skipBad(src, srcLeft);
        src += skip;
        srcLeft -= skip;
        // The replacement is copied by hand and needs its own room check.
        while (dstLeft < replacement.size()) {
            grow();
        }
        std::memcpy(dst, replacement.data(), replacement.size());
        dst += replacement.size();
        dstLeft -= replacement.size();
    }
    // Drops the unused tail; dstLeft counts bytes, the string counts units.
    out.resize(out.size() - dstLeft / kUnit);
    return out;
}

// One iconv descriptor pair per thread, opened on first use.
class GbkConverter {
  public:
    GbkConverter()
        : decode_(iconv_open(kUtf16CodeSet, kGbkCodeSet)), encode_(iconv_open(kGbkCodeSet, kUtf16CodeSet)) {}
    ~GbkConverter() {
        if (Ok(decode_)) {
            iconv_close(decode_);
        }
        if (Ok(encode_)) {
            iconv_close(encode_);
        }
    }
    // A copy would close the same descriptors a second time.
    GbkConverter(const GbkConverter&) = delete;
    GbkConverter& operator=(const GbkConverter&) = delete;

    std::optional<std::u16string> Decode(std::string_view in, bool strict) {
        if (in.empty()) {
            return std::u16string();
        }
        if (!Ok(decode_)) {
            return std::nullopt;
        }
        // A lead byte with a trail byte is one (undefined) character; a lone
        // lead byte or any other bad byte is taken alone.
        auto skipBad = [](const char* src, size_t srcLeft) -> size_t {
            const auto lead = static_cast<unsigned char>(src[0]);
            if (lead >= 0x81 && lead <= 0xFE && srcLeft >= 2) {
                const auto trail = static_cast<unsigned char>(src[1]);
                // For the bytes 81 7F the second is no trail byte, so only 81 is replaced and 7F
                // is then tried on its own.
                if (trail >= 0x40 && trail <= 0xFE && trail != 0x7F) {
                    return 2;
                }
            }
            return 1;
        };
        // One unit per byte at most: the code set has only BMP characters.
        return RunIconv<std::u16string>(decode_, in, in.size(), strict, skipBad,
                                        {reinterpret_cast<const char*>(&kReplacement), sizeof kReplacement});
    }

    std::optional<std::string> Encode(std::u16string_view in, bool strict) {
        if (in.empty()) {
            return std::string();
        }
        if (!Ok(encode_)) {
            return std::nullopt;
        }
        // A surrogate pair is one character.
        auto skipBad = [](const char* src, size_t srcLeft) -> size_t {
            char16_t unit[2];
            // Copies no more than is left, and unit[1] is read only when four bytes were there.
            std::memcpy(unit, src, std::min(srcLeft, sizeof unit));
            return srcLeft >= sizeof unit && IsLeadSurrogate(unit[0]) && IsTrailSurrogate(unit[1])
                       ? sizeof unit
                       : sizeof(char16_t);
        };
        // A BMP character takes at most two bytes.
        return RunIconv<std::string>(encode_,
                                     {reinterpret_cast<const char*>(in.data()), in.size() * sizeof(char16_t)},
                                     in.size() * 2, strict, skipBad, "?");
    }

    // Tries the conversion on a single unit. Half of a surrogate pair is no character by itself
    // and gives false, as does a descriptor that failed to open.
    bool CanEncode(char16_t c) {
        if (!Ok(encode_)) {
            return false;
        }
        char buffer[8];
        iconv(encode_, nullptr, nullptr, nullptr, nullptr);
        char* src = reinterpret_cast<char*>(&c);
        size_t srcLeft = sizeof c;
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        return iconv(encode_, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1);
    }

  private:
    // iconv_open reports failure as -1, not as a null pointer.
    static bool Ok(iconv_t cd) { return cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t decode_;
    iconv_t encode_;
};

// A descriptor carries conversion state, so two threads must not use one at the same time. The
// thread_local object is built at a thread's first call and closes its descriptors when the thread
// ends.
GbkConverter& Gbk() {
    thread_local GbkConverter converter;
    return converter;
}

// Writes through a raw pointer into a string sized for the worst case and cuts it at the end.
// Strict mode stops at the first ill-formed part, lenient mode carries on behind it.
std::optional<std::u16string> DecodeUtf8(std::string_view in, bool strict) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(in.data());
    const size_t n = in.size();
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
        // (four bytes, ill-formed or truncated sequences) through libunistring.
        if (b >= 0xC2 && b <= 0xDF && i + 1 < n && (p[i + 1] & 0xC0) == 0x80) {
            *dst++ = static_cast<char16_t>(((b & 0x1F) << 6) | (p[i + 1] & 0x3F));
            i += 2;
            continue;
        }
        if (b >= 0xE0 && b <= 0xEF && i + 2 < n && (p[i + 1] & 0xC0) == 0x80 && (p[i + 2] & 0xC0) == 0x80) {
            // Joins 4, 6 and 6 payload bits: E4 B8 AD gives 4000 + E00 + 2D = 4E2D.
            const char16_t c =
                static_cast<char16_t>(((b & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F));
            // Overlong forms such as E0 80 80 and encoded surrogates such as ED A0 80 pass the bit
            // test above but are ill-formed, so they fall through to the library call.
            if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) {
                *dst++ = c;
                i += 3;
                continue;
            }
        }
        ucs4_t uc;
        if (strict && u8_mbtoucr(&uc, p + i, n - i) < 0) {
            return std::nullopt;
        }
        // An ill-formed part gives U+FFFD and its length.
        const int len = u8_mbtouc(&uc, p + i, n - i);
        // Moves on by at least one byte, so the loop ends whatever the input.
        i += len > 0 ? static_cast<size_t>(len) : 1;
        if (uc >= 0x10000) {
            // Splits the character into a surrogate pair: 1F600 less 10000 is F600, whose upper
            // ten bits give D83D and lower ten DE00.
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

}  // namespace

// The empty text stands for both an empty input and a converter that could not be opened; callers
// who must tell them apart need the strict form.
std::u16string RtGbkToUtf16(std::string_view gbk) {
    return Gbk().Decode(gbk, false).value_or(std::u16string());
}

std::optional<std::u16string> RtGbkToUtf16Strict(std::string_view gbk) {
    return Gbk().Decode(gbk, true);
}

std::string RtUtf16ToGbk(std::u16string_view utf16) {
    return Gbk().Encode(utf16, false).value_or(std::string());
}

std::optional<std::string> RtUtf16ToGbkStrict(std::u16string_view utf16) {
    return Gbk().Encode(utf16, true);
}

bool RtGbkCanEncode(char16_t c) {
    return Gbk().CanEncode(c);
}

// Lenient decoding has no failure path, so the fallback value only unwraps the optional.
std::u16string RtUtf8ToUtf16(std::string_view utf8) {
    return DecodeUtf8(utf8, false).value_or(std::u16string());
}

std::optional<std::u16string> RtUtf8ToUtf16Strict(std::string_view utf8) {
    return DecodeUtf8(utf8, true);
}

std::string RtUtf16ToUtf8(std::u16string_view in) {
    std::string out(in.size() * 3, '\0');  // a unit takes at most three bytes, a pair four
    auto* dst = reinterpret_cast<std::uint8_t*>(out.data());
    for (size_t i = 0; i < in.size(); ++i) {
        std::uint32_t c = in[i];
        if (c < 0x80) {
            *dst++ = static_cast<std::uint8_t>(c);
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF) {
            if (IsLeadSurrogate(in[i]) && i + 1 < in.size() && IsTrailSurrogate(in[i + 1])) {
                // The reverse of the split in DecodeUtf8: D83D DE00 gives 10000 + F400 + 200 =
                // 1F600. The trail unit is used up here, hence the extra step of i.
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
    out.resize(static_cast<size_t>(dst - reinterpret_cast<std::uint8_t*>(out.data())));
    return out;
}

std::string RtGbkToUtf8Text(std::string_view gbk) {
    return RtUtf16ToUtf8(RtGbkToUtf16(gbk));
}

// Only the decoding can refuse; the step to UTF-8 always yields a text.
std::optional<std::string> RtGbkToUtf8Strict(std::string_view gbk) {
    const std::optional<std::u16string> wide = RtGbkToUtf16Strict(gbk);
    return wide ? std::optional(RtUtf16ToUtf8(*wide)) : std::nullopt;
}

std::string RtUtf8ToGbkText(std::string_view utf8) {
    return RtUtf16ToGbk(RtUtf8ToUtf16(utf8));
}

// Either step can refuse: ill-formed UTF-8 in the first, a character without a GBK form in the
// second.
std::optional<std::string> RtUtf8ToGbkStrict(std::string_view utf8) {
    const std::optional<std::u16string> wide = RtUtf8ToUtf16Strict(utf8);
    return wide ? RtUtf16ToGbkStrict(*wide) : std::nullopt;
}

// Opens a descriptor for this one call, as the code set differs from call to call, and closes it
// before returning.
std::optional<std::u16string> RtCharsetToUtf16(const char* charset, std::string_view bytes) {
    const iconv_t cd = iconv_open(kUtf16CodeSet, charset);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    // The structure of an arbitrary code set is not known here, so bad input is passed over one
    // byte at a time.
    auto skipBad = [](const char*, size_t) -> size_t { return 1; };
    std::optional<std::u16string> out =
        RunIconv<std::u16string>(cd, bytes, bytes.size() + 8, false, skipBad,
                                 {reinterpret_cast<const char*>(&kReplacement), sizeof kReplacement});
    iconv_close(cd);
    return out;
}
