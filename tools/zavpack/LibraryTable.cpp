/*
 * Parses a UTF-8 text table describing a library into a LibraryTable whose strings are GBK.
 * ReadFields first cuts the whole text into key/value fields, so syntax faults are reported before
 * any fault of meaning. ReadLibraryTable then walks those fields in order: header fields first,
 * then one group per 'command:' field, with each command checked and stored only once its group
 * has ended. Parsing stops at the first fault, which Fail records as a line number and message
 * while returning false for the caller to pass on.
 */
#include "LibraryTable.h"

#include "PackedLibrary.h"
#include "RtCodeSet.h"

#include <cerrno>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace {

// The text is a view into the caller's buffer, so a Line must not outlive it; Field copies what it
// keeps.
struct Line {
    int number;
    std::string_view text;
};

// Strict UTF-8 to GBK: nullopt for invalid UTF-8 or a character without a GBK form.
std::optional<Text> ToGbk(std::string_view utf8) {
    return RtUtf8ToGbkStrict(utf8);
}

// The line is that of the key, even when the value spans several lines. multiLine is set by the
// first '|' line, so a value given on a single continuation line counts as multi-line too.
struct Field {
    int line = 0;
    std::string key;
    std::string value;  // UTF-8, multi-line values joined by CR LF
    bool multiLine = false;
};

bool Fail(LibraryTableError& error, int line, std::string message) {
    error.line = line;
    error.message = std::move(message);
    return false;
}

bool IsBlank(std::string_view s) {
    for (char c : s) {
        if (c != ' ' && c != '\t') {
            return false;
        }
    }
    return true;
}

bool IsKeyChar(char c) {
    return c >= 'a' && c <= 'z';
}

// Splits the table into fields; continuation lines are folded into the field
// they follow. Lines are taken one at a time, so memory follows the fields.
bool ReadFields(std::string_view text, std::vector<Field>& fields, LibraryTableError& error) {
    // A leading UTF-8 byte order mark would otherwise be taken as the start of the first key and
    // fail the key check.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    int number = 0;
    bool open = false;  // the last field may still take continuation lines
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        Line line{++number, text.substr(0, end)};
        // A last line without a newline is still processed; the empty view then ends the loop.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Only one trailing carriage return is dropped, which accepts CR LF files; any other is
        // rejected below.
        if (!line.text.empty() && line.text.back() == '\r') {
            line.text.remove_suffix(1);
        }
        if (line.text.find('\0') != std::string_view::npos) {
            return Fail(error, line.number, "zero byte");
        }
        if (line.text.find('\r') != std::string_view::npos) {
            return Fail(error, line.number, "carriage return inside a line");
        }
        // Blank lines and comments end a multi-line value. An empty line inside a value therefore
        // has to be written as a bare '|'.
        if (line.text.empty() || IsBlank(line.text) || line.text[0] == '#') {
            open = false;
            continue;
        }
        if (line.text[0] == '|') {
            if (!open) {
                return Fail(
                    error, line.number,
                    "continuation line '|' that does not follow a field with nothing after its colon");
            }
            std::string_view part = line.text.substr(1);
            // Just one space after the bar is a separator; further spaces are kept as indentation
            // of the value.
            if (!part.empty() && part[0] == ' ') {
                part.remove_prefix(1);
            }
            Field& field = fields.back();
            // The separator goes before every part but the first, so no trailing line break is
            // added. For example, 'format:' followed by '| a', '|' and '| b' gives "a", CR LF, CR
            // LF, "b".
            if (field.multiLine) {
                field.value += "\r\n";
            }
            field.value += part;
            field.multiLine = true;
            continue;
        }
        std::size_t k = 0;
        while (k < line.text.size() && IsKeyChar(line.text[k])) {
            ++k;
        }
        // Keys are lower-case ASCII letters directly followed by the colon, so 'Format:' and
        // 'format :' both fail here.
        if (k == 0 || k >= line.text.size() || line.text[k] != ':') {
            return Fail(error, line.number,
                        "expected 'key: value', a '|' continuation line or a '#' comment");
        }
        Field field;
        field.line = line.number;
        field.key = std::string(line.text.substr(0, k));
        std::string_view value = line.text.substr(k + 1);
        if (!value.empty() && value[0] == ' ') {
            value.remove_prefix(1);
        }
        // Tested after one space is removed: 'format: ' still accepts continuation lines, but with
        // two spaces the value is a single space and it does not.
        open = value.empty();
        field.value = std::string(value);
        fields.push_back(std::move(field));
    }
    return true;
}

bool Convert(const Field& field, Text& out, LibraryTableError& error) {
    std::optional<Text> gbk = ToGbk(field.value);
    if (!gbk) {
        return Fail(error, field.line,
                    "'" + field.key + "': invalid UTF-8 or a character without a GBK form");
    }
    out = std::move(*gbk);
    return true;
}

