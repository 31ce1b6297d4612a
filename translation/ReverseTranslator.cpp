#include "ReverseTranslator.h"

#include "Catalogue.h"
#include "Encoding.h"
#include "GbkLiteral.h"
#include "GbkPage.h"
#include "RtFiles.h"
#include "TextUtil.h"
#include "Translator.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_set>
#include <utility>

namespace {

using Byte = unsigned char;

// The character before `at` in text when it is a single byte; 0 when it is
// the second byte of a double-byte character. Characters are decoded as the
// engine does from `from`, a character start before at.
char CharBefore(std::string_view text, size_t from, size_t at) {
    const auto* s = reinterpret_cast<const Byte*>(text.data());
    // Of the bytes that matter here only "_" can be a trail byte, and only
    // after a lead byte.
    if (text[at - 1] != '_' || at < 2 || s[at - 2] < 0x81 || s[at - 2] > 0xFE)
        return text[at - 1];
    size_t p = from;
    while (p < at - 1) p += gbkchar::Length(s + p, text.size() - p);
    return p == at - 1 ? '_' : '\0';
}

void OpenPhpFile(BuildHost& host, bool utf8) {
    if (!host.PromptSaveIfModified())
        return;
    FileDialogRequest request;
    request.kind = 0;
    request.title = GBK("请选择PHP工程打开");
    request.filter = GBK("php文件（*.php）|*.php");
    request.defaultExtension = "php";
    Text file;
    if (!host.ShowFileDialog(request, file) || file.empty())
        return;
    // Larger files than an editor can hold are refused unread.
    constexpr size_t kMaxBytes = size_t(256) << 20;
    RtReadFailure failure;
    const Bytes bytes = RtReadFile(file, kMaxBytes, failure);
    if (failure != RtReadFailure::None) {
        host.MessageBox(GBK("无法读取PHP文件：") + file, 48, GBK("打开PHP文件"));
        return;
    }
    // A UTF-8 file may begin with a byte-order mark, which GBK cannot spell:
    // it marks the file and is no character of its text.
    const size_t mark =
        utf8 && bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
    const std::string_view content(reinterpret_cast<const char*>(bytes.data()) + mark, bytes.size() - mark);
    // A file of a GBK build opens as the program it was built from.
    const Text text = utf8 ? Utf8ToGbk(content) : WithoutGbkPageSettings(RtToText(bytes));
    // The editor's lines end in CR LF, which the translator splits at; a file
    // from elsewhere may end them in LF alone.
    host.OpenUnsavedProgram(ToCrLfLineEnds(ReverseTranslate(text)));
}

}  // namespace

namespace {

// Characters of a name as the engine decodes them.
size_t CharacterCount(std::string_view name) {
    const auto* s = reinterpret_cast<const Byte*>(name.data());
    size_t count = 0;
    for (size_t p = 0; p < name.size(); p += gbkchar::Length(s + p, name.size() - p)) ++count;
    return count;
}

// The names with the longer ones first, in catalogue order among the same
// length: the matcher prefers names early in its list, so the longest name
// that fits at a place wins (array_sum over array in "array_sum(").
TextArray LongestFirst(const TextArray& names) {
    std::vector<std::pair<size_t, size_t>> order;  // characters, index
    order.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i) order.emplace_back(CharacterCount(names[i]), i);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    TextArray sorted;
    sorted.reserve(names.size());
    for (const auto& [count, i] : order) sorted.push_back(names[i]);
    return sorted;
}

}  // namespace

ReverseNames::ReverseNames(const TextArray& englishNames, const TextArray& chineseNames)
    : matcher_(LongestFirst(englishNames)),
      entries_(static_cast<size_t>(matcher_.TerminalCount())),
      chinese_(entries_.size()) {
    for (size_t i = 0; i < englishNames.size(); ++i) {
        const Text& english = englishNames[i];
        const int terminal = english.empty() ? -1 : matcher_.TerminalOf(english);
        if (terminal < 0)
            continue;
        // The first command with this very name gives the Chinese name.
        size_t e = static_cast<size_t>(terminal);
        while (entries_[e].englishLength != 0 &&
               std::string_view(pool_).substr(entries_[e].english, entries_[e].englishLength) != english) {
            if (entries_[e].next < 0) {
                entries_[e].next = static_cast<std::int32_t>(entries_.size());
                entries_.emplace_back();
                chinese_.emplace_back();
            }
            e = static_cast<size_t>(entries_[e].next);
        }
        if (entries_[e].englishLength != 0)
            continue;
        entries_[e].english = static_cast<std::uint32_t>(pool_.size());
        entries_[e].englishLength = static_cast<std::uint32_t>(english.size());
        pool_ += english;
        chinese_[e] = i < chineseNames.size() ? chineseNames[i] : Text();
    }
}

