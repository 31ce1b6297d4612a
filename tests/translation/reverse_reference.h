// The reverse translation done the plain way, for the differential tests: at
// every pass of the name loop a new search of one alternation of every English
// name over the text from the cursor, the text rebuilt after every change, the
// Chinese name looked up by scanning the lists.
//
// A protected name is kept in English wherever the search finds it again,
// exactly as written: the text itself is not changed to protect it, so no
// other name is found inside it or drawn to its edges.
#pragma once

#include "translator_reference.h"

#include "GbkLiteral.h"
#include "RtText.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

namespace reference {

// The alternation of the English names, the longer ones first (in list
// order among the same number of characters), so that the longest name that
// fits at a place wins.
inline Text ReverseKeywordPattern(const TextArray& english) {
    std::vector<Text> names(english.begin(), english.end());
    std::stable_sort(names.begin(), names.end(),
                     [](const Text& a, const Text& b) { return GbkToU16(a).size() > GbkToU16(b).size(); });
    return AlternationPattern(names);
}

// The Chinese name of the first command whose English name is exactly name.
inline Text ChineseNameIn(const TextArray& english, const TextArray& chinese, std::string_view name) {
    for (size_t i = 0; i < english.size() && i < chinese.size(); ++i) {
        if (english[i] == name)
            return chinese[i];
    }
    return {};
}

// The text with change applied to the pieces outside the contents of its
// quoted literals (each piece with the quotes around it); the contents stay.
// Each literal, quotes included, is shown to look at in its turn.
template <class Change, class Look>
inline Text OutsideLiterals(const Text& t, Change&& change, Look&& look) {
    Text out;
    size_t at = 0;
    for (const auto& [b, e] : MatchRanges(LiteralPattern(), t)) {
        if (e - b <= 2)
            continue;  // an empty literal holds nothing
        out += change(std::string_view(t).substr(at, b + 1 - at));
        look(std::string_view(t).substr(b, e - b));
        out += t.substr(b + 1, e - 1 - (b + 1));
        at = e - 1;
    }
    return out + change(std::string_view(t).substr(at));
}

// The name pass (after the time-zone rule) with the given lists.
inline Text ReverseNames(const Text& t, const TextArray& english, const TextArray& chinese,
                         KeywordSearch mode = KeywordSearch::PerPass) {
    const Text pattern = ReverseKeywordPattern(english);
    if (pattern.empty())
        return t;
    RegexPattern compiled;
    if (mode == KeywordSearch::Compiled)
        compiled.Compile(pattern, true, false, false);
    TextArray kept;  // protected names, exactly as written
    // One piece between the contents of quoted literals (its quotes
    // included), or a literal, whose names are only looked at: they stay,
    // but may protect their later occurrences.
    auto piece = [&](std::string_view text, bool replace) {
        Text s = " " + Text(text) + " ";
        size_t c = 0;
        for (;;) {
            size_t openAt = 0;
            size_t closeAt = 0;
            if (!FirstKeyword(mode, pattern, compiled, std::string_view(s).substr(c), openAt, closeAt))
                break;
            openAt += c;
            closeAt += c;
            const size_t nameAt = openAt + EngineCharLength(s, openAt);
            const char open = EngineCharLength(s, openAt) == 1 ? s[openAt] : '\0';
            const char close = EngineCharLength(s, closeAt) == 1 ? s[closeAt] : '\0';
            const Text name = s.substr(nameAt, closeAt - nameAt);
            bool keep = std::find(kept.begin(), kept.end(), name) != kept.end();
            if (!keep && ((open == '"' && close == '"') || (open == '\'' && close == '\'') || open == '_' ||
                          close == '_')) {
                kept.push_back(name);
                keep = true;
            }
            Text r = keep || !replace ? name : ChineseNameIn(english, chinese, name);
            if (r.empty())
                r = name;  // another letter case than in the catalogue: kept
            s = s.substr(0, nameAt) + r + s.substr(closeAt);
            c = nameAt + r.size();
        }
        return s.substr(1, s.size() - 2);
    };
    return OutsideLiterals(
        t, [&](std::string_view text) { return piece(text, true); },
        [&](std::string_view literal) { piece(literal, false); });
}

inline Text ReverseTranslate(const Text& t, const TextArray& english, const TextArray& chinese,
                             KeywordSearch mode = KeywordSearch::PerPass) {
    const Text zoned = OutsideLiterals(
        t,
        [](std::string_view piece) {
            return RtReplaceText(piece, "date_default_timezone_set", GBK("设置时区"));
        },
        [](std::string_view) {});
    return ReverseNames(zoned, english, chinese, mode);
}

}  // namespace reference
