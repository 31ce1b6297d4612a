// The translator's command-name search: finds, in a GBK text, the leftmost
// command name that stands between two boundary characters, choosing among
// names that fit at the same place the first one in catalogue order. This is
// the match that the alternation "[^A-Za-z0-9\u4e00-\u9fa5](name1|name2|...)
// [^A-Za-z0-9\u4e00-\u9fa5]" of the regular-expression engine (RegexEngine,
// IgnoreCase) would give, at a speed independent of the number of names.
//
// Characters are read as the engine decodes GBK (code page 936: a lead byte
// 0x81..0xFE with a trail byte 0x40..0xFE other than 0x7F is one character,
// every other byte is one character of its own). Letters are compared the way
// the engine folds them without case (full-width and other non-ASCII letters
// included); the boundary characters are those the engine's class gives, that
// is every character except A-Z, a-z, 0-9 and U+4E00..U+9FA5. Both tables are
// taken from the engine itself the first time a matcher is built.
//
// A NameMatcher is immutable after construction and may be shared by several
// threads at once.
#pragma once

#include "RtText.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace gbkchar {

// Bytes of the character at p (1 or 2) as the engine decodes them.
inline std::size_t Length(const unsigned char* p, std::size_t remaining) {
    if (p[0] >= 0x81 && p[0] <= 0xFE && remaining >= 2) {
        const unsigned char t = p[1];
        if (t >= 0x40 && t <= 0xFE && t != 0x7F)
            return 2;
    }
    return 1;
}

// Code of the character at p: the byte itself, or lead * 256 + trail.
inline std::uint32_t Code(const unsigned char* p, std::size_t length) {
    return length == 2 ? (std::uint32_t(p[0]) << 8 | p[1]) : p[0];
}

// Per character code: bits 0..15 the folded form (one UTF-16 unit that stands
// for all characters the engine matches without case), bit 16 set for a
// boundary character.
const std::uint32_t* InfoTable();
constexpr std::uint32_t kBoundaryBit = 1u << 16;

inline std::uint16_t Fold(std::uint32_t info) {
    return static_cast<std::uint16_t>(info & 0xFFFF);
}
inline bool IsBoundary(std::uint32_t info) {
    return (info & kBoundaryBit) != 0;
}

}  // namespace gbkchar

class NameMatcher {
  public:
    // Builds the matcher from the command names in catalogue order; empty
    // names are left out.
    explicit NameMatcher(const TextArray& names);

    // True when no name can ever match.
    bool Empty() const { return nodes_.size() <= 1; }

    struct Match {
        std::size_t begin = 0;  // first byte of the name
        std::size_t end = 0;    // byte after the name (the closing boundary character)
        int terminal = -1;      // id of the matched name's folded form, 0 .. TerminalCount() - 1
    };

    // Searches text, which is taken to have a boundary character after its
    // end. The opening boundary character is the character at `from` or a
    // later one; with leadingBoundary (and from == 0) a boundary character
    // before the text opens as well. `from` must be a character start.
    bool Find(std::string_view text, std::size_t from, bool leadingBoundary, Match& match) const;

    // Number of distinct folded name forms (ids of Match::terminal).
    int TerminalCount() const { return terminalCount_; }
    // The id of a name's folded form; -1 when the matcher holds no name of that form.
    int TerminalOf(std::string_view name) const;

    // Successive matches in one text: Next gives what Find(text, from,
    // leadingBoundary) gives, then what Find(text, previous.end, false) gives,
    // and so on; the text is read once. Belongs to one thread; the matcher
    // and the text must outlive it.
    class Scanner {
      public:
        Scanner(const NameMatcher& matcher, std::string_view text, std::size_t from, bool leadingBoundary);
        bool Next(Match& match);

      private:
        bool NextBlock();

        const NameMatcher& matcher_;
        std::string_view text_;
        std::size_t cursor_;  // places must lie after it (or at it, for the first search)
        bool leading_;
        bool byBlock_;
        std::size_t next_;          // start of the next block
        std::size_t base_ = 0;      // start of the current block
        std::uint64_t places_ = 0;  // places of the current block that may open a name
        std::uint64_t leads_ = 0;   // double-byte character starts of the current block
        std::uint64_t trailIn_ = 0, singleIn_ = 0, doubleIn_ = 0;  // carried to the next block
    };

  private:
    struct Node {
        std::int32_t subtreeMin;      // smallest catalogue index ending in this subtree
        std::int32_t ownIndex;        // smallest catalogue index ending here, or kNone
        std::int32_t terminal;        // id of the folded form ending here, or -1
        std::int32_t childBegin = 0;  // its children: childKeys_ / childNodes_ [begin, begin + count)
        std::int32_t childCount = 0;
        std::uint16_t firstKey = 0;  // the key of its first child, which is the next node
        std::int32_t dense = -1;     // many children, all keys below 128: their table in denseChildren_
    };
    static constexpr std::int32_t kNone = 0x7FFFFFFF;

    // The child of a node (not the root) by folded character; -1 when none.
    std::int32_t Child(std::int32_t node, std::uint16_t key) const;
    // While building: transitions in a hash table.
    std::int32_t BuildChild(std::int32_t node, std::uint16_t key) const;
    std::int32_t AddChild(std::int32_t node, std::uint16_t key);
    void Grow();
    // Lays the trie out in depth-first order with each node's children side
    // by side, so that a walk down a name reads memory mostly in sequence.
    void Freeze();
    bool TryAt(std::string_view text, std::size_t start, Match& match) const;
    // TryAt for the character of that length and code at start.
    bool TryFrom(std::string_view text, std::size_t start, std::size_t len, std::uint32_t code,
                 Match& match) const;
    bool FindByCharacter(std::string_view text, std::size_t from, bool leadingBoundary, Match& match) const;
    bool CanStart(std::uint32_t code) const { return (startable_[code >> 6] >> (code & 63) & 1) != 0; }

    const std::uint32_t* info_;             // gbkchar::InfoTable()
    std::vector<Node> nodes_;               // node 0 is the root
    std::vector<std::int32_t> first_;       // folded first character -> node, -1 when none
    std::vector<std::uint64_t> inner_;      // bit set of folded characters used after the first
    std::vector<std::uint64_t> startable_;  // bit set of character codes that begin some name
    std::uint64_t lowStarts_ = 0;           // the same for the bytes below 0x40
    // While building: open-addressed transitions (node, key) -> child for all
    // but the first level.
    std::vector<std::uint64_t> slotKeys_;
    std::vector<std::int32_t> slotChildren_;
    std::size_t slotCount_ = 0;
    // Built: the children of each node in ascending key order.
    std::vector<std::uint16_t> childKeys_;
    std::vector<std::int32_t> childNodes_;
    std::vector<std::int32_t> denseChildren_;  // 128 entries per dense node, -1 where no child
    int terminalCount_ = 0;
};
