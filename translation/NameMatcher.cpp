#include "NameMatcher.h"

#include "Encoding.h"
#include "RegexEngine.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr std::uint16_t kReplacementUnit = 0xFFFD;

// Characters that certainly have no case: the ideographs and the private use
// area. Everything else that GBK can hold is asked about.
bool Uncased(char16_t u) {
    return (u >= 0x3400 && u <= 0x4DBF) || (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) ||
           (u >= 0xE000 && u <= 0xF8FF) || u == kReplacementUnit;
}

Text UnitEscape(char16_t u) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(u));
    return buffer;
}

// The unit the engine decodes for each character code (see gbkchar::Code).
std::vector<char16_t> DecodeAllCodes() {
    std::vector<char16_t> units(0x10000, kReplacementUnit);
    std::string bytes;
    for (unsigned code = 0; code < 0x100; ++code) {
        bytes.assign(1, static_cast<char>(code));
        const std::u16string u = GbkToU16(bytes);
        if (u.size() == 1) units[code] = u[0];
    }
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) continue;
            bytes.assign({static_cast<char>(lead), static_cast<char>(trail)});
            const std::u16string u = GbkToU16(bytes);
            units[lead << 8 | trail] = u.size() == 1 ? u[0] : kReplacementUnit;
        }
    }
    return units;
}

std::vector<std::uint32_t> BuildInfoTable() {
    const std::vector<char16_t> units = DecodeAllCodes();

    std::vector<char16_t> distinct(units.begin(), units.end());
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());

    // Boundary characters: what the engine's class takes, case folding included.
    std::vector<bool> boundary(0x10000, false);
    {
        RegexEngine engine("[^A-Za-z0-9\\u4e00-\\u9fa5]", RegexOptions{true, false, true});
        std::u16string subject;
        for (char16_t u : distinct) {
            if (u != kReplacementUnit) subject.push_back(u);
        }
        if (auto list = engine.Execute(U16ToGbk(subject))) {
            for (const RegexMatch& m : list->matches) {
                if (m.length == 1) boundary[list->subject[m.start]] = true;
            }
        }
        boundary[kReplacementUnit] = true;
    }

    // Folded forms: the smallest character that the engine matches without
    // case against each one. One alternation of all cased candidates in
    // ascending order; the first alternative that matches a character is the
    // smallest member of its case class.
    std::vector<char16_t> fold(0x10000);
    for (unsigned u = 0; u < 0x10000; ++u) fold[u] = static_cast<char16_t>(u);
    std::vector<char16_t> candidates;
    for (char16_t u : distinct) {
        if (!Uncased(u)) candidates.push_back(u);
    }
    Text pattern;
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (i) pattern += '|';
        pattern += '(';
        pattern += UnitEscape(candidates[i]);
        pattern += ')';
    }
    RegexEngine engine(pattern, RegexOptions{true, false, true});
    constexpr size_t kChunk = 64;
    for (size_t at = 0; engine.Valid() && at < candidates.size(); at += kChunk) {
        const size_t count = std::min(kChunk, candidates.size() - at);
        const std::u16string subject(candidates.begin() + at, candidates.begin() + at + count);
        auto list = engine.Execute(U16ToGbk(subject));
        if (!list) break;
        for (const RegexMatch& m : list->matches) {
            if (m.length != 1) continue;
            for (size_t g = 0; g < m.groups.size(); ++g) {
                if (m.groups[g].first >= 0) {
                    fold[list->subject[m.start]] = candidates[g];
                    break;
                }
            }
        }
    }

    std::vector<std::uint32_t> info(0x10000);
    for (unsigned code = 0; code < 0x10000; ++code) {
        const char16_t u = units[code];
        info[code] = fold[u] | (boundary[u] ? gbkchar::kBoundaryBit : 0u);
    }
    return info;
}

std::size_t SlotHash(std::uint64_t key) {
    key *= 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(key >> 20);
}

}  // namespace

const std::uint32_t* gbkchar::InfoTable() {
    static const std::vector<std::uint32_t> table = BuildInfoTable();
    return table.data();
}

