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

#include <cctype>
#include <cstdio>
#include <cstring>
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
    // A full-width quote's text ends at a double quote or at a full-width
    // quote of its own kind; the quotes of the other kind are text in it.
    auto kind = [](const Text& quotes) {
        return "[" + quotes + "](?:[^\"" + quotes + "\\\\\\r\\n]|\\\\[^\\r\\n])*[\"" + quotes + "]";
    };
    return Text(LiteralPattern()) + "|" + kind(GBK("“”")) + "|" + kind(GBK("‘’"));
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

// One line with its statement end; braceNext: the next line with code
// begins with "{"; code: the line holds code outside comments; goesOn: its
// statement goes on in the next line; text: it ends inside a PHP text over
// several lines; from: where its code begins after such a text.
inline Text EndStatement(const Text& line, bool braceNext, bool code = true, bool goesOn = false,
                         bool text = false, size_t from = 0) {
    if (text)
        return line;
    auto schemeChar = [](int c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
               c == '-' || c == '.';
    };
    size_t firstCode = 0;
    while (firstCode < line.size() && IsBlankByte(line[firstCode])) ++firstCode;
    // Walk the line character by character: a literal is passed whole, a
    // "//" (not opening the line, not after a scheme) starts the comment, a
    // "/*" closed on the line is skipped, one left open cuts the line, and
    // the first "*/" met cuts it too.
    std::vector<size_t> starts;              // character starts walked so far
    auto single = [&](size_t back) -> int {  // the character `back` before the current one, -1 if double
        if (starts.size() <= back)
            return -1;
        const size_t at = starts[starts.size() - 1 - back];
        return EngineCharLength(line, at) == 1 ? static_cast<unsigned char>(line[at]) : -1;
    };
    std::vector<std::pair<size_t, size_t>> inlineComments;
    size_t cut = line.size();
    size_t close = Text::npos;
    for (size_t p = 0; p < line.size();) {
        starts.push_back(p);
        if (p < from || p < firstCode) {
            p += EngineCharLength(line, p);
            continue;
        }
        const auto literal = MatchRanges(TextLiteralPattern(), std::string_view(line).substr(p));
        if (!literal.empty() && literal[0].first == 0) {
            p += literal[0].second;
            continue;
        }
        const char c = line[p];
        const char next = p + 1 < line.size() ? line[p + 1] : 0;
        if (c == '/' && next == '/') {
            if (p > firstCode && !(single(1) == ':' && schemeChar(single(2)))) {
                cut = p;
                break;
            }
            p += 2;
            continue;
        }
        if (c == '/' && next == '*') {
            const size_t end = line.find("*/", p + 2);
            if (end == Text::npos) {
                cut = p;
                break;
            }
            inlineComments.emplace_back(p, end + 2);
            p = end + 2;
            continue;
        }
        if (c == '*' && next == '/' && close == Text::npos)
            close = p;
        p += EngineCharLength(line, p);
    }
    if (close != Text::npos && close + 2 <= cut)
        cut = close;

    // CODE: the non-blank bytes before the cut outside the inline comments,
    // with the place in the line after each.
    Text nonBlank;
    std::vector<size_t> places;
    for (size_t k = 0; k < cut; ++k) {
        bool inComment = false;
        for (const auto& [b, e] : inlineComments) inComment = inComment || (k >= b && k < e);
        if (!inComment && !IsBlankByte(line[k])) {
            nonBlank += line[k];
            places.push_back(k + 1);
        }
    }
    if (nonBlank.empty() || RtToLower(nonBlank) == "<?php" || nonBlank == "?>")
        return line;
    // LAST and the character before it: step through CODE as the text
    // operations do (lead bytes 0x81 to 0xFE).
    size_t last = 0;
    size_t before = Text::npos;
    for (size_t q = 0; q < nonBlank.size();) {
        before = q == 0 ? Text::npos : last;
        last = q;
        const auto b = static_cast<unsigned char>(nonBlank[q]);
        q += (b >= 0x81 && b <= 0xFE && q + 1 < nonBlank.size()) ? 2 : 1;
    }
    const Text lastChar = nonBlank.substr(last);
    const Text beforeChar = before == Text::npos ? Text() : nonBlank.substr(before, last - before);
    const size_t place = places.back();
    if (lastChar == "_")
        return line.substr(0, place - 1) + line.substr(place);
    if (braceNext || lastChar == "{" || lastChar == "}" || lastChar == ";" || lastChar == ">")
        return line;
    // A statement does not end in a comma or a binary operator ("++" and
    // "--" end one).
    const bool operatorEnd = Text(",&|^.*/%=?").find(lastChar) != Text::npos && lastChar.size() == 1;
    const bool sign = (lastChar == "+" || lastChar == "-") && beforeChar != lastChar;
    const bool attribute = nonBlank.compare(0, 2, "#[") == 0 && lastChar == "]";
    if (code && (goesOn || operatorEnd || sign || attribute || lastChar == GBK("，")))
        return line;
    return line.substr(0, place) + ";" + line.substr(place);
}

