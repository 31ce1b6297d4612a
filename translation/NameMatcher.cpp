/*
 * Finds names from a list in GBK text where each stands between boundary characters, comparing
 * characters by a folded form so that case variants meet. The character table, built once by
 * asking the regex engine, gives every character code its fold and a boundary bit. The constructor
 * spells the names into a trie whose children sit in a hash table, and Freeze then lays them out
 * in flat arrays and drops the hash table, so nothing can be added afterwards. In a search, a
 * Scanner proposes places that follow a boundary, by 64-byte blocks or character by character, and
 * TryFrom walks the trie from each one. Where several names fit at one place, the earliest in the
 * list wins, not the longest.
 */
#include "NameMatcher.h"

#include "Encoding.h"
#include "RegexEngine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Stands for every code that does not decode to exactly one UTF-16 unit. All such codes share one
// fold, so they compare equal to each other in names and in text.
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
    // Indexed by code: a single byte is its own value, a pair is lead << 8 | trail. Indexes that
    // are no character code keep the replacement unit, so the table can be read at any 16-bit
    // index.
    std::vector<char16_t> units(0x10000, kReplacementUnit);
    std::string bytes;
    for (unsigned code = 0; code < 0x100; ++code) {
        bytes.assign(1, static_cast<char>(code));
        const std::u16string u = GbkToU16(bytes);
        if (u.size() == 1)
            units[code] = u[0];
    }
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            bytes.assign({static_cast<char>(lead), static_cast<char>(trail)});
            const std::u16string u = GbkToU16(bytes);
            units[lead << 8 | trail] = u.size() == 1 ? u[0] : kReplacementUnit;
        }
    }
    return units;
}

// Packs two answers per character code into one word: the folded unit in the low 16 bits and the
// boundary bit. Both come from running the engine over the distinct decoded units rather than from
// rules written here, so the matcher agrees with the engine's own view of case and of the class.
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
            if (u != kReplacementUnit)
                subject.push_back(u);
        }
        if (auto list = engine.Execute(U16ToGbk(subject))) {
            // Positions refer to the subject as the engine decoded it, so the unit is read from
            // list->subject and not from the string built above.
            for (const RegexMatch& m : list->matches) {
                if (m.length == 1)
                    boundary[list->subject[m.start]] = true;
            }
        }
        // The replacement unit was kept out of the subject, so its answer is set by hand: an
        // undecodable code ends a name and lets another begin.
        boundary[kReplacementUnit] = true;
    }

    // Folded forms: the smallest character that the engine matches without
    // case against each one. One alternation of all cased candidates in
    // ascending order; the first alternative that matches a character is the
    // smallest member of its case class.
    std::vector<char16_t> fold(0x10000);
    // Every unit starts as its own fold. Uncased units keep that value, and so do all the rest if
    // the pattern does not compile or a chunk fails to execute.
    for (unsigned u = 0; u < 0x10000; ++u) fold[u] = static_cast<char16_t>(u);
    std::vector<char16_t> candidates;
    for (char16_t u : distinct) {
        if (!Uncased(u))
            candidates.push_back(u);
    }
    Text pattern;
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (i)
            pattern += '|';
        // One group per candidate, in the same order, so that the number of the group that took
        // part is an index into candidates.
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
        if (!list)
            break;
        for (const RegexMatch& m : list->matches) {
            if (m.length != 1)
                continue;
            // Only the alternative that matched has a group with a start. For "k" that is the
            // group of "K" (0x4B), which stands before the one of "k" (0x6B), so both fold to
            // 0x4B.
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
        // The boundary bit is looked up by the unfolded unit; only the key is folded.
        info[code] = fold[u] | (boundary[u] ? gbkchar::kBoundaryBit : 0u);
    }
    return info;
}

