// One-call regular-expression search over a GBK text.
//
// Search sets the options and the pattern, runs it over the subject and
// keeps subject and matches; the readers then hand out matches and groups by
// 1-based index ("" outside the range or for a group that took no part).
// Matching ignores case unless caseSensitive is true. With quoteMarks every
// "#引号" in the pattern stands for a double quote.
//
// An object is used by one thread; distinct objects may run on several
// threads at once. A copy shares the engine and the match list and copies
// the subject.
#pragma once

#include "RegexPattern.h"
#include "RtText.h"

#include <memory>
#include <string_view>

class RegexEngine;
struct RegexMatchList;

class RegexSearch {
  public:
    RegexSearch();
    ~RegexSearch();
    RegexSearch(const RegexSearch&);
    RegexSearch& operator=(const RegexSearch&);

    // True when a match list was obtained (an empty one included); false
    // when the pattern is not valid, or when the engine gave up on it as too
    // costly (TooCostly(); the matches found before that are kept).
    bool Search(std::string_view pattern, std::string_view subject, bool caseSensitive = false,
                bool multiline = true, bool global = true, bool quoteMarks = false);
    // The pattern of the last search ("" before the first).
    Text GetPattern() const;
    // The subject of the last search with its matches replaced ("$1".."$9"
    // stand for groups); the subject itself without a match list.
    Text Replace(std::string_view replacement = {}) const;
    // The last search stopped at the engine's backtracking limit.
    bool TooCostly() const;
    int MatchCount() const;
    Text Match(int i) const;
    Text SubMatch(int i, int j) const;
    // The number of groups of the first match (0 without matches).
    int SubMatchCount() const;

  private:
    void Initialize();

    std::shared_ptr<const RegexEngine> engine_;
    std::shared_ptr<const RegexMatchList> matches_;
    Text subject_;
};
