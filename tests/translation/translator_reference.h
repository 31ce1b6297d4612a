// The translation to PHP done the plain way, for the differential tests: at
// every pass of the name loop a new search of the keyword pattern (one
// alternation of every command name) over the text from the cursor, the
// library of each name found by scanning the command tree, its English name
// read and decrypted from the file each time, the text rebuilt after every
// replacement. Slow on purpose; the translator of translation/Translator.h
// must give the same text and the same SDK list for every input.
//
// KeywordSearch::Compiled runs the same loop with the pattern compiled once
// and each search stopping at its first match; it gives the same results and
// keeps the many-program differential check fast.
#pragma once

#include "CatalogueReference.h"

#include "Catalogue.h"
#include "Encoding.h"
#include "GbkLiteral.h"
#include "RegexPattern.h"
#include "RegexSearch.h"
#include "RtFiles.h"
#include "RtText.h"
#include "TextUtil.h"
#include "Translator.h"

#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

namespace reference {

// Bytes of the character at p as the regular-expression engine decodes GBK.
inline size_t EngineCharLength(std::string_view text, size_t p) {
    const auto b = static_cast<unsigned char>(text[p]);
    if (b >= 0x81 && b <= 0xFE && p + 1 < text.size()) {
        const auto t = static_cast<unsigned char>(text[p + 1]);
        if (t >= 0x40 && t <= 0xFE && t != 0x7F)
            return 2;
    }
    return 1;
}

// Byte offset of the character with 0-based index `chars` (the engine's unit).
inline size_t ByteOffset(std::string_view text, int chars) {
    size_t p = 0;
    for (int k = 0; k < chars && p < text.size(); ++k) p += EngineCharLength(text, p);
    return p;
}

// Byte ranges [begin, end) of every match of a pattern (global, ignoring case).
inline std::vector<std::pair<size_t, size_t>> MatchRanges(std::string_view pattern, std::string_view text) {
    std::vector<std::pair<size_t, size_t>> ranges;
    RegexPattern regex;
    regex.Compile(pattern, true, false, true);
    const int count = regex.Execute(text);
    for (int i = 1; i <= count; ++i) {
        const int start = regex.MatchIndex(i);
        const size_t b = ByteOffset(text, start);
        const size_t e = ByteOffset(text, start + regex.MatchLength(i));
        ranges.emplace_back(b, e);
    }
    return ranges;
}

// A quote, characters other than its kind, CR and LF, a backslash taking any
// character but CR and LF with it, and the closing quote.
inline const char* LiteralPattern() {
    return "\"(?:[^\"\\\\\\r\\n]|\\\\[^\\r\\n])*\"|'(?:[^'\\\\\\r\\n]|\\\\[^\\r\\n])*'";
}

// The literals as the punctuation pass sees them: those of ASCII quotes, and
// those that a full-width quote outside them opens as the double quote it
// becomes, up to the next double quote or full-width quote (a backslash
// taking any character but CR and LF with it).
inline Text TextLiteralPattern() {
    const Text quotes = GBK("“”‘’");
    return Text(LiteralPattern()) + "|[" + quotes + "](?:[^\"" + quotes + "\\\\\\r\\n]|\\\\[^\\r\\n])*[\"" +
           quotes + "]";
}

// The keyword pattern for names in that order: every non-empty name written
// so that it matches only itself, joined with "|", between two boundary
// characters; "" when there is no name.
inline Text AlternationPattern(const TextArray& names) {
    Text keys;
    for (const Text& name : names) {
        if (name.empty())
            continue;
        if (!keys.empty())
            keys += '|';
        for (char16_t u : GbkToU16(name)) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(u));
            keys += buffer;
        }
    }
    if (keys.empty())
        return {};
    return "[^A-Za-z0-9\\u4e00-\\u9fa5](" + keys + ")[^A-Za-z0-9\\u4e00-\\u9fa5]";
}

inline Text KeywordPattern() {
    return AlternationPattern(gCommandNames);
}