// The low bits of a product depend only on the low bits of the key, which hold the character and
// not the parent node. Dropping 20 bits lets the parent take part in the bits that the table mask
// keeps.
std::size_t SlotHash(std::uint64_t key) {
    key *= 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(key >> 20);
}

}  // namespace

// The first call pays for the whole build. Initialisation of a local static is thread-safe, and
// the vector is never changed afterwards, so the pointer may be kept and read from several
// threads.
const std::uint32_t* gbkchar::InfoTable() {
    static const std::vector<std::uint32_t> table = BuildInfoTable();
    return table.data();
}

// Spells each name into the trie by folded characters. Names that fold alike end at the same node:
// they share one terminal number, and the node keeps the lowest of their indexes. Empty names are
// skipped but still count in the numbering, so an index remains a position in names.
NameMatcher::NameMatcher(const TextArray& names)
    : info_(gbkchar::InfoTable()), first_(0x10000, -1), inner_(0x10000 / 64, 0), startable_(0x10000 / 64, 0) {
    const std::uint32_t* info = gbkchar::InfoTable();
    nodes_.push_back(Node{kNone, kNone, -1});
    // The size must be a power of two, because slots are found with a mask, and a key of 0 marks a
    // free slot.
    slotKeys_.assign(1024, 0);
    slotChildren_.assign(1024, -1);

    for (size_t i = 0; i < names.size(); ++i) {
        const Text& name = names[i];
        if (name.empty())
            continue;
        const auto* p = reinterpret_cast<const unsigned char*>(name.data());
        const size_t n = name.size();
        const auto index = static_cast<std::int32_t>(i);
        std::int32_t node = 0;
        for (size_t pos = 0; pos < n;) {
            const size_t len = gbkchar::Length(p + pos, n - pos);
            const std::uint16_t key = gbkchar::Fold(info[gbkchar::Code(p + pos, len)]);
            std::int32_t child;
            // The root's children live in first_, indexed directly by key; only deeper nodes use
            // the hash table.
            if (node == 0) {
                child = first_[key];
                if (child < 0) {
                    child = static_cast<std::int32_t>(nodes_.size());
                    nodes_.push_back(Node{index, kNone, -1});
                    first_[key] = child;
                }
            } else {
                // inner_ collects the keys found after the first character of any name, which lets
                // TryFrom give up on other characters without a child lookup.
                inner_[key >> 6] |= 1ull << (key & 63);
                child = BuildChild(node, key);
                if (child < 0)
                    child = AddChild(node, key);
            }
            // subtreeMin is the lowest index of the names that pass through or end at this node.
            // The node is indexed afresh here because AddChild may have moved the vector's
            // storage.
            nodes_[child].subtreeMin = std::min(nodes_[child].subtreeMin, index);
            node = child;
            pos += len;
        }
        Node& end = nodes_[node];
        // Terminals are numbered from 0 without gaps, in the order in which new end nodes appear.
        if (end.terminal < 0)
            end.terminal = terminalCount_++;
        end.ownIndex = std::min(end.ownIndex, index);
    }
    // Indexed by raw code and not by fold, so every case variant of a first character has its own
    // bit set.
    for (std::uint32_t code = 0; code < 0x10000; ++code) {
        if (first_[gbkchar::Fold(info[code])] >= 0)
            startable_[code >> 6] |= 1ull << (code & 63);
    }
    // Word 0 covers the codes 0x00 to 0x3F, the same bytes as BlockMasks::low. When it is zero no
    // name begins with one of them, and the block scan drops all such places at once.
    lowStarts_ = startable_[0];
    Freeze();
}

