#include "RtIni.h"

#include "RtFiles.h"

#include <mutex>
#include <optional>

namespace {

std::mutex gIniMutex;

// Settings files are small; anything larger is not one of ours.
constexpr size_t kMaxIniBytes = 16u << 20;

// One line of the file: [begin, end) without its line end; next = start of
// the following line.
struct Line {
    size_t begin = 0;
    size_t end = 0;
    size_t next = 0;
};

std::optional<Line> LineAt(std::string_view content, size_t pos) {
    if (pos >= content.size()) {
        return std::nullopt;
    }
    size_t lf = content.find('\n', pos);
    Line line;
    line.begin = pos;
    line.next = lf == std::string_view::npos ? content.size() : lf + 1;
    line.end = lf == std::string_view::npos ? content.size() : lf;
    if (line.end > line.begin && content[line.end - 1] == '\r') {
        --line.end;
    }
    return line;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimView(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    // A trailing blank is never a trail byte: GBK trail bytes are 0x40 or more.
    while (!s.empty() && IsBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && RtToLower(a) == RtToLower(b);
}

// The section name of a section line, or nullopt for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
    std::string_view t = TrimView(line);
    if (t.empty() || t.front() != '[') {
        return std::nullopt;
    }
    // The name runs to the first "]" at a character start.
    size_t i = 1;
    while (i < t.size() && t[i] != ']') {
        i += RtCharLengthAt(t, i);
    }
    if (i >= t.size()) {
        return std::nullopt;
    }
    return TrimView(t.substr(1, i - 1));
}

// Key and value of an entry line; nullopt when the line holds no "=".
struct Entry {
    std::string_view key;
    std::string_view value;
};
std::optional<Entry> EntryOf(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && line[i] != '=') {
        i += RtCharLengthAt(line, i);
    }
    if (i >= line.size()) {
        return std::nullopt;
    }
    return Entry{TrimView(line.substr(0, i)), TrimView(line.substr(i + 1))};
}

// Where a section lies: the header line and the end of its last line.
struct SectionSpan {
    size_t headerNext = 0;     // first byte after the header line
    size_t lastEntryNext = 0;  // first byte after its last non-blank line
    size_t end = 0;            // start of the next section line (or the end)
};

std::optional<SectionSpan> FindSection(std::string_view content, std::string_view section) {
    size_t pos = 0;
    std::optional<SectionSpan> found;
    while (auto line = LineAt(content, pos)) {
        std::string_view text = content.substr(line->begin, line->end - line->begin);
        auto name = SectionName(text);
        if (name) {
            if (found) {
                found->end = line->begin;
                return found;
            }
            if (SameName(*name, section)) {
                found = SectionSpan{line->next, line->next, content.size()};
            }
        } else if (found && !TrimView(text).empty()) {
            found->lastEntryNext = line->next;
        }
        pos = line->next;
    }
    return found;
}

// The line of the first entry named key in the section, if any.
std::optional<Line> FindKey(std::string_view content, const SectionSpan& span, std::string_view key) {
    size_t pos = span.headerNext;
    while (pos < span.end) {
        auto line = LineAt(content, pos);
        auto entry = EntryOf(content.substr(line->begin, line->end - line->begin));
        if (entry && SameName(entry->key, key)) {
            return line;
        }
        pos = line->next;
    }
    return std::nullopt;
}

bool EndsWithLineEnd(std::string_view content) {
    return content.empty() || content.back() == '\n';
}

}  // namespace

namespace rtini {

Text Read(std::string_view content, std::string_view section, std::string_view key,
          std::string_view defaultValue) {
    auto span = FindSection(content, TrimView(section));
    if (!span) {
        return Text(defaultValue);
    }
    auto line = FindKey(content, *span, TrimView(key));
    if (!line) {
        return Text(defaultValue);
    }
    return Text(EntryOf(content.substr(line->begin, line->end - line->begin))->value);
}

Text Write(std::string_view content, std::string_view section, std::string_view key, std::string_view value) {
    const std::string_view sec = TrimView(section);
    const std::string_view k = TrimView(key);
    const std::string_view v = TrimView(value);
    Text entry = Text(k) + "=" + Text(v);
    Text out;
    auto span = FindSection(content, sec);
    if (!span) {
        out.assign(content);
        if (!EndsWithLineEnd(out)) {
            out += "\r\n";
        }
        out += "[" + Text(sec) + "]\r\n" + entry + "\r\n";
        return out;
    }
    if (auto line = FindKey(content, *span, k)) {
        // Keep the key as the file spells it and the line's own line end.
        std::string_view old = content.substr(line->begin, line->end - line->begin);
        size_t eq = old.find('=');
        size_t keyEnd = eq;
        while (keyEnd > 0 && IsBlank(old[keyEnd - 1])) {
            --keyEnd;
        }
        out.assign(content.substr(0, line->begin));
        out += Text(old.substr(0, keyEnd)) + "=" + Text(v);
        out.append(content.substr(line->end));
        return out;
    }
    // A new key goes after the section's last line that is not blank.
    size_t at = span->lastEntryNext;
    out.assign(content.substr(0, at));
    if (!EndsWithLineEnd(out)) {
        out += "\r\n";
    }
    out += entry + "\r\n";
    out.append(content.substr(at));
    return out;
}

}  // namespace rtini

Text RtIniRead(std::string_view file, std::string_view section, std::string_view key,
               std::string_view defaultValue) {
    std::lock_guard<std::mutex> lock(gIniMutex);
    Bytes bytes = RtReadFile(file, kMaxIniBytes);
    std::string_view content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return rtini::Read(content, section, key, defaultValue);
}

bool RtIniWrite(std::string_view file, std::string_view section, std::string_view key,
                std::string_view value) {
    // One entry is one line: a line break would make lines (even sections)
    // of its own.
    for (std::string_view part : {section, key, value}) {
        if (part.find_first_of("\r\n") != std::string_view::npos) {
            return false;
        }
    }
    std::lock_guard<std::mutex> lock(gIniMutex);
    if (RtFileExists(file) && !RtIsFolder(file)) {
        // A file we cannot read is not overwritten with a file of one entry.
        Bytes bytes = RtReadFile(file, kMaxIniBytes);
        std::string_view content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (bytes.empty() && RtFileSize(file) != 0) {
            return false;
        }
        return RtWriteFile(file, rtini::Write(content, section, key, value));
    }
    return RtWriteFile(file, rtini::Write({}, section, key, value));
}
