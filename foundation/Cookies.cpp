/*
 * Merges received cookies into a stored cookie text by comparing entry names, with small list
 * helpers that the merge is built from. Both texts are split into lists, joined with the received
 * entries first, then filtered and freed of repeats.
 */
#include "Cookies.h"

#include "RtNetwork.h"

namespace {

bool IsDeletedCookie(std::string_view entry) {
    return RtRightText(entry, 8) == "=deleted";
}

}  // namespace

Text MergeCookies(Text& cookieText, Text& receivedCookies) {
    cookieText = RtRemoveSpaces(cookieText);
    receivedCookies = RtRemoveSpaces(receivedCookies);
    const TextArray oldList = RtSplitText(cookieText, ";");
    TextArray newList = RtSplitText(receivedCookies, ";");
    // Deleted entries stay in the list during this loop so that they still block the old cookie.
    // Old "a=1; b=2" with received "a=3; b=deleted" gives "a=3".
    for (const Text& entry : oldList) {
        if (!HasCookieName(newList, CookieName(entry)))
            newList.push_back(entry);
    }
    cookieText.clear();
    for (const Text& entry : newList) {
        if (!IsDeletedCookie(entry))
            cookieText += entry + "; ";
    }
    // Cuts the "; " left after the last entry.
    cookieText = RtLeftText(cookieText, RtTextLength(cookieText) - 2);
    cookieText = DedupDelimitedText(cookieText, "; ");
    return cookieText;
}

Text CookieName(std::string_view entry) {
    const int equals = RtFindText(entry, "=");
    if (equals == -1)
        return RtTrim(entry);
    // Positions count from 1: in "a=1" the sign is at 2, so one character is kept.
    return RtTrim(RtLeftText(entry, equals - 1));
}

bool HasCookieName(const TextArray& entries, std::string_view name) {
    for (const Text& entry : entries) {
        if (CookieName(entry) == name)
            return true;
    }
    return false;
}

Text DedupDelimitedText(std::string_view text, std::string_view separator) {
    TextArray taken;
    Text result;
    for (const Text& piece : RtSplitText(text, separator)) {
        // Found positions start at 1, so -1 can only mean a new piece.
        if (FindTextInArray(taken, piece) != -1)
            continue;
        taken.push_back(piece);
        result += piece;
        result += separator;
    }
    return RtLeftText(result, RtTextLength(result) - RtTextLength(separator));
}

int FindTextInArray(const TextArray& array, std::string_view text) {
    for (size_t i = 0; i < array.size(); ++i) {
        if (array[i] == text)
            return static_cast<int>(i) + 1;
    }
    return -1;
}

bool IsOnline() {
    return RtSystemReportsOnline();
}