// Turns the building form into the searching form: collects all edges, sorts them by parent and
// key, renumbers the nodes depth first and writes each node's children as one ascending stretch of
// childKeys_ and childNodes_. Indexes and terminals are copied unchanged; only node numbers differ
// afterwards.
void NameMatcher::Freeze() {
    // Children of every node, by old number, in ascending key order.
    struct Edge {
        std::int32_t parent;
        std::uint16_t key;
        std::int32_t child;
    };
    std::vector<Edge> edges;
    edges.reserve(nodes_.size());
    for (std::uint32_t key = 0; key < 0x10000; ++key) {
        if (first_[key] >= 0)
            edges.push_back(Edge{0, static_cast<std::uint16_t>(key), first_[key]});
    }
    for (size_t i = 0; i < slotKeys_.size(); ++i) {
        if (slotKeys_[i] == 0)
            continue;
        // Undoes the packing of AddChild: the stored value is (parent << 16 | key) + 1, so 0x30042
        // means parent 3, key 0x41.
        const std::uint64_t k = slotKeys_[i] - 1;
        edges.push_back(Edge{static_cast<std::int32_t>(k >> 16), static_cast<std::uint16_t>(k & 0xFFFF),
                             slotChildren_[i]});
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) {
        return a.parent != b.parent ? a.parent < b.parent : a.key < b.key;
    });
    // After the running sum, the edges of node i are those from firstEdge[i] up to, not including,
    // firstEdge[i + 1]. With 2 children of node 0 and 3 of node 1 it begins 0, 2, 5.
    std::vector<std::int32_t> firstEdge(nodes_.size() + 1, 0);
    for (const Edge& e : edges) ++firstEdge[static_cast<size_t>(e.parent) + 1];
    for (size_t i = 1; i < firstEdge.size(); ++i) firstEdge[i] += firstEdge[i - 1];

    // New numbers in depth-first order (the root keeps 0).
    std::vector<std::int32_t> renumber(nodes_.size(), -1);
    std::vector<std::int32_t> order;
    order.reserve(nodes_.size());
    std::vector<std::int32_t> stack{0};
    while (!stack.empty()) {
        const std::int32_t old = stack.back();
        stack.pop_back();
        renumber[static_cast<size_t>(old)] = static_cast<std::int32_t>(order.size());
        order.push_back(old);
        // Children are pushed from the last key to the first, so the one with the smallest key is
        // popped next and gets the number right after its parent. Child relies on this.
        for (std::int32_t e = firstEdge[static_cast<size_t>(old) + 1] - 1;
             e >= firstEdge[static_cast<size_t>(old)]; --e) {
            stack.push_back(edges[static_cast<size_t>(e)].child);
        }
    }
    std::vector<Node> nodes;
    nodes.reserve(order.size());
    childKeys_.clear();
    childNodes_.clear();
    denseChildren_.clear();
    for (const std::int32_t old : order) {
        Node node = nodes_[static_cast<size_t>(old)];
        node.childBegin = static_cast<std::int32_t>(childKeys_.size());
        // The root is given no children here, as its own are reached through first_. Child
        // therefore finds nothing for node 0, and callers must step from the root with first_.
        node.childCount =
            old == 0 ? 0 : firstEdge[static_cast<size_t>(old) + 1] - firstEdge[static_cast<size_t>(old)];
        if (node.childCount > 0)
            node.firstKey = edges[static_cast<size_t>(firstEdge[static_cast<size_t>(old)])].key;
        // Wide nodes of ASCII names (English ones) look their children up directly.
        if (node.childCount > 8 &&
            edges[static_cast<size_t>(firstEdge[static_cast<size_t>(old) + 1] - 1)].key < 128) {
            // Reserves 128 slots, one per possible key, with -1 for no child. Edges are sorted, so
            // the test of the last key covers all the others.
            node.dense = static_cast<std::int32_t>(denseChildren_.size());
            denseChildren_.resize(denseChildren_.size() + 128, -1);
        }
        if (old != 0) {
            for (std::int32_t e = firstEdge[static_cast<size_t>(old)];
                 e < firstEdge[static_cast<size_t>(old) + 1]; ++e) {
                childKeys_.push_back(edges[static_cast<size_t>(e)].key);
                childNodes_.push_back(renumber[static_cast<size_t>(edges[static_cast<size_t>(e)].child)]);
                if (node.dense >= 0)
                    denseChildren_[static_cast<size_t>(node.dense) + childKeys_.back()] = childNodes_.back();
            }
        }
        nodes.push_back(node);
    }
    nodes_.swap(nodes);
    for (std::int32_t& f : first_) {
        if (f >= 0)
            f = renumber[static_cast<size_t>(f)];
    }
    // Swapping with an empty vector releases the memory, which clear() would not have to do.
    // BuildChild and AddChild cannot be used from here on.
    std::vector<std::uint64_t>().swap(slotKeys_);
    std::vector<std::int32_t>().swap(slotChildren_);
}