inline bool IsBlankByte(char c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

enum class KeywordSearch { PerPass, Compiled };

// The first match of the keyword pattern in text: byte offsets of its opening
// boundary character and of its closing one. False when there is none.
inline bool FirstKeyword(KeywordSearch mode, const Text& pattern, RegexPattern& compiled,
                         std::string_view text, size_t& openAt, size_t& closeAt) {
    RegexPattern search;
    RegexPattern& regex = mode == KeywordSearch::Compiled ? compiled : search;
    // A new search per pass: pattern and subject set together, every match
    // of the subject listed, the first one taken.
    if (mode == KeywordSearch::PerPass)
        search.Compile(pattern, true, true, true);
    if (regex.Execute(text) < 1)
        return false;
    const int start = regex.MatchIndex(1);
    openAt = ByteOffset(text, start);
    closeAt = ByteOffset(text, start + regex.MatchLength(1) - 1);
    return true;
}

// Command names of one piece of text between literal contents (which are
// opaque: each stands for a boundary character that is no quote).
inline Text ReplaceNamesInSegment(KeywordSearch mode, const Text& pattern, RegexPattern& compiled,
                                  std::string_view segment) {
    Text s = " " + Text(segment) + " ";
    size_t c = 0;
    for (;;) {
        const std::string_view rest = std::string_view(s).substr(c);
        size_t openAt = 0;
        size_t closeAt = 0;
        if (!FirstKeyword(mode, pattern, compiled, rest, openAt, closeAt))
            break;
        openAt += c;
        closeAt += c;
        const size_t nameAt = openAt + EngineCharLength(s, openAt);
        const char open = s[openAt];
        const char close = s[closeAt];
        const Text name = s.substr(nameAt, closeAt - nameAt);
        Text r = name;
        const bool quoted = (open == '"' && close == '"') || (open == '\'' && close == '\'');
        if (!quoted)
            r = EnglishNameOf(name, LookupLibraryPath(name));
        s = s.substr(0, nameAt) + r + s.substr(closeAt);
        c = nameAt + r.size();
    }
    return s.substr(1, s.size() - 2);
}

inline Text ReplaceNames(const Text& t, KeywordSearch mode) {
    const Text pattern = KeywordPattern();
    if (pattern.empty())
        return t;
    RegexPattern compiled;
    if (mode == KeywordSearch::Compiled)
        compiled.Compile(pattern, true, false, false);
    Text out;
    size_t at = 0;
    for (const auto& [b, e] : MatchRanges(LiteralPattern(), t)) {
        if (e - b <= 2)
            continue;  // an empty literal protects nothing
        out += ReplaceNamesInSegment(mode, pattern, compiled, std::string_view(t).substr(at, b + 1 - at));
        out += t.substr(b + 1, e - 1 - (b + 1));
        at = e - 1;
    }
    out += ReplaceNamesInSegment(mode, pattern, compiled, std::string_view(t).substr(at));
    return out;
}

// One line with its statement end; braceNext: the next non-blank line
// begins with "{".
inline Text EndStatement(const Text& line, bool braceNext) {
    const auto literals = MatchRanges(TextLiteralPattern(), line);
    auto inLiteral = [&](size_t p) {
        for (const auto& [b, e] : literals) {
            if (p >= b && p < e)
                return true;
        }
        return false;
    };
    // Character starts, to read the characters before a position.
    std::vector<size_t> starts;
    for (size_t p = 0; p < line.size(); p += EngineCharLength(line, p)) starts.push_back(p);
    auto charBefore = [&](size_t p, int back) -> int {  // single-byte character or -1
        size_t k = 0;
        while (k < starts.size() && starts[k] < p) ++k;
        if (k < static_cast<size_t>(back))
            return -1;
        const size_t at = starts[k - back];
        const size_t next = k - back + 1 < starts.size() ? starts[k - back + 1] : line.size();
        return next - at == 1 ? static_cast<unsigned char>(line[at]) : -1;
    };
    auto schemeChar = [](int c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
               c == '-' || c == '.';
    };

    size_t comment = line.size();
    std::vector<size_t> skipped;
    for (const auto& [b, e] : MatchRanges("//", line)) {
        if (inLiteral(b))
            continue;
        bool onlyBlanks = true;
        for (size_t k = 0; k < b; ++k) onlyBlanks = onlyBlanks && IsBlankByte(line[k]);
        if (onlyBlanks || (charBefore(b, 1) == ':' && schemeChar(charBefore(b, 2)))) {
            skipped.push_back(b);
            continue;
        }
        comment = b;
        break;
    }
    auto firstOutside = [&](const char* pattern, size_t limit) {
        for (const auto& [b, e] : MatchRanges(pattern, line)) {
            if (inLiteral(b))
                continue;
            bool inSkipped = false;
            for (size_t k : skipped) inSkipped = inSkipped || b == k + 1;
            if (inSkipped)
                continue;
            return b + 2 <= limit ? b : line.size() + 1;
        }
        return line.size() + 1;
    };
    size_t cut = comment;
    const size_t open = firstOutside("/\\*", cut);
    if (open <= line.size() && open < comment)
        cut = open;
    const size_t close = firstOutside("\\*/", cut);
    if (close <= line.size())
        cut = close;

    Text code;
    for (size_t k = 0; k < cut; ++k) {
        if (!IsBlankByte(line[k]))
            code += line[k];
    }
    if (code.empty() || RtToLower(code) == "<?php" || code == "?>")
        return line;
    // LAST: step through CODE as the text operations do.
    size_t last = 0;
    for (size_t q = 0; q < code.size();) {
        last = q;
        q += (static_cast<unsigned char>(code[q]) >= 0x80 && q + 1 < code.size()) ? 2 : 1;
    }
    const Text lastChar = code.substr(last);
    size_t place = 0;
    for (size_t counted = 0; counted < code.size(); ++place) {
        if (!IsBlankByte(line[place]))
            ++counted;
    }
    if (lastChar == "_")
        return line.substr(0, place - 1) + line.substr(place);
    if (braceNext || lastChar == "{" || lastChar == "}" || lastChar == ";" || lastChar == ">")
        return line;
    return line.substr(0, place) + ";" + line.substr(place);
}

// The first non-blank character of a line; 0 when it has none.
inline char FirstNonBlank(const Text& line) {
    for (char c : line) {
        if (!IsBlankByte(c))
            return c;
    }
    return 0;
}

inline Text AddStatementEnds(const Text& t) {
    TextArray lines = RtSplitText(t, "\r\n");
    const TextArray original = lines;
    bool any = false;
    for (size_t j = 0; j < lines.size(); ++j) {
        if (lines[j].empty())
            continue;
        any = true;
        char next = 0;
        for (size_t k = j + 1; k < original.size() && next == 0; ++k) next = FirstNonBlank(original[k]);
        lines[j] = EndStatement(lines[j], next == '{');
    }
    if (!any)
        return t;
    Text out;
    for (size_t k = 0; k < lines.size(); ++k) out += (k ? "\r\n" : "") + lines[k];
    return out;
}

inline Text ExpandSdkReferences(Text t, OutputEncoding encoding, TextArray& folders) {
    const Text entry = encoding == OutputEncoding::Utf8 ? "/Init_utf8.php" : "/Init.php";
    RegexPattern reference;
    reference.Compile(GBK("内部ZAV引入SDK") + "(.+)", true, false, false);
    size_t p = 0;
    for (;;) {
        const std::string_view rest0 = std::string_view(t).substr(p);
        if (reference.Execute(rest0) < 1)
            break;
        const int start = reference.MatchIndex(1);
        const size_t at = p + ByteOffset(rest0, start);
        const size_t after = at + ByteOffset(std::string_view(t).substr(at), 10);
        const size_t lineEnd = p + ByteOffset(rest0, start + reference.MatchLength(1));
        const Text rest = t.substr(after, lineEnd - after);

        size_t argEnd = rest.size();
        size_t end = rest.size();
        const size_t open = rest.find('(');
        if (open != Text::npos) {
            // Its own ")": brackets are counted, those inside literals not.
            size_t close = Text::npos;
            const auto literals = MatchRanges(LiteralPattern(), rest);
            int depth = 0;
            for (size_t k = open; k < rest.size() && close == Text::npos; ++k) {
                bool quoted = false;
                for (const auto& [b, e] : literals) quoted = quoted || (k >= b && k < e);
                if (quoted)
                    continue;
                if (rest[k] == '(')
                    ++depth;
                if (rest[k] == ')' && --depth == 0)
                    close = k;
            }
            if (close != Text::npos) {
                argEnd = end = close + 1;
                size_t k = end;
                while (k < rest.size() && (rest[k] == ' ' || rest[k] == '\t')) ++k;
                if (k < rest.size() && rest[k] == ';')
                    end = k + 1;
                bool blanks = true;
                for (size_t q = end; q < rest.size(); ++q) blanks = blanks && IsBlankByte(rest[q]);
                if (blanks)
                    end = rest.size();
            }
        }
        Text arg = rest.substr(0, argEnd);
        arg = ReplaceMany(arg, -1, 0, false, "'", "", "\"", "", GBK("，"), ",");
        RegexSearch search;
        Text name;
        Text file;
        if (RtFindText(arg, ",") != -1) {
            search.Search("\\((.+),(.+)\\)", arg);
            name = search.SubMatch(1, 1);
            file = search.SubMatch(1, 2);
        } else {
            search.Search("\\((.+)\\)", arg);
            name = search.SubMatch(1, 1);
        }
        folders.push_back(RtGetProgramFolder() + "/zav/SDK/" + name);
        const Text include = "include \"SDK/" + name + (file.empty() ? entry : "/" + file) + "\";\r\n";
        t = t.substr(0, at) + include + t.substr(after + end);
        p = at + include.size();
    }
    return t;
}

// Full-width punctuation outside the contents of the literals of ASCII quotes.
inline Text NormalisePunctuation(const Text& t) {
    auto normalise = [](std::string_view piece) {
        Text out =
            ReplaceMany(piece, -1, 0, false, GBK("，"), ",", GBK("（"), "(", GBK("）"), ")", GBK("；"), ";");
        return ReplaceMany(out, -1, 0, false, GBK("“"), "\"", GBK("”"), "\"", GBK("‘"), "\"", GBK("’"), "\"");
    };
    // Only the contents of the literals of ASCII quotes stay as written.
    Text out;
    size_t at = 0;
    for (const auto& [b, e] : MatchRanges(TextLiteralPattern(), t)) {
        if (t[b] != '"' && t[b] != '\'')
            continue;
        out += normalise(std::string_view(t).substr(at, b + 1 - at));
        out += t.substr(b + 1, e - 1 - (b + 1));
        at = e - 1;
    }
    out += normalise(std::string_view(t).substr(at));
    return out;
}

// The passes over a GBK text (what TranslateToPhp runs after converting).
inline PhpTranslation TranslateGbk(std::string_view gbk, OutputEncoding encoding,
                                   KeywordSearch mode = KeywordSearch::PerPass) {
    PhpTranslation result;
    Text t = ReplaceNames(Text(gbk), mode);
    t = AddStatementEnds(t);
    t = ExpandSdkReferences(t, encoding, result.sdkFolders);
    result.php = NormalisePunctuation(t);
    return result;
}

inline PhpTranslation TranslateToPhp(std::string_view source, OutputEncoding encoding,
                                     KeywordSearch mode = KeywordSearch::PerPass) {
    return TranslateGbk(Utf8ToGbk(source), encoding, mode);
}

}  // namespace reference
