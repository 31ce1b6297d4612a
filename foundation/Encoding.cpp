#include "Encoding.h"

#include "RtCodeSet.h"

#include <unictype.h>
#include <uninorm.h>

#include <algorithm>

namespace {

// GBK is code page 936, named explicitly. The platform's narrow ("ANSI") code
// page is 936 as well: the programs run on Chinese systems and the rest of the
// system assumes GBK, so both families share the runtime's one converter.

Bytes ToBytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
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
std::u16string ComposePairs(std::u16string_view in) {
    std::u16string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        const char16_t base = in[i];
        if (i + 1 < in.size() && IsCombiningMark(in[i + 1]) && !(base >= 0xD800 && base <= 0xDFFF)) {
            const ucs4_t composed = uc_composition(base, in[i + 1]);
            if (composed != 0 && composed < 0x10000 && RtGbkCanEncode(static_cast<char16_t>(composed))) {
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

Text Utf8ToNarrow(std::string_view utf8) {
    return CutAtZero(RtUtf8ToGbkText(utf8));
}

}  // namespace

Text Utf8ToGbk(const Bytes& bytes) {
    return Utf8ToNarrow(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Text Utf8ToGbk(std::string_view utf8) {
    return Utf8ToNarrow(utf8);
}

Text Utf8ToAnsi(const Bytes& bytes) {
    return Utf8ToAnsi(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Text Utf8ToAnsi(std::string_view utf8) {
    return Utf8ToNarrow(UpToZero(utf8));
}

Bytes GbkToWide(std::string_view text) {
    if (text.empty())
        return {};
    std::u16string wide = RtGbkToUtf16(UpToZero(text));
    wide.push_back(u'\0');
    return WideBytes(wide);
}

Bytes GbkToUtf8(std::string_view text) {
    if (text.empty())
        return {};
    Bytes out = ToBytes(RtGbkToUtf8Text(UpToZero(text)));
    out.push_back(0);
    return out;
}

Bytes AnsiToUtf8(std::string_view text) {
    Bytes out = ToBytes(RtGbkToUtf8Text(UpToZero(text)));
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
    return CutAtZero(HasCombiningMark(wide) ? RtUtf16ToGbk(ComposePairs(wide)) : RtUtf16ToGbk(wide));
}

std::u16string GbkToU16(std::string_view text) {
    return RtGbkToUtf16(text);
}

Text U16ToGbk(std::u16string_view wide) {
    return RtUtf16ToGbk(wide);
}