// Returns the child of a node other than the root, or -1. It tries the cheapest way first: the
// neighbouring node, then the dense table, then a linear scan of up to 8 keys, and a binary search
// for wider nodes, which needs the ascending order that Freeze leaves.
std::int32_t NameMatcher::Child(std::int32_t node, std::uint16_t key) const {
    const Node& here = nodes_[static_cast<size_t>(node)];
    // In depth-first order the first child follows its parent.
    if (here.childCount > 0 && here.firstKey == key)
        return node + 1;
    if (here.dense >= 0)
        return key < 128 ? denseChildren_[static_cast<size_t>(here.dense) + key] : -1;
    const std::uint16_t* keys = childKeys_.data() + here.childBegin;
    const std::int32_t count = here.childCount;
    if (count <= 8) {
        for (std::int32_t i = 0; i < count; ++i) {
            if (keys[i] == key)
                return childNodes_[static_cast<size_t>(here.childBegin + i)];
        }
        return -1;
    }
    const std::uint16_t* at = std::lower_bound(keys, keys + count, key);
    if (at == keys + count || *at != key)
        return -1;
    return childNodes_[static_cast<size_t>(here.childBegin + (at - keys))];
}

// Lookup while the trie is being built, by linear probing. The loop ends because AddChild keeps at
// least half of the slots free, so a missing key meets an empty one.
std::int32_t NameMatcher::BuildChild(std::int32_t node, std::uint16_t key) const {
    const std::uint64_t k = (std::uint64_t(node) << 16 | key) + 1;
    const size_t mask = slotKeys_.size() - 1;
    for (size_t s = SlotHash(k) & mask;; s = (s + 1) & mask) {
        const std::uint64_t here = slotKeys_[s];
        if (here == k)
            return slotChildren_[s];
        if (here == 0)
            return -1;
    }
}

// The caller must have found that the child does not exist: the probe looks only for a free slot
// and would store a second entry for the same key.
std::int32_t NameMatcher::AddChild(std::int32_t node, std::uint16_t key) {
    // Keeps the table at most half full: with 1024 slots, the 513th entry doubles it first.
    if ((slotCount_ + 1) * 2 > slotKeys_.size())
        Grow();
    const auto child = static_cast<std::int32_t>(nodes_.size());
    nodes_.push_back(Node{kNone, kNone, -1});
    // Adding 1 keeps 0 free as the mark of an empty slot.
    const std::uint64_t k = (std::uint64_t(node) << 16 | key) + 1;
    const size_t mask = slotKeys_.size() - 1;
    size_t s = SlotHash(k) & mask;
    while (slotKeys_[s] != 0) s = (s + 1) & mask;
    slotKeys_[s] = k;
    slotChildren_[s] = child;
    ++slotCount_;
    return child;
}

// Doubles the table and places every entry again, since a wider mask changes where a key belongs.
// Stored keys are hashed as they are, with the 1 already added, just as BuildChild hashes them.
void NameMatcher::Grow() {
    std::vector<std::uint64_t> keys(slotKeys_.size() * 2, 0);
    std::vector<std::int32_t> children(keys.size(), -1);
    const size_t mask = keys.size() - 1;
    for (size_t i = 0; i < slotKeys_.size(); ++i) {
        if (slotKeys_[i] == 0)
            continue;
        size_t s = SlotHash(slotKeys_[i]) & mask;
        while (keys[s] != 0) s = (s + 1) & mask;
        keys[s] = slotKeys_[i];
        children[s] = slotChildren_[i];
    }
    slotKeys_.swap(keys);
    slotChildren_.swap(children);
}