NameMatcher::NameMatcher(const TextArray& names) : first_(0x10000, -1), inner_(0x10000 / 64, 0) {
    const std::uint32_t* info = gbkchar::InfoTable();
    nodes_.push_back(Node{kNone, kNone, -1});
    slotKeys_.assign(1024, 0);
    slotChildren_.assign(1024, -1);

    for (size_t i = 0; i < names.size(); ++i) {
        const Text& name = names[i];
        if (name.empty()) continue;
        const auto* p = reinterpret_cast<const unsigned char*>(name.data());
        const size_t n = name.size();
        const auto index = static_cast<std::int32_t>(i);
        std::int32_t node = 0;
        for (size_t pos = 0; pos < n;) {
            const size_t len = gbkchar::Length(p + pos, n - pos);
            const std::uint16_t key = gbkchar::Fold(info[gbkchar::Code(p + pos, len)]);
            std::int32_t child;
            if (node == 0) {
                child = first_[key];
                if (child < 0) {
                    child = static_cast<std::int32_t>(nodes_.size());
                    nodes_.push_back(Node{index, kNone, -1});
                    first_[key] = child;
                }
            } else {
                inner_[key >> 6] |= 1ull << (key & 63);
                child = Child(node, key);
                if (child < 0) child = AddChild(node, key);
            }
            nodes_[child].subtreeMin = std::min(nodes_[child].subtreeMin, index);
            node = child;
            pos += len;
        }
        Node& end = nodes_[node];
        if (end.terminal < 0) end.terminal = terminalCount_++;
        end.ownIndex = std::min(end.ownIndex, index);
    }
}

std::int32_t NameMatcher::Child(std::int32_t node, std::uint16_t key) const {
    const std::uint64_t k = (std::uint64_t(node) << 16 | key) + 1;
    const size_t mask = slotKeys_.size() - 1;
    for (size_t s = SlotHash(k) & mask;; s = (s + 1) & mask) {
        const std::uint64_t here = slotKeys_[s];
        if (here == k) return slotChildren_[s];
        if (here == 0) return -1;
    }
}

std::int32_t NameMatcher::AddChild(std::int32_t node, std::uint16_t key) {
    if ((slotCount_ + 1) * 2 > slotKeys_.size()) Grow();
    const auto child = static_cast<std::int32_t>(nodes_.size());
    nodes_.push_back(Node{kNone, kNone, -1});
    const std::uint64_t k = (std::uint64_t(node) << 16 | key) + 1;
    const size_t mask = slotKeys_.size() - 1;
    size_t s = SlotHash(k) & mask;
    while (slotKeys_[s] != 0) s = (s + 1) & mask;
    slotKeys_[s] = k;
    slotChildren_[s] = child;
    ++slotCount_;
    return child;
}

void NameMatcher::Grow() {
    std::vector<std::uint64_t> keys(slotKeys_.size() * 2, 0);
    std::vector<std::int32_t> children(keys.size(), -1);
    const size_t mask = keys.size() - 1;
    for (size_t i = 0; i < slotKeys_.size(); ++i) {
        if (slotKeys_[i] == 0) continue;
        size_t s = SlotHash(slotKeys_[i]) & mask;
        while (keys[s] != 0) s = (s + 1) & mask;
        keys[s] = slotKeys_[i];
        children[s] = slotChildren_[i];
    }
    slotKeys_.swap(keys);
    slotChildren_.swap(children);
}

bool NameMatcher::TryAt(std::string_view text, std::size_t start, Match& match) const {
    const std::uint32_t* info = gbkchar::InfoTable();
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t len = gbkchar::Length(s + start, n - start);
    std::int32_t node = first_[gbkchar::Fold(info[gbkchar::Code(s + start, len)])];
    size_t pos = start + len;
    std::int32_t best = kNone;
    while (node >= 0) {
        const Node& here = nodes_[node];
        if (here.subtreeMin >= best) break;
        if (pos >= n) {
            if (here.ownIndex < best) {
                best = here.ownIndex;
                match = Match{start, pos, here.terminal};
            }
            break;
        }
        len = gbkchar::Length(s + pos, n - pos);
        const std::uint32_t next = info[gbkchar::Code(s + pos, len)];
        if (here.ownIndex < best && gbkchar::IsBoundary(next)) {
            best = here.ownIndex;
            match = Match{start, pos, here.terminal};
        }
        const std::uint16_t key = gbkchar::Fold(next);
        if ((inner_[key >> 6] >> (key & 63) & 1) == 0) break;
        node = Child(node, key);
        pos += len;
    }
    return best != kNone;
}

bool NameMatcher::Find(std::string_view text, std::size_t from, bool leadingBoundary, Match& match) const {
    if (Empty()) return false;
    const std::uint32_t* info = gbkchar::InfoTable();
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    bool open = leadingBoundary && from == 0;
    size_t pos = from;
    while (pos < n) {
        const unsigned char b = s[pos];
        size_t len = 1;
        std::uint32_t code = b;
        if (b >= 0x81 && b <= 0xFE && pos + 1 < n) {
            const unsigned char t = s[pos + 1];
            if (t >= 0x40 && t <= 0xFE && t != 0x7F) {
                len = 2;
                code = std::uint32_t(b) << 8 | t;
            }
        }
        const std::uint32_t here = info[code];
        if (open && first_[gbkchar::Fold(here)] >= 0 && TryAt(text, pos, match)) return true;
        open = gbkchar::IsBoundary(here);
        pos += len;
    }
    return false;
}