// A name as the library file addresses elements by it, in GBK, on one line of
// the table, and a name the library file can hold (LibraryNameFaultOf).
bool ConvertName(const Field& field, Text& out, LibraryTableError& error) {
    if (field.value.empty()) {
        return Fail(error, field.line, "'" + field.key + "': empty name");
    }
    if (field.multiLine) {
        return Fail(error, field.line, "'" + field.key + "': a name takes one line");
    }
    if (!Convert(field, out, error)) {
        return false;
    }
    // The check runs on the converted GBK bytes. NotAnElementName leaves the switch for the
    // general message below.
    switch (LibraryNameFaultOf(out)) {
        case LibraryNameFault::None:
            return true;
        case LibraryNameFault::Empty:
            return Fail(error, field.line, "'" + field.key + "': empty name");
        case LibraryNameFault::Slash:
            return Fail(error, field.line, "'" + field.key + "': a name may not contain '/'");
        case LibraryNameFault::LeadingAt:
            return Fail(error, field.line, "'" + field.key + "': a name may not begin with '@'");
        case LibraryNameFault::NotAnElementName:
            break;
    }
    return Fail(error, field.line,
                "'" + field.key +
                    "': not a name the library file can hold (names begin with a letter, '_', ':' or a "
                    "non-ASCII character and go on with those, digits, '-' and '.')");
}

}  // namespace

// Both outputs are reset first. On failure the table may already hold the entries read before the
// fault, so use it only when true is returned. A table without any commands is accepted.
bool ReadLibraryTable(std::string_view utf8, LibraryTable& table, LibraryTableError& error) {
    table = LibraryTable{};
    error = LibraryTableError{};
    std::vector<Field> fields;
    if (!ReadFields(utf8, fields, error)) {
        return false;
    }

    bool haveLibrary = false;
    bool haveDescription = false;
    std::set<Text> declared;
    std::set<std::pair<Text, Text>> names;  // (category, command)

    // The command being collected. Both line numbers are kept because its checks run only after
    // later fields have been read.
    struct Pending {
        int line = 0;
        int categoryLine = 0;
        CommandEntry entry;
        std::set<std::string> seen;
    };
    std::optional<Pending> command;

    // Completes the pending command, if there is one. It runs at the next 'command:' and again
    // after the loop, since the fields of a command may come in any order and a missing category
    // shows only at the end.
    auto finish = [&]() -> bool {
        if (!command) {
            return true;
        }
        if (!command->seen.count("category")) {
            return Fail(error, command->line, "command without 'category:'");
        }
        if (!declared.count(command->entry.category)) {
            return Fail(error, command->categoryLine, "category not declared in the header");
        }
        // The pair copies both strings, so the entry can still be moved into the table afterwards.
        // The same command name may appear in two different categories.
        if (!names.insert({command->entry.category, command->entry.name}).second) {
            return Fail(error, command->line, "a command of this name is already in this category");
        }
        table.commands.push_back(std::move(command->entry));
        command.reset();
        return true;
    };

    for (const Field& field : fields) {
        if (field.key == "command") {
            if (!finish()) {
                return false;
            }
            command.emplace();
            command->line = field.line;
            if (!ConvertName(field, command->entry.name, error)) {
                return false;
            }
            continue;
        }
        // From the first command on, header fields are no longer accepted, and 'category' now
        // assigns a category instead of declaring one. The declared set is thus complete before
        // any command is checked against it.
        if (command) {
            if (field.key != "format" && field.key != "english" && field.key != "category" &&
                field.key != "comment") {
                if (field.key == "library" || field.key == "description") {
                    return Fail(error, field.line,
                                "'" + field.key + "' belongs to the header, before the first command");
                }
                return Fail(error, field.line, "unknown key '" + field.key + "'");
            }
            if (!command->seen.insert(field.key).second) {
                return Fail(error, field.line, "'" + field.key + "' given twice for one command");
            }
            CommandEntry& e = command->entry;
            if (field.key == "format") {
                if (!Convert(field, e.callFormat, error)) {
                    return false;
                }
            } else if (field.key == "english") {
                if (field.multiLine) {
                    return Fail(error, field.line, "'english': the English name takes one line");
                }
                if (!Convert(field, e.englishName, error)) {
                    return false;
                }
            } else if (field.key == "category") {
                if (!ConvertName(field, e.category, error)) {
                    return false;
                }
                command->categoryLine = field.line;
            } else if (!Convert(field, e.comment, error)) {
                return false;
            }
            continue;
        }
        if (field.key == "library") {
            if (haveLibrary) {
                return Fail(error, field.line, "'library' given twice");
            }
            if (!ConvertName(field, table.name, error)) {
                return false;
            }
            haveLibrary = true;
        } else if (field.key == "description") {
            if (haveDescription) {
                return Fail(error, field.line, "'description' given twice");
            }
            if (!Convert(field, table.description, error)) {
                return false;
            }
            haveDescription = true;
        } else if (field.key == "category") {
            Text category;
            if (!ConvertName(field, category, error)) {
                return false;
            }
            // The set takes a copy, which leaves the string free to be moved into the ordered list
            // below.
            if (!declared.insert(category).second) {
                return Fail(error, field.line, "category declared twice");
            }
            table.categories.push_back(std::move(category));
        } else if (field.key == "format" || field.key == "english" || field.key == "comment") {
            return Fail(error, field.line,
                        "'" + field.key + "' outside a command (before the first 'command:')");
        } else {
            return Fail(error, field.line, "unknown key '" + field.key + "'");
        }
    }
    // No further 'command:' field follows the last command, so it has to be completed here.
    if (!finish()) {
        return false;
    }
    if (!haveLibrary) {
        return Fail(error, 1, "the table has no 'library:' field");
    }
    return true;
}
