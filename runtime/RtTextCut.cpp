/*
 * Steps by whole characters: a limit of 3 bytes on two double-byte characters keeps 2, not half a
 * character.
 */
#include "RtTextCut.h"

Text RtLeftTextWhole(std::string_view text, int n) {
    if (n <= 0) {
        return Text();
    }
    const std::size_t limit = static_cast<std::size_t>(n);
    std::size_t p = 0;
    while (p < text.size()) {
        const std::size_t width = RtCharLengthAt(text, p);
        if (p + width > limit) {
            break;
        }
        p += width;
    }
    return Text(text.substr(0, p));
}
