#include "GbkLiteral.h"

#include <iconv.h>

#include <cerrno>

std::string RtGbkFromUtf8Literal(std::string_view utf8) {
    std::string out;
    iconv_t cd = iconv_open("CP936", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return out;
    }
    out.resize(utf8.size() * 2 + 4);
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* dst = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) == static_cast<size_t>(-1)) {
            if (errno == EILSEQ || errno == EINVAL) {
                // Skip one UTF-8 sequence and write "?" in its place.
                size_t step = 1;
                while (step < inLeft && (static_cast<unsigned char>(in[step]) & 0xC0) == 0x80) {
                    ++step;
                }
                in += step;
                inLeft -= step;
                *dst++ = '?';
                --outLeft;
            } else {
                break;
            }
        }
    }
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}
