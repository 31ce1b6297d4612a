#include "RtCodeSet.h"

#include <iconv.h>

#include <cerrno>

std::optional<std::string> RtConvertCodeSet(const char* to, const char* from, std::string_view in,
                                            bool strict) {
    std::string out;
    if (in.empty()) {
        return out;
    }
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    out.resize(in.size() * 4 + 8);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    bool failed = false;
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1)) {
            continue;
        }
        if (errno == E2BIG) {
            const size_t used = out.size() - dstLeft;
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = out.size() - used;
            continue;
        }
        if (strict) {
            failed = true;
            break;
        }
        // Skip one character of the input: a GBK lead byte takes its trail
        // byte, a UTF-8 lead byte its continuation bytes.
        size_t step = 1;
        const auto lead = static_cast<unsigned char>(*src);
        if (std::string_view(from) == "UTF-8") {
            while (step < srcLeft && (static_cast<unsigned char>(src[step]) & 0xC0) == 0x80) {
                ++step;
            }
        } else if (lead >= 0x81 && lead <= 0xFE && srcLeft >= 2) {
            step = 2;
        }
        src += step;
        srcLeft -= step;
        if (dstLeft < 1) {
            const size_t used = out.size() - dstLeft;
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = out.size() - used;
        }
        *dst++ = '?';
        --dstLeft;
    }
    iconv_close(cd);
    if (failed) {
        return std::nullopt;
    }
    out.resize(out.size() - dstLeft);
    return out;
}
