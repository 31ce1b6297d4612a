// The command-name matcher against a plain search: at every character that
// follows a boundary character, the first name in list order that fits before
// a boundary character, letters compared by their folded forms. Random GBK
// texts mix one- and two-byte characters, bytes that cannot begin or end a
// double-byte character, and boundary ideographs and symbols, so that the
// matcher's character starts and boundaries are tried across its blocks.
#include "NameMatcher.h"

#include "Encoding.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct Found {
    size_t begin;
    size_t end;
    bool operator==(const Found& o) const { return begin == o.begin && end == o.end; }
};

std::vector<std::uint16_t> Folds(std::string_view text) {
    const std::uint32_t* info = gbkchar::InfoTable();
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    std::vector<std::uint16_t> folds;
    for (size_t p = 0; p < text.size();) {
        const size_t len = gbkchar::Length(s + p, text.size() - p);
        folds.push_back(gbkchar::Fold(info[gbkchar::Code(s + p, len)]));
        p += len;
    }
    return folds;
}

// Every match, each search going on after the last name, as the translator runs it.
std::vector<Found> PlainMatches(const TextArray& names, std::string_view text) {
    const std::uint32_t* info = gbkchar::InfoTable();
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    std::vector<size_t> starts;
    for (size_t p = 0; p < n; p += gbkchar::Length(s + p, n - p)) starts.push_back(p);
    auto boundaryAt = [&](size_t k) {  // the character with index k; past the end counts as one
        if (k >= starts.size())
            return true;
        const size_t p = starts[k];
        return gbkchar::IsBoundary(info[gbkchar::Code(s + p, gbkchar::Length(s + p, n - p))]);
    };
    std::vector<std::uint16_t> text16;
    for (size_t p : starts)
        text16.push_back(gbkchar::Fold(info[gbkchar::Code(s + p, gbkchar::Length(s + p, n - p))]));

    std::vector<std::vector<std::uint16_t>> folded;
    for (const Text& name : names) folded.push_back(Folds(name));

    std::vector<Found> found;
    bool open = true;  // a boundary before the text
    for (size_t k = 0; k < starts.size(); ++k) {
        if (open) {
            for (const auto& f : folded) {
                if (f.empty() || k + f.size() > text16.size())
                    continue;
                if (!std::equal(f.begin(), f.end(), text16.begin() + k) || !boundaryAt(k + f.size()))
                    continue;
                const size_t end = k + f.size() < starts.size() ? starts[k + f.size()] : n;
                found.push_back({starts[k], end});
                // The next search starts at the closing boundary character,
                // which may open the following name.
                k += f.size();
                break;
            }
        }
        open = boundaryAt(k);
    }
    return found;
}

std::vector<Found> MatcherMatches(const NameMatcher& matcher, std::string_view text) {
    std::vector<Found> found;
    NameMatcher::Scanner scanner(matcher, text, 0, true);
    NameMatcher::Match m;
    while (scanner.Next(m)) {
        found.push_back({m.begin, m.end});
        if (m.end >= text.size())
            break;
    }
    return found;
}

// Pieces of text (UTF-8, converted) and raw bytes.
const std::vector<std::string> kPieces = {
    " ",  "  ", "(",  ")",  "$",  "_", "{", "}",  "@",  "a",  "Z", "7",  "\r\n",
    "中", "文", "〇", "，", "（", "Ω", "ω", "Ａ", "ａ", "丂", "€", "、", "【",
};
const std::vector<std::string> kBytes = {
    "\x80",     "\xFF",     "\x81",     "\xFE",     "\xD7\xFA", "\xA1\x40", "\xAA\x40",
    "\xF8\xA1", "\x81\x7F", "\x81\x30", "\x81\x40", "\xB0\x5F", "\xFE\xFE",
};
const std::vector<std::string> kNameParts = {"中", "文", "Ω", "ａ", "A", "b", "_", "〇", "丂", "x"};

TEST(TranslatorMatcher, SameMatchesAsPlainSearch) {
    std::mt19937 rng(7);
    auto below = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    size_t total = 0;
    for (int round = 0; round < 60; ++round) {
        TextArray names;
        const size_t count = 1 + below(12);
        for (size_t i = 0; i < count; ++i) {
            std::string name;
            for (size_t k = 1 + below(3); k > 0; --k) name += kNameParts[below(kNameParts.size())];
            names.push_back(Utf8ToGbk(name));
        }
        const NameMatcher matcher(names);
        for (int t = 0; t < 20; ++t) {
            Text text;
            const size_t pieces = below(600);
            for (size_t k = 0; k < pieces; ++k) {
                switch (below(4)) {
                    case 0:
                        text += names[below(names.size())];
                        break;
                    case 1:
                        text += kBytes[below(kBytes.size())];
                        break;
                    default:
                        text += Utf8ToGbk(kPieces[below(kPieces.size())]);
                        break;
                }
            }
            const std::vector<Found> found = MatcherMatches(matcher, text);
            ASSERT_EQ(found, PlainMatches(names, text)) << "round " << round << " text " << t;
            total += found.size();
        }
    }
    EXPECT_GT(total, 10000u);  // the texts do hold names
}

}  // namespace