// Gives the terminal number of a whole name, or -1 when it is empty, leaves the trie, or is only
// the beginning of longer names. Case variants of a name give the same number. Boundaries play no
// part here.
int NameMatcher::TerminalOf(std::string_view name) const {
    const auto* p = reinterpret_cast<const unsigned char*>(name.data());
    const size_t n = name.size();
    std::int32_t node = 0;
    for (size_t pos = 0; pos < n && node >= 0;) {
        const size_t len = gbkchar::Length(p + pos, n - pos);
        const std::uint16_t key = gbkchar::Fold(info_[gbkchar::Code(p + pos, len)]);
        node = node == 0 ? first_[key] : Child(node, key);
        pos += len;
    }
    return node > 0 ? nodes_[node].terminal : -1;
}

bool NameMatcher::TryAt(std::string_view text, std::size_t start, Match& match) const {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t len = gbkchar::Length(s + start, text.size() - start);
    return TryFrom(text, start, len, gbkchar::Code(s + start, len), match);
}

// Tries the names that begin at start, whose character the caller has already decoded into len and
// code; whether a boundary precedes it is the caller's business. With "AB-C" as name 0 and "AB" as
// name 1, the text "ab-c" first fits name 1, goes on because name 0 lies deeper, and ends with
// name 0. With the two names swapped, it stops at "ab".
bool NameMatcher::TryFrom(std::string_view text, std::size_t start, std::size_t len, std::uint32_t code,
                          Match& match) const {
    const std::uint32_t* info = info_;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    std::int32_t node = first_[gbkchar::Fold(info[code])];
    size_t pos = start + len;
    std::int32_t best = kNone;
    size_t bestEnd = 0;
    std::int32_t bestTerminal = -1;
    while (node >= 0) {
        const Node& here = nodes_[node];
        // No name at or below this node comes earlier in the list than the one already found, so
        // going deeper cannot change the answer.
        if (here.subtreeMin >= best)
            break;
        // The end of the text serves as the closing boundary.
        if (pos >= n) {
            if (here.ownIndex < best) {
                best = here.ownIndex;
                bestEnd = pos;
                bestTerminal = here.terminal;
            }
            break;
        }
        len = gbkchar::Length(s + pos, n - pos);
        const std::uint32_t next = info[gbkchar::Code(s + pos, len)];
        // The name ending here fits when a boundary follows.
        const bool fits = (here.ownIndex < best) & gbkchar::IsBoundary(next);
        // The match ends before the boundary character, which stays available as the opening
        // boundary of the next name. In "A,B" the comma closes A and opens B.
        best = fits ? here.ownIndex : best;
        bestEnd = fits ? pos : bestEnd;
        bestTerminal = fits ? here.terminal : bestTerminal;
        const std::uint16_t key = gbkchar::Fold(next);
        // This comes after the fit is recorded, so a name that ends right before such a character
        // is still returned.
        if ((inner_[key >> 6] >> (key & 63) & 1) == 0)
            break;
        node = Child(node, key);
        pos += len;
    }
    if (best == kNone)
        return false;
    match = Match{start, bestEnd, bestTerminal};
    return true;
}

// The plain search, used when the block scan is not available. from must be the start of a
// character. A name can begin at from itself only when from is 0 and leadingBoundary is set;
// otherwise a boundary character at or after from has to come first.
bool NameMatcher::FindByCharacter(std::string_view text, std::size_t from, bool leadingBoundary,
                                  Match& match) const {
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
        if (open && first_[gbkchar::Fold(here)] >= 0 && TryAt(text, pos, match))
            return true;
        open = gbkchar::IsBoundary(here);
        pos += len;
    }
    return false;
}

