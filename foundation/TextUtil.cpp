/*
 * Builds edited copies of GBK texts, mostly through the Rt find and replace operations; the
 * line-end conversion scans the bytes itself. ExpandPlaceholders alone changes its argument, and
 * the other functions leave their input untouched.
 */
#include "TextUtil.h"

#include "GbkLiteral.h"

namespace {

const Text& QuoteWord() {
    return GBK("#引号");
}
const Text& LineBreakWord() {
    return GBK("#换行符");
}

Text ExpandQuotes(std::string_view mark) {
    return RtReplaceText(mark, QuoteWord(), "\"", 1, -1, true);
}

}  // namespace

Text TextBetween(std::string_view text, std::string_view startMark, std::string_view endMark, int start,
                 bool ignoreCase) {
    const Text from = ExpandQuotes(startMark);
    const Text to = ExpandQuotes(endMark);
    int p = RtFindText(text, from, start, ignoreCase);
    // Moving p past the start mark makes q - p the length of the inner text and lets both marks be
    // equal. For a[bc]d with marks [ and ], p goes from 2 to 3, q is 5, and the 2 bytes bc are
    // returned.
    if (p != -1)
        p += RtTextLength(from);
    int q = RtFindText(text, to, p, ignoreCase);
    if (p == -1 || q == -1)
        return {};
    return RtMidText(text, p, q - p);
}

Text ReplaceMany(std::string_view text, int count, int start, bool caseSensitive, std::string_view find1,
                 std::string_view replacement1, std::string_view find2, std::string_view replacement2,
                 std::string_view find3, std::string_view replacement3, std::string_view find4,
                 std::string_view replacement4, std::string_view find5, std::string_view replacement5) {
    if (start == 0)
        start = 1;
    const std::string_view pairs[5][2] = {{find1, replacement1},
                                          {find2, replacement2},
                                          {find3, replacement3},
                                          {find4, replacement4},
                                          {find5, replacement5}};
    Text current(text);
    for (const auto& pair : pairs) {
        if (pair[0].empty())
            continue;
        // Pairs can chain: with a to b followed by b to c, an a ends up as c.
        current = RtReplaceText(current, pair[0], pair[1], start, count, caseSensitive);
    }
    return current;
}

Text ExpandPlaceholders(Text& text) {
    text = RtReplaceText(text, QuoteWord(), "\"", 1, -1, true);
    text = RtReplaceText(text, LineBreakWord(), "\r\n", 1, -1, true);
    return text;
}

Text ToCrLfLineEnds(std::string_view text) {
    Text out;
    out.reserve(text.size() + text.size() / 32 + 2);
    size_t copied = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n')
            continue;
        out.append(text.substr(copied, i - copied));
        out.append("\r\n");
        // Skipping the LF of a CR LF keeps the pair one line end. With a, CR, LF, b, i moves from
        // 1 to 2 and copied becomes 3, the index of b.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        copied = i + 1;
    }
    out.append(text.substr(copied));
    return out;
}