const Text* ReverseNames::ChineseFor(int terminal, std::string_view written) const {
    if (terminal < 0 || terminal >= matcher_.TerminalCount())
        return nullptr;
    for (std::int32_t e = terminal; e >= 0; e = entries_[static_cast<size_t>(e)].next) {
        const Entry& entry = entries_[static_cast<size_t>(e)];
        if (entry.englishLength == written.size() &&
            std::memcmp(pool_.data() + entry.english, written.data(), written.size()) == 0) {
            const Text& chinese = chinese_[static_cast<size_t>(e)];
            return chinese.empty() ? nullptr : &chinese;
        }
    }
    return nullptr;
}

namespace reverse {

Text ReplaceNames(std::string_view text, const ReverseNames& names) {
    const NameMatcher& matcher = names.Matcher();
    if (matcher.Empty())
        return Text(text);
    // Names kept in English from their first protected place on, exactly as
    // written there; a terminal's flag tells whether any form of it is kept.
    std::unordered_set<std::string_view> kept;
    std::vector<bool> anyKept(static_cast<size_t>(matcher.TerminalCount()), false);
    Text out;
    out.reserve(text.size() + text.size() / 8 + 16);
    size_t copied = 0;  // text[0, copied) is in out
    size_t known = 0;   // a character start at or before the next match
    // The contents of quoted literals stay as they are (the translator to
    // PHP leaves them too); a name found in one still protects its other
    // occurrences.
    const translator::Spans literals = translator::FindLiteralContents(text);
    auto literal = literals.begin();
    NameMatcher::Scanner scanner(matcher, text, 0, true);
    NameMatcher::Match m;
    while (scanner.Next(m)) {
        while (literal != literals.end() && literal->second <= m.begin) ++literal;
        const bool quoted = literal != literals.end() && literal->first < m.end;
        const std::string_view written = text.substr(m.begin, m.end - m.begin);
        const size_t terminal = static_cast<size_t>(m.terminal);
        const size_t from = known;
        known = m.end;
        if (anyKept[terminal] && kept.count(written) != 0)
            continue;
        const char close = m.end < text.size() ? text[m.end] : ' ';
        const char open = m.begin == 0 ? ' ' : CharBefore(text, from, m.begin);
        if ((open == '"' && close == '"') || (open == '\'' && close == '\'') || open == '_' || close == '_') {
            kept.insert(written);
            anyKept[terminal] = true;
            continue;
        }
        if (quoted)
            continue;
        if (const Text* chinese = names.ChineseFor(m.terminal, written)) {
            out.append(text.substr(copied, m.begin - copied));
            out.append(*chinese);
            copied = m.end;
        }
    }
    out.append(text.substr(copied));
    return out;
}

std::shared_ptr<const ReverseNames> CurrentNames() {
    static std::mutex mutex;
    static std::shared_ptr<const ReverseNames> names;
    static std::uint64_t generation = 0;
    static size_t size = 0;
    std::lock_guard<std::mutex> lock(mutex);
    const std::uint64_t now = CatalogueGeneration();
    if (!names || generation != now || size != gEnglishNames.size()) {
        names = std::make_shared<const ReverseNames>(gEnglishNames, gCommandNames);
        generation = now;
        size = gEnglishNames.size();
    }
    return names;
}

}  // namespace reverse

Text ReverseTranslate(std::string_view gbk) {
    // The time-zone rule, outside the contents of quoted literals.
    Text text;
    size_t at = 0;
    for (const auto& [first, second] : translator::FindLiteralContents(gbk)) {
        text += RtReplaceText(gbk.substr(at, first - at), "date_default_timezone_set", GBK("设置时区"));
        text.append(gbk.substr(first, second - first));
        at = second;
    }
    text += RtReplaceText(gbk.substr(at), "date_default_timezone_set", GBK("设置时区"));
    return reverse::ReplaceNames(text, *reverse::CurrentNames());
}

void OpenPhpFileGbk(BuildHost& host) {
    OpenPhpFile(host, false);
}

void OpenPhpFileUtf8(BuildHost& host) {
    OpenPhpFile(host, true);
}
