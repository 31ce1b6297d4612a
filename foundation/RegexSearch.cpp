#include "RegexSearch.h"

#include "GbkLiteral.h"
#include "RegexEngine.h"

namespace {

// Every occurrence of the quote-mark placeholder becomes a double quote.
Text ExpandQuoteMarks(std::string_view pattern) {
    const Text& placeholder = GBK("#引号");
    Text out;
    out.reserve(pattern.size());
    size_t pos = 0;
    while (true) {
        // A byte search is enough here, because "#" cannot be a GBK trail byte and a hit cannot
        // begin inside a character. The scan resumes behind each placeholder: for a#引号b the loop
        // appends a and the quote, and the tail b follows after it.
        const size_t hit = pattern.find(placeholder, pos);
        if (hit == std::string_view::npos)
            break;
        out.append(pattern.substr(pos, hit - pos));
        out.push_back('"');
        pos = hit + placeholder.size();
    }
    out.append(pattern.substr(pos));
    return out;
}

}  // namespace

// Nothing to prepare on this platform: the engine needs no per-thread
// component services.
void RegexSearch::Initialize() {}

RegexSearch::RegexSearch() {
    Initialize();
}

RegexSearch::~RegexSearch() = default;
RegexSearch::RegexSearch(const RegexSearch&) = default;
RegexSearch& RegexSearch::operator=(const RegexSearch&) = default;

bool RegexSearch::Search(std::string_view pattern, std::string_view subject, bool caseSensitive,
                         bool multiline, bool global, bool quoteMarks) {
    engine_.reset();
    matches_.reset();
    const Text expanded = quoteMarks ? ExpandQuoteMarks(pattern) : Text(pattern);
    auto engine =
        std::make_shared<const RegexEngine>(expanded, RegexOptions{!caseSensitive, multiline, global});
    engine_ = engine;
    subject_ = Text(subject);
    matches_ = engine->Execute(subject_);
    return matches_ != nullptr && !matches_->tooCostly;
}

Text RegexSearch::GetPattern() const {
    return engine_ ? engine_->Pattern() : Text();
}

Text RegexSearch::Replace(std::string_view replacement) const {
    if (!engine_ || !matches_)
        return subject_;
    return engine_->Replace(*matches_, replacement);
}

bool RegexSearch::TooCostly() const {
    return matches_ && matches_->tooCostly;
}

int RegexSearch::MatchCount() const {
    return matches_ ? matches_->Count() : 0;
}

Text RegexSearch::Match(int i) const {
    return matches_ ? matches_->Value(i) : Text();
}

Text RegexSearch::SubMatch(int i, int j) const {
    return matches_ ? matches_->Group(i, j) : Text();
}

int RegexSearch::SubMatchCount() const {
    const RegexMatch* first = matches_ ? matches_->At(1) : nullptr;
    return first ? static_cast<int>(first->groups.size()) : 0;
}
