#include "RegexEngine.h"

#include "Encoding.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace {

// The JIT starts with a small stack and grows it on demand up to this size
// (address space only; pages are touched as they are used).
constexpr size_t kJitStackStart = 32 * 1024;
constexpr size_t kJitStackMax = 8 * 1024 * 1024;
// Bounds for the interpreter (and the match limit also for the JIT): a
// pattern that backtracks badly stops and is reported as too costly instead
// of running on.
constexpr uint32_t kMatchLimit = 20'000'000;
constexpr uint32_t kDepthLimit = 10'000'000;
constexpr uint32_t kHeapLimitKiB = 512 * 1024;

pcre2_code* AsCode(void* code) {
    return static_cast<pcre2_code*>(code);
}

PCRE2_SPTR AsSubject(const std::u16string& s) {
    return reinterpret_cast<PCRE2_SPTR>(s.data());
}

// The calling thread's match context with its JIT stack and limits.
class ThreadMatchContext {
  public:
    ThreadMatchContext() : context_(pcre2_match_context_create(nullptr)) {
        if (!context_)
            return;
        stack_ = pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr);
        if (stack_)
            pcre2_jit_stack_assign(context_, nullptr, stack_);
        pcre2_set_match_limit(context_, kMatchLimit);
        pcre2_set_depth_limit(context_, kDepthLimit);
        pcre2_set_heap_limit(context_, kHeapLimitKiB);
    }
    ~ThreadMatchContext() {
        pcre2_match_context_free(context_);
        pcre2_jit_stack_free(stack_);
    }
    ThreadMatchContext(const ThreadMatchContext&) = delete;
    ThreadMatchContext& operator=(const ThreadMatchContext&) = delete;

    pcre2_match_context* Get() const { return context_; }

  private:
    pcre2_match_context* context_ = nullptr;
    pcre2_jit_stack* stack_ = nullptr;
};

pcre2_match_context* MatchContext() {
    thread_local ThreadMatchContext context;
    return context.Get();
}

struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
using MatchData = std::unique_ptr<pcre2_match_data, MatchDataDeleter>;

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

}  // namespace

RegexEngine::RegexEngine(std::string_view pattern, RegexOptions options)
    : pattern_(pattern), options_(options) {
    // Scripting-style syntax: "\uhhhh" and "\xhh" escapes, an unset group
    // matching "" in a back reference, "[]" and "[^]" as classes. Without
    // PCRE2_UCP, "\w", "\s", "\d" and "\b" stay ASCII; UTF mode still gives
    // Unicode case folding for IgnoreCase.
    uint32_t flags =
        PCRE2_UTF | PCRE2_NO_UTF_CHECK | PCRE2_ALT_BSUX | PCRE2_MATCH_UNSET_BACKREF | PCRE2_ALLOW_EMPTY_CLASS;
    if (options.ignoreCase)
        flags |= PCRE2_CASELESS;
    // Without Multiline, "$" matches only at the very end.
    flags |= options.multiline ? PCRE2_MULTILINE : PCRE2_DOLLAR_ENDONLY;

    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    if (!context)
        return;
    // LF is the only line break: "." matches CR, "^" and "$" break at LF.
    pcre2_set_newline(context, PCRE2_NEWLINE_LF);

    const std::u16string wide = GbkToU16(pattern);
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code = pcre2_compile(AsSubject(wide), wide.size(), flags, &error, &errorOffset, context);
    pcre2_compile_context_free(context);
    if (!code)
        return;

    uint32_t captures = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &captures);
    groupCount_ = static_cast<int>(captures);
    jit_ = pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0;
    code_ = code;
}

RegexEngine::~RegexEngine() {
    pcre2_code_free(AsCode(code_));
}

int RegexEngine::MatchAt(const std::u16string& subject, size_t offset, void* matchData) const {
    auto* data = static_cast<pcre2_match_data*>(matchData);
    pcre2_match_context* context = MatchContext();
    // The subject comes from our own decoder and is valid UTF-16.
    int rc = pcre2_match(AsCode(code_), AsSubject(subject), subject.size(), offset, PCRE2_NO_UTF_CHECK, data,
                         context);
    if (rc == PCRE2_ERROR_JIT_STACKLIMIT) {
        // The JIT ignores the depth limit and has a bounded stack; the
        // interpreter keeps its frames on the heap and obeys all limits.
        rc = pcre2_match(AsCode(code_), AsSubject(subject), subject.size(), offset,
                         PCRE2_NO_UTF_CHECK | PCRE2_NO_JIT, data, context);
    }
    if (rc > 0)
        return rc;
    return rc == PCRE2_ERROR_NOMATCH || rc == PCRE2_ERROR_PARTIAL ? 0 : -1;
}

