// The regular-expression engine behind RegexSearch and RegexPattern.
//
// PCRE2 in 16-bit mode over the UTF-16 form of GBK texts, set up to behave as
// the scripting regular expressions the system's patterns are written for:
// "\uhhhh" escapes, "." matching all but LF, ASCII "\w", "\s" and "\b",
// IgnoreCase, Global (left to right, not overlapping; an empty match moves
// the next search on by one character) and Multiline. Positions and lengths
// count UTF-16 code units.
//
// A compiled engine is immutable and may be shared by several threads; each
// execution uses its own match data and the calling thread's JIT stack.
#pragma once

#include "RtText.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct RegexOptions {
    bool ignoreCase = false;
    bool multiline = false;
    bool global = false;
};

// One match: start and length in UTF-16 units; groups[k] is group k + 1,
// start -1 for a group that took no part.
struct RegexMatch {
    int start = 0;
    int length = 0;
    std::vector<std::pair<int, int>> groups;
};

// The result of one execution: the subject's UTF-16 form and its matches.
struct RegexMatchList {
    std::u16string subject;
    std::vector<RegexMatch> matches;
    // The search stopped at the engine's backtracking (or depth, or memory)
    // limit: the matches before that point are kept, the rest is unknown.
    bool tooCostly = false;

    int Count() const { return static_cast<int>(matches.size()); }
    // 1-based match i; "" outside 1..Count().
    Text Value(int i) const;
    // 1-based group j of 1-based match i; "" when absent or unset.
    Text Group(int i, int j) const;
    const RegexMatch* At(int i) const;
};

class RegexEngine {
  public:
    // Compiles at once; Valid() tells whether the pattern was accepted.
    RegexEngine(std::string_view pattern, RegexOptions options);
    ~RegexEngine();
    RegexEngine(const RegexEngine&) = delete;
    RegexEngine& operator=(const RegexEngine&) = delete;

    bool Valid() const { return code_ != nullptr; }
    const Text& Pattern() const { return pattern_; }
    const RegexOptions& Options() const { return options_; }
    int GroupCount() const { return groupCount_; }

    // Runs the pattern over the subject (all matches when global, else the
    // first). Null when the pattern is invalid.
    std::shared_ptr<const RegexMatchList> Execute(std::string_view subject) const;
    // Whether the pattern matches anywhere (false also when the engine gave
    // up; *tooCostly, when given, tells that case).
    bool Test(std::string_view subject, bool* tooCostly = nullptr) const;
    // The subject with the matches of a list replaced: "$1".."$9" stand for
    // groups, "$&" for the match, "$`" and "$'" for the text before and after
    // it, "$$" for "$".
    Text Replace(const RegexMatchList& list, std::string_view replacement) const;

  private:
    // One match attempt from offset; the match count, 0 for no match, -1 for
    // a limit hit. Falls back to the interpreter when the JIT stack runs out.
    int MatchAt(const std::u16string& subject, size_t offset, void* matchData) const;

    Text pattern_;
    RegexOptions options_;
    void* code_ = nullptr;  // pcre2_code_16*
    int groupCount_ = 0;
    bool jit_ = false;
};