// How the lines stand: for each line whether it holds code outside
// comments, where that code begins, and whether "(" or "[" is the innermost
// bracket still open after it. Literals hold no brackets, "//" (not after a
// scheme) and "#" (not "#[") end a line's code, "/*" to "*/" is skipped, also
// across lines; "（" and "）" count as the brackets they become; a closing
// bracket closes the innermost open one of its kind and those inside it. An
// ASCII quote that opens no literal on its line opens a PHP text up to the
// next such quote (a backslash taking the next character with it), over line
// ends; a heredoc ("<<<ID", "<<<'ID'", "<<<\"ID\"" with nothing after it)
// goes on up to the line that begins with ID not followed by a name's
// character. A line that ends inside such a text stays as it is (text); one
// that begins inside it has its code from the text's end (from). From "?>"
// (also one in a line comment) to the next "<?php" (any letter case, then a
// blank or the line's end) or "<?=", the text is outside PHP and only its
// first non-blank character counts (as code); a text whose first tag is an
// opening one begins outside PHP.
struct LineShape {
    bool code = false;
    size_t head = 0;
    bool open = false;
    bool text = false;
    size_t from = 0;
};

inline bool NameByte(char c) {
    const auto b = static_cast<unsigned char>(c);
    return std::isalnum(b) || b == '_' || b >= 0x80;
}

// The closing quote of a PHP text from `from` on; npos when none.
inline size_t TextClose(const Text& line, size_t from, char quote) {
    for (size_t k = from; k < line.size();) {
        if (line[k] == quote)
            return k;
        if (line[k] == '\\') {
            k += 1;
            if (k >= line.size())
                break;
        }
        k += EngineCharLength(line, k);
    }
    return Text::npos;
}

