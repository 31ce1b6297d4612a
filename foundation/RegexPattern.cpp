#include "RegexPattern.h"

#include "RegexEngine.h"

RegexPattern::RegexPattern() = default;
RegexPattern::~RegexPattern() = default;
RegexPattern::RegexPattern(const RegexPattern&) = default;
RegexPattern& RegexPattern::operator=(const RegexPattern&) = default;

bool RegexPattern::Compile(std::string_view pattern, bool ignoreCase, bool multiline, bool global) {
    engine_.reset();
    auto engine = std::make_shared<const RegexEngine>(pattern, RegexOptions{ignoreCase, multiline, global});
    // An engine that refused its pattern is stored as well: GetPattern still answers from it,
    // while Execute gets a null list and returns 0.
    engine_ = engine;
    return engine->Valid();
}

bool RegexPattern::Test(std::string_view text) {
    tooCostly_ = false;
    return engine_ && engine_->Test(text, &tooCostly_);
}

int RegexPattern::Execute(std::string_view text) {
    tooCostly_ = false;
    if (!engine_)
        return 0;
    matches_.reset();
    matches_ = engine_->Execute(text);
    tooCostly_ = matches_ && matches_->tooCostly;
    return matches_ ? matches_->Count() : 0;
}

Text RegexPattern::GetPattern() const {
    return engine_ ? engine_->Pattern() : Text();
}

Text RegexPattern::Match(int i) const {
    return engine_ && matches_ ? matches_->Value(i) : Text();
}

Text RegexPattern::SubMatch(int i, int j) const {
    return engine_ && matches_ ? matches_->Group(i, j) : Text();
}

int RegexPattern::MatchIndex(int i) const {
    const RegexMatch* match = engine_ && matches_ ? matches_->At(i) : nullptr;
    return match ? match->start : -1;
}

int RegexPattern::MatchLength(int i) const {
    const RegexMatch* match = engine_ && matches_ ? matches_->At(i) : nullptr;
    return match ? match->length : -1;
}
