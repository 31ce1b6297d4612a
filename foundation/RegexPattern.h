// A regular expression compiled once and run over several texts.
//
// Compile sets pattern and options (no placeholder expansion); Test and
// Execute run it; the readers hand out matches of the last Execute by
// 1-based index, with start and length in characters (UTF-16 units, every
// GBK character one unit). Readers answer "" or -1 when nothing was compiled
// or executed, or when an index is out of range.
//
// An object is used by one thread; distinct objects may run on several
// threads at once. A copy shares the compiled engine and the match list.
#pragma once

#include "RtText.h"

#include <memory>
#include <string_view>

class RegexEngine;
struct RegexMatchList;

class RegexPattern {
  public:
    RegexPattern();
    ~RegexPattern();
    RegexPattern(const RegexPattern&);
    RegexPattern& operator=(const RegexPattern&);

    // False when the pattern is not valid (Execute then gives 0).
    bool Compile(std::string_view pattern, bool ignoreCase = false, bool multiline = false,
                 bool global = false);
    // False also when the engine gave up on the pattern (TooCostly()).
    bool Test(std::string_view text);
    // Runs the pattern and keeps the match list; its count, 0 when nothing
    // was compiled or the pattern is not valid. When the engine gave up on
    // the pattern as too costly, the matches found before that point.
    int Execute(std::string_view text);
    // The last Test or Execute stopped at the engine's backtracking limit.
    bool TooCostly() const { return tooCostly_; }
    Text GetPattern() const;
    Text Match(int i) const;
    Text SubMatch(int i, int j) const;
    // 0-based start of match i in characters; -1 when there is none.
    int MatchIndex(int i) const;
    // Length of match i in characters; -1 when there is none.
    int MatchLength(int i) const;

  private:
    std::shared_ptr<const RegexEngine> engine_;
    std::shared_ptr<const RegexMatchList> matches_;
    bool tooCostly_ = false;
};