// The identifier of a heredoc opener at p; "" when there is none.
inline Text HeredocAt(const Text& line, size_t p) {
    if (line.compare(p, 3, "<<<") != 0)
        return {};
    Text rest = line.substr(p + 3);
    while (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest.erase(0, 1);
    while (!rest.empty() && IsBlankByte(rest.back())) rest.pop_back();
    if (rest.size() >= 2 && (rest[0] == '\'' || rest[0] == '"') && rest.back() == rest[0])
        rest = rest.substr(1, rest.size() - 2);
    if (rest.empty() || std::isdigit(static_cast<unsigned char>(rest[0])))
        return {};
    for (char c : rest) {
        if (!NameByte(c))
            return {};
    }
    return rest;
}

// The length of the PHP opening tag at p of line; 0 when there is none.
inline size_t OpenTagAt(const Text& line, size_t p) {
    if (line.compare(p, 3, "<?=") == 0)
        return 3;
    Text tag = line.substr(p, 5);
    for (char& c : tag) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tag == "<?php" && (p + 5 == line.size() || IsBlankByte(line[p + 5])) ? 5 : 0;
}

inline bool BeginsOutsidePhp(const TextArray& lines) {
    for (const Text& line : lines) {
        for (size_t p = 0; p < line.size(); ++p) {
            if (line.compare(p, 2, "?>") == 0)
                return false;
            if (OpenTagAt(line, p) > 0)
                return true;
        }
    }
    return false;
}

inline std::vector<LineShape> LineShapes(const TextArray& lines) {
    std::vector<LineShape> shapes;
    bool outside = BeginsOutsidePhp(lines);
    bool inComment = false;
    char textQuote = 0;
    Text heredoc;
    std::vector<char> open;
    auto bracket = [&](char b) {
        const Text openers = "([{";
        const Text closers = ")]}";
        if (b != 0 && openers.find(b) != Text::npos) {
            open.push_back(b);
        } else if (b != 0 && closers.find(b) != Text::npos) {
            const char opener = openers[closers.find(b)];
            for (size_t k = open.size(); k-- > 0;) {
                if (open[k] == opener) {
                    open.resize(k);
                    break;
                }
            }
        }
    };
    auto schemeChar = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
               c == '-' || c == '.';
    };
    for (const Text& line : lines) {
        LineShape shape;
        auto code = [&](size_t p) {
            if (!shape.code)
                shape.head = p;
            shape.code = true;
        };
        std::vector<size_t> starts;               // character starts walked so far
        auto single = [&](size_t back) -> char {  // the character `back` before the current one
            if (starts.size() <= back)
                return 0;
            const size_t at = starts[starts.size() - 1 - back];
            return EngineCharLength(line, at) == 1 ? line[at] : 0;
        };
        size_t p = 0;
        if (!heredoc.empty()) {
            size_t k = 0;
            while (k < line.size() && IsBlankByte(line[k])) ++k;
            const size_t end = k + heredoc.size();
            if (line.compare(k, heredoc.size(), heredoc) != 0 || (end < line.size() && NameByte(line[end]))) {
                shape.text = true;
                shapes.push_back(shape);
                continue;
            }
            code(k);
            shape.from = end;
            heredoc.clear();
        } else if (textQuote) {
            const size_t close = TextClose(line, 0, textQuote);
            if (close == Text::npos) {
                shape.text = true;
                shapes.push_back(shape);
                continue;
            }
            code(0);
            shape.from = close + 1;
            textQuote = 0;
        }
        while (p < shape.from) {
            starts.push_back(p);
            p += EngineCharLength(line, p);
        }
        p = shape.from;
        while (p < line.size()) {
            if (outside) {
                starts.push_back(p);
                if (!IsBlankByte(line[p]))
                    code(p);
                if (const size_t tag = OpenTagAt(line, p)) {
                    p += tag;
                    outside = false;
                } else {
                    p += EngineCharLength(line, p);
                }
                continue;
            }
            if (inComment) {
                const size_t e = line.find("*/", p);
                if (e == Text::npos)
                    break;
                p = e + 2;
                inComment = false;
                continue;
            }
            starts.push_back(p);
            const size_t width = EngineCharLength(line, p);
            const char c = line[p];
            if (width == 1 && IsBlankByte(c)) {
                ++p;
                continue;
            }
            const auto literal = MatchRanges(TextLiteralPattern(), std::string_view(line).substr(p));
            if (!literal.empty() && literal[0].first == 0) {
                code(p);
                p += literal[0].second;
                continue;
            }
            if (c == '"' || c == '\'') {
                code(p);
                const size_t close = TextClose(line, p + 1, c);
                if (close == Text::npos) {
                    textQuote = c;
                    shape.text = true;
                    break;
                }
                p = close + 1;
                continue;
            }
            if (c == '<' && !HeredocAt(line, p).empty()) {
                code(p);
                heredoc = HeredocAt(line, p);
                shape.text = true;
                break;
            }
            const char next = p + 1 < line.size() ? line[p + 1] : 0;
            const bool scheme = single(1) == ':' && schemeChar(single(2));
            if ((c == '/' && next == '/' && !scheme) || (c == '#' && next != '[') ||
                (c == '/' && next == '*')) {
                if (c == '/' && next == '*') {
                    inComment = true;
                    p += 2;
                    continue;
                }
                const size_t leave = line.find("?>", p + 1);
                if (leave == Text::npos)
                    break;
                outside = true;
                p = leave + 2;
                continue;
            }
            code(p);
            if (c == '?' && next == '>') {
                outside = true;
                p += 2;
                continue;
            }
            if (width == 1) {
                bracket(c);
            } else if (line.compare(p, 2, GBK("（")) == 0) {
                bracket('(');
            } else if (line.compare(p, 2, GBK("）")) == 0) {
                bracket(')');
            }
            p += width;
        }
        shape.open = !open.empty() && open.back() != '{';
        shapes.push_back(shape);
    }
    return shapes;
}

