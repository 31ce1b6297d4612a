#include "GbkPage.h"

#include <cctype>

const std::string_view kGbkPageSettings =
    "\\ini_set('default_charset', 'GBK'); \\ini_set('internal_encoding', 'ISO-8859-1'); "
    "\\function_exists('mb_internal_encoding') && \\mb_internal_encoding('GBK');";

namespace {

constexpr size_t kNone = std::string_view::npos;

// The file is scanned byte by byte, as PHP's own scanner reads it (PHP knows
// nothing of GBK either): a trail byte that looks like "{" or "\" means here
// what it means to PHP.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsWordByte(char c) {
    const auto b = static_cast<unsigned char>(c);
    return std::isalnum(b) || b == '_' || b >= 0x80;
}

bool StartsWithWord(std::string_view s, size_t i, std::string_view word) {
    if (s.size() - i < word.size())
        return false;
    for (size_t k = 0; k < word.size(); ++k) {
        if (std::tolower(static_cast<unsigned char>(s[i + k])) != word[k])
            return false;
    }
    return i + word.size() == s.size() || !IsWordByte(s[i + word.size()]);
}

// The first byte from i that is neither blank nor comment; kNone when a
// comment runs to the end of the text or out of PHP ("?>").
size_t SkipBlanks(std::string_view s, size_t i) {
    for (;;) {
        while (i < s.size() && IsBlank(s[i])) ++i;
        if (s.substr(i, 2) == "/*") {
            const size_t end = s.find("*/", i + 2);
            if (end == kNone)
                return kNone;
            i = end + 2;
        } else if (s.substr(i, 2) == "//" || (s.substr(i, 1) == "#" && s.substr(i, 2) != "#[")) {
            size_t end = s.find_first_of("\r\n?", i);
            while (end != kNone && s[end] == '?' && s.substr(end, 2) != "?>")
                end = s.find_first_of("\r\n?", end + 1);
            if (end == kNone || s[end] == '?')
                return kNone;
            i = end;
        } else {
            return i;
        }
    }
}

// After the ")" that closes the "(" at i; kNone when there is none.
size_t AfterParentheses(std::string_view s, size_t i) {
    int depth = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\'' || c == '"') {
            for (++i; i < s.size() && s[i] != c; ++i) {
                if (s[i] == '\\')
                    ++i;
            }
            if (i >= s.size())
                return kNone;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            return i + 1;
        }
    }
    return kNone;
}

// After a "declare(...);" statement that starts at i; kNone for anything else
// (a declare with a block holds statements and may follow others).
size_t AfterDeclare(std::string_view s, size_t i) {
    if (!StartsWithWord(s, i, "declare"))
        return kNone;
    i = SkipBlanks(s, i + 7);
    if (i == kNone || i >= s.size() || s[i] != '(')
        return kNone;
    i = AfterParentheses(s, i);
    if (i == kNone)
        return kNone;
    i = SkipBlanks(s, i);
    return i != kNone && i < s.size() && s[i] == ';' ? i + 1 : kNone;
}

// After "namespace name;" or "namespace name {" starting at i; kNone for
// anything else ("namespace\f()" calls a function).
size_t AfterNamespace(std::string_view s, size_t i) {
    if (!StartsWithWord(s, i, "namespace"))
        return kNone;
    i = SkipBlanks(s, i + 9);
    if (i == kNone || i >= s.size() || s[i] == '\\')
        return kNone;
    while (i < s.size() && (IsWordByte(s[i]) || s[i] == '\\')) ++i;
    i = SkipBlanks(s, i);
    return i != kNone && i < s.size() && (s[i] == ';' || s[i] == '{') ? i + 1 : kNone;
}

// With no blank before "?>": settings put in directly after "<?php" are always
// followed by a blank or the end, so the two forms never look alike.
Text Block() {
    return "<?php " + Text(kGbkPageSettings) + "?>";
}

bool BeginsWithLineEnd(std::string_view text) {
    return text.substr(0, 1) == "\n" || text.substr(0, 2) == "\r\n";
}

// A first line that begins with "#!" is one PHP skips unread (a script's
// interpreter line), up to and including its line end; 0 when there is none.
size_t ShebangLength(std::string_view php) {
    if (!php.starts_with("#!"))
        return 0;
    const size_t end = php.find_first_of("\r\n");
    if (end == kNone)
        return php.size();
    return end + (php.substr(end, 2) == "\r\n" ? 2 : 1);
}

Text WithSettingsAtTheStart(std::string_view php) {
    if (!StartsWithWord(php, 0, "<?php") || (php.size() > 5 && !IsBlank(php[5]))) {
        // A block of its own. "?>" swallows one line end after it: a program
        // that begins with one gets another, so that its output stays.
        return Block() + (BeginsWithLineEnd(php) ? "\n" : "") + Text(php);
    }
    size_t at = 5;
    size_t i = SkipBlanks(php, at);
    while (i != kNone) {
        const size_t after = AfterDeclare(php, i);
        if (after == kNone)
            break;
        at = after;
        i = SkipBlanks(php, after);
    }
    if (i != kNone) {
        const size_t after = AfterNamespace(php, i);
        if (after != kNone)
            at = after;
    }
    return Text(php.substr(0, at)) + " " + Text(kGbkPageSettings) + Text(php.substr(at));
}

Text WithoutSettingsAtTheStart(std::string_view php) {
    const Text block = Block();
    if (php.starts_with(block)) {
        std::string_view rest = php.substr(block.size());
        if (rest.substr(0, 1) == "\n" && BeginsWithLineEnd(rest.substr(1)))
            rest.remove_prefix(1);
        return Text(rest);
    }
    const Text inserted = " " + Text(kGbkPageSettings);
    const size_t at = php.find(inserted);
    if (at == std::string_view::npos || !StartsWithWord(php, 0, "<?php"))
        return Text(php);
    return Text(php.substr(0, at)) + Text(php.substr(at + inserted.size()));
}

}  // namespace

// The settings go after an interpreter line: PHP skips that line only where
// it opens the file.
Text WithGbkPageSettings(std::string_view php) {
    const size_t shebang = ShebangLength(php);
    if (shebang == php.size() && shebang > 0)
        return Text(php);  // nothing but the interpreter line: no page to serve
    return Text(php.substr(0, shebang)) + WithSettingsAtTheStart(php.substr(shebang));
}

Text WithoutGbkPageSettings(std::string_view php) {
    const size_t shebang = ShebangLength(php);
    return Text(php.substr(0, shebang)) + WithoutSettingsAtTheStart(php.substr(shebang));
}