std::shared_ptr<const RegexMatchList> RegexEngine::Execute(std::string_view subject) const {
    if (!code_)
        return nullptr;
    auto list = std::make_shared<RegexMatchList>();
    list->subject = GbkToU16(subject);
    const std::u16string& text = list->subject;

    MatchData data(pcre2_match_data_create_from_pattern(AsCode(code_), nullptr));
    if (!data)
        return list;

    size_t offset = 0;
    while (offset <= text.size()) {
        const int rc = MatchAt(text, offset, data.get());
        if (rc <= 0) {
            list->tooCostly = rc < 0;
            break;
        }
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data.get());
        RegexMatch match;
        match.start = static_cast<int>(ov[0]);
        match.length = ov[1] > ov[0] ? static_cast<int>(ov[1] - ov[0]) : 0;
        match.groups.reserve(groupCount_);
        for (int k = 1; k <= groupCount_; ++k) {
            if (k < rc && ov[2 * k] != PCRE2_UNSET && ov[2 * k + 1] >= ov[2 * k]) {
                match.groups.emplace_back(static_cast<int>(ov[2 * k]),
                                          static_cast<int>(ov[2 * k + 1] - ov[2 * k]));
            } else {
                match.groups.emplace_back(-1, 0);
            }
        }
        list->matches.push_back(std::move(match));
        if (!options_.global)
            break;

        // Go on after the match; after an empty match, one character on.
        size_t next = ov[1];
        if (ov[1] <= ov[0] || next <= offset) {
            next = std::max<size_t>(next, offset) + 1;
            if (next < text.size() && IsHighSurrogate(text[next - 1]) && IsLowSurrogate(text[next]))
                ++next;
        }
        offset = next;
    }
    return list;
}

bool RegexEngine::Test(std::string_view subject, bool* tooCostly) const {
    if (tooCostly)
        *tooCostly = false;
    if (!code_)
        return false;
    const std::u16string text = GbkToU16(subject);
    MatchData data(pcre2_match_data_create_from_pattern(AsCode(code_), nullptr));
    const int rc = data ? MatchAt(text, 0, data.get()) : 0;
    if (tooCostly)
        *tooCostly = rc < 0;
    return rc > 0;
}

Text RegexEngine::Replace(const RegexMatchList& list, std::string_view replacement) const {
    const std::u16string& subject = list.subject;
    const std::u16string with = GbkToU16(replacement);
    std::u16string out;
    out.reserve(subject.size());
    size_t done = 0;
    for (const RegexMatch& match : list.matches) {
        const size_t start = static_cast<size_t>(match.start);
        const size_t end = start + static_cast<size_t>(match.length);
        if (start < done || end > subject.size())
            continue;
        out.append(subject, done, start - done);
        for (size_t k = 0; k < with.size(); ++k) {
            const char16_t c = with[k];
            const char16_t n = k + 1 < with.size() ? with[k + 1] : u'\0';
            if (c != u'$' || n == u'\0') {
                out.push_back(c);
            } else if (n == u'$') {
                out.push_back(u'$');
                ++k;
            } else if (n == u'&') {
                out.append(subject, start, end - start);
                ++k;
            } else if (n == u'`') {
                out.append(subject, 0, start);
                ++k;
            } else if (n == u'\'') {
                out.append(subject, end);
                ++k;
            } else if (n >= u'1' && n <= u'9' && n - u'0' <= static_cast<int>(match.groups.size())) {
                const auto& [groupStart, groupLength] = match.groups[n - u'1'];
                if (groupStart >= 0)
                    out.append(subject, groupStart, groupLength);
                ++k;
            } else {
                out.push_back(c);
            }
        }
        done = end;
    }
    out.append(subject, done);
    return U16ToGbk(out);
}

const RegexMatch* RegexMatchList::At(int i) const {
    return i >= 1 && i <= Count() ? &matches[i - 1] : nullptr;
}

Text RegexMatchList::Value(int i) const {
    const RegexMatch* match = At(i);
    return match ? U16ToGbk(std::u16string_view(subject).substr(match->start, match->length)) : Text();
}

Text RegexMatchList::Group(int i, int j) const {
    const RegexMatch* match = At(i);
    if (!match || j < 1 || j > static_cast<int>(match->groups.size()))
        return {};
    const auto& [start, length] = match->groups[j - 1];
    if (start < 0)
        return {};
    return U16ToGbk(std::u16string_view(subject).substr(start, length));
}