// Whether a line's code (from its first byte) carries on the statement of
// the line before: it begins with "->", "?->", ".", "&&", "||", "?" (not
// "?>", with or without blanks between) or ":".
inline bool ContinuesStatement(std::string_view code) {
    for (const char* head : {"->", "?->", ".", "&&", "||", ":"}) {
        if (code.substr(0, std::strlen(head)) == head)
            return true;
    }
    Text squeezed;
    for (char c : code) {
        if (!IsBlankByte(c))
            squeezed += c;
    }
    return squeezed.substr(0, 1) == "?" && squeezed.substr(0, 2) != "?>";
}

inline Text AddStatementEnds(const Text& t) {
    TextArray lines = RtSplitText(t, "\r\n");
    const TextArray original = lines;
    const std::vector<LineShape> shapes = LineShapes(original);
    bool any = false;
    for (size_t j = 0; j < lines.size(); ++j) {
        if (lines[j].empty())
            continue;
        any = true;
        // The next line with code, blank lines and lines of comments skipped.
        std::string_view next;
        for (size_t k = j + 1; k < original.size() && next.empty(); ++k) {
            if (shapes[k].code)
                next = std::string_view(original[k]).substr(shapes[k].head);
        }
        const bool goesOn = shapes[j].open || ContinuesStatement(next);
        lines[j] = EndStatement(lines[j], next.substr(0, 1) == "{", shapes[j].code, goesOn, shapes[j].text,
                                shapes[j].from);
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

// Full-width punctuation outside the contents of the literals of ASCII
// quotes; in the texts of full-width quotes the quotes of the other kind stay.
inline Text NormalisePunctuation(const Text& t) {
    auto marks = [](std::string_view piece) {
        return ReplaceMany(piece, -1, 0, false, GBK("，"), ",", GBK("（"), "(", GBK("）"), ")", GBK("；"),
                           ";");
    };
    auto doubles = [](std::string_view piece) {
        return ReplaceMany(piece, -1, 0, false, GBK("“"), "\"", GBK("”"), "\"");
    };
    auto singles = [](std::string_view piece) {
        return ReplaceMany(piece, -1, 0, false, GBK("‘"), "\"", GBK("’"), "\"");
    };
    auto normalise = [&](std::string_view piece) { return singles(doubles(marks(piece))); };
    Text out;
    size_t at = 0;
    for (const auto& [b, e] : MatchRanges(TextLiteralPattern(), t)) {
        if (t[b] == '"' || t[b] == '\'') {
            out += normalise(std::string_view(t).substr(at, b + 1 - at));
            out += t.substr(b + 1, e - 1 - (b + 1));
            at = e - 1;
            continue;
        }
        const size_t close = t[e - 1] == '"' ? e - 1 : e - 2;
        const bool inDouble = t.compare(b, 2, GBK("“")) == 0 || t.compare(b, 2, GBK("”")) == 0;
        out += normalise(std::string_view(t).substr(at, b + 2 - at));
        const Text content = marks(std::string_view(t).substr(b + 2, close - (b + 2)));
        out += inDouble ? doubles(content) : singles(content);
        at = close;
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