// The block scan finds where names may begin 64 bytes at a time. Character
// starts come from bit masks: a byte that can lead (0x81..0xFE) followed by one
// that can trail (0x40..0xFE but 0x7F) begins a double-byte character unless it
// is itself a trail, so in each run of such bytes the characters begin at every
// second position from the run's start. A name can begin only after a
// boundary character; the masks give a superset of those (single-byte
// characters other than ASCII letters and digits, which are boundaries
// exactly; double-byte characters whose lead byte has any boundary character),
// and every place that passes is checked against the tables before the trie is
// tried. The scan is used only when the character tables bear the masks out.
namespace {

#if defined(__SSE2__)

// Lead bytes that may have a boundary character among their pairs. One listed needlessly costs a
// table lookup, while one left out would hide names, which is what BlockScanHolds tests for.
// Classify repeats these ranges in its own comparisons, so both must change together.
bool LeadMayBeBoundary(unsigned b) {
    return (b >= 0xA1 && b <= 0xAF) || b == 0xD7 || b >= 0xF8;
}

bool IsAsciiAlnum(unsigned b) {
    return (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

bool IsTrailByte(unsigned b) {
    return b >= 0x40 && b <= 0xFE && b != 0x7F;
}

// Compares the assumptions of the masks with the character table, once per process: a single byte
// is a boundary exactly when it is not an ASCII letter or digit, and a lead outside
// LeadMayBeBoundary has no boundary pair. One exception is enough to send every Scanner to
// FindByCharacter.
bool BlockScanHolds() {
    static const bool holds = [] {
        const std::uint32_t* info = gbkchar::InfoTable();
        for (unsigned b = 0; b < 0x100; ++b) {
            if (gbkchar::IsBoundary(info[b]) == IsAsciiAlnum(b))
                return false;
        }
        for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
            if (LeadMayBeBoundary(lead))
                continue;
            for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
                if (IsTrailByte(trail) && gbkchar::IsBoundary(info[lead << 8 | trail]))
                    return false;
            }
        }
        return true;
    }();
    return holds;
}

// Bit i describes byte i of the block by its value alone. Whether that byte begins a character, or
// is the second half of one, is worked out in NextBlock.
struct BlockMasks {
    std::uint64_t lead = 0;       // 0x81..0xFE
    std::uint64_t trail = 0;      // 0x40..0xFE but 0x7F
    std::uint64_t alnum = 0;      // ASCII letters and digits
    std::uint64_t leadMaybe = 0;  // lead bytes of which some character is a boundary
    std::uint64_t low = 0;        // below 0x40: always a character of its own
};

// Reads exactly 64 bytes, 16 at a time, so a shorter rest must be padded first. SSE2 compares
// bytes as signed: ranges that reach above 0x7F are tested on the flipped value, while in the
// ASCII tests high bytes are negative and drop out.
BlockMasks Classify(const unsigned char* p) {
    const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
    BlockMasks m;
    for (int k = 0; k < 4; ++k) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const __m128i f = _mm_xor_si128(x, flip);  // unsigned order as signed: 0x80 -> 0
        const __m128i lead =
            _mm_and_si128(_mm_cmpgt_epi8(f, _mm_set1_epi8(0)), _mm_cmplt_epi8(f, _mm_set1_epi8(0x7F)));
        const __m128i trail = _mm_andnot_si128(
            _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(0x7F)), _mm_cmpeq_epi8(x, _mm_set1_epi8(-1))),
            _mm_cmpgt_epi8(f, _mm_set1_epi8(static_cast<char>(0x40 - 0x80 - 1))));
        const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8('0' - 1)),
                                            _mm_cmplt_epi8(x, _mm_set1_epi8('9' + 1)));
        // Setting bit 0x20 maps upper case onto lower case, so one range covers both. The
        // neighbours stay outside: "@" becomes 0x60 and "[" becomes 0x7B.
        const __m128i lower = _mm_or_si128(x, _mm_set1_epi8(0x20));
        const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)),
                                             _mm_cmplt_epi8(lower, _mm_set1_epi8('z' + 1)));
        const __m128i maybe =
            _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_cmpgt_epi8(f, _mm_set1_epi8(0xA1 - 0x80 - 1)),
                                                    _mm_cmplt_epi8(f, _mm_set1_epi8(0xAF - 0x80 + 1))),
                                      _mm_cmpeq_epi8(x, _mm_set1_epi8(static_cast<char>(0xD7)))),
                         _mm_cmpgt_epi8(f, _mm_set1_epi8(0xF8 - 0x80 - 1)));
        const __m128i low =
            _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8(-1)), _mm_cmplt_epi8(x, _mm_set1_epi8(0x40)));
        const int shift = 16 * k;
        m.low |= std::uint64_t(static_cast<std::uint16_t>(_mm_movemask_epi8(low))) << shift;
        m.lead |= std::uint64_t(static_cast<std::uint16_t>(_mm_movemask_epi8(lead))) << shift;
        m.trail |= std::uint64_t(static_cast<std::uint16_t>(_mm_movemask_epi8(trail))) << shift;
        m.alnum |= std::uint64_t(static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_or_si128(digit, letter))))
                   << shift;
        m.leadMaybe |= std::uint64_t(static_cast<std::uint16_t>(_mm_movemask_epi8(maybe))) << shift;
    }
    return m;
}

