// Cookie texts of the HTTP request routine, a search in text arrays and the
// connectivity probe.
//
// A cookie text holds entries name=value separated by ";" (with or without a
// blank after it); an entry's name is the text before its first "=", without
// leading and trailing blanks, and an entry without "=" is all name. A merged
// cookie text joins its entries by "; ". An entry ending in "=deleted" is a
// deleted cookie.
//
// Everything here is a pure function of its arguments (IsOnline asks the
// system) and may run on any thread.
#pragma once

#include "RtText.h"

#include <string_view>

// Folds the received cookies into the cookie text: blanks are removed from
// both variables, a received cookie replaces an old one of the same name, old
// cookies follow the received ones in their order, deleted cookies are
// dropped and repeated entries removed. The cookie text becomes the merged
// text (entries joined by "; "); the result is a copy of it.
Text MergeCookies(Text& cookieText, Text& receivedCookies);

Text CookieName(std::string_view entry);
// True when an entry of the list has exactly this name.
bool HasCookieName(const TextArray& entries, std::string_view name);
// The text with every repeated item (piece between separators) removed; the
// first occurrence stays in place.
Text DedupDelimitedText(std::string_view text, std::string_view separator);
// The 1-based index of the first element equal to the text (byte for byte),
// -1 when there is none.
int FindTextInArray(const TextArray& array, std::string_view text);

// True when the system reports a connection to a network beyond this machine.
bool IsOnline();