#endif

}  // namespace

// from must be the start of a character, since the first block is decoded on the assumption that
// its first byte is not a trail.
NameMatcher::Scanner::Scanner(const NameMatcher& matcher, std::string_view text, std::size_t from,
                              bool leadingBoundary)
    : matcher_(matcher), text_(text), cursor_(from), leading_(leadingBoundary), next_(from) {
#if defined(__SSE2__)
    byBlock_ = BlockScanHolds();
#else
    byBlock_ = false;
#endif
    if (byBlock_ && leadingBoundary && from == 0 && !text.empty())
        singleIn_ = 1;  // the boundary before the text
}

// Decodes the next 64 bytes into places_, where a name may begin, and leads_, the starts of
// double-byte characters. Three carries join the blocks: trailIn_ says that byte 0 is the second
// half of a pair, while singleIn_ and doubleIn_ bring over places opened by characters at the end
// of the block before. Blocks must therefore be taken in order.
bool NameMatcher::Scanner::NextBlock() {
#if defined(__SSE2__)
    constexpr std::uint64_t kEven = 0x5555555555555555ull;
    const auto* s = reinterpret_cast<const unsigned char*>(text_.data());
    const size_t n = text_.size();
    if (next_ >= n)
        return false;
    const std::uint32_t* info = gbkchar::InfoTable();
    base_ = next_;
    next_ += 64;
    const size_t avail = n - base_;
    const unsigned char* block = s + base_;
    unsigned following = 0;
    alignas(16) unsigned char tail[64];
    if (avail > 64) {
        following = s[base_ + 64];
    } else {
        // Zero bytes can neither lead nor trail, so a lead byte at the very end of the text forms
        // no pair with the padding and counts as a single character.
        std::memset(tail, 0, sizeof tail);
        std::memcpy(tail, block, avail);
        block = tail;
    }
    const BlockMasks m = Classify(block);
    const std::uint64_t trailNext = (m.trail >> 1) | (std::uint64_t(IsTrailByte(following)) << 63);
    // Marks the bytes that could begin a pair, seen alone. Inside a run of them only every second
    // one does, which the next lines sort out.
    const std::uint64_t pairs = m.lead & trailNext & ~trailIn_;
    const std::uint64_t runStarts = pairs & ~(pairs << 1);
    // Adding the start bit of a run that begins at an even position carries through the run and
    // clears it, which tells even runs from odd ones. For pairs 01111 the sum is 10000, the run is
    // even and leads becomes 00101; for 11110 nothing is added and leads becomes 01010.
    const std::uint64_t evenRuns = pairs & ~(pairs + (runStarts & kEven));
    const std::uint64_t leads = (evenRuns & kEven) | (pairs & ~evenRuns & ~kEven);
    // A shift by 64 would be undefined, so a full block is treated apart.
    const std::uint64_t valid = avail >= 64 ? ~0ull : (1ull << avail) - 1;
    const std::uint64_t singles = ~((leads << 1) | trailIn_ | leads) & valid;
    const std::uint64_t boundarySingles = singles & ~m.alnum;
    const std::uint64_t maybeDoubles = leads & m.leadMaybe;

    std::uint64_t places = ((boundarySingles << 1) | singleIn_) & valid;
    std::uint64_t check = ((maybeDoubles << 2) | doubleIn_) & valid;
    singleIn_ = boundarySingles >> 63;
    // A pair that begins at byte 62 opens a place at bit 0 of the next block, one at byte 63 at
    // bit 1, so two bits are carried.
    doubleIn_ = maybeDoubles >> 62;
    trailIn_ = leads >> 63;
    while (check) {
        const int i = __builtin_ctzll(check);
        // The pair ends right before place i, so for i of 0 or 1 it begins in the previous block.
        // It is read from the text itself, as block may be the padded copy.
        const size_t q = base_ + i - 2;
        if (gbkchar::IsBoundary(info[std::uint32_t(s[q]) << 8 | s[q + 1]]))
            places |= 1ull << i;
        check &= check - 1;
    }
    // Most boundaries are followed by blanks or punctuation that begin no name.
    if (!matcher_.lowStarts_)
        places &= ~m.low;
    places_ = places;
    leads_ = leads;
    return true;
#else
    return false;
#endif
}

// Returns the names from left to right without overlap, and false once the text is used up. Places
// left over in the current block are kept between calls, so the block is not classified again
// after a match.
bool NameMatcher::Scanner::Next(Match& match) {
    if (matcher_.Empty())
        return false;
    if (!byBlock_) {
        const bool leading = leading_;
        leading_ = false;
        if (!matcher_.FindByCharacter(text_, cursor_, leading, match))
            return false;
        cursor_ = match.end;
        return true;
    }
    const auto* s = reinterpret_cast<const unsigned char*>(text_.data());
    for (;;) {
        while (places_) {
            const int i = __builtin_ctzll(places_);
            places_ &= places_ - 1;
            const size_t p = base_ + i;
            // The first search may open at `from` itself (a boundary before
            // the text); every later one only after the last name's end.
            if (p < cursor_ || (p == cursor_ && !leading_))
                continue;
            const bool pair = (leads_ >> i & 1) != 0;
            // A place always follows a complete character, so it is the start of one, and leads_
            // alone tells its length. The second byte exists, because a lead is marked only when a
            // real trail byte follows.
            const std::uint32_t code = pair ? (std::uint32_t(s[p]) << 8 | s[p + 1]) : s[p];
            if (matcher_.CanStart(code) && matcher_.TryFrom(text_, p, pair ? 2 : 1, code, match)) {
                cursor_ = match.end;
                leading_ = false;
                return true;
            }
        }
        if (!NextBlock())
            return false;
    }
}

// A single search with a fresh Scanner. leadingBoundary has an effect only when from is 0. To walk
// through all names of a text, one Scanner kept over the calls avoids decoding the same block
// again for each match.
bool NameMatcher::Find(std::string_view text, std::size_t from, bool leadingBoundary, Match& match) const {
    Scanner scanner(*this, text, from, leadingBoundary);
    return scanner.Next(match);
}
