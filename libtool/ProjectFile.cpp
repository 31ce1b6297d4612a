/*
 * Turns a library project into one separated text enciphered with RC4, and back. ProjectPlainText
 * joins the library name, categories and commands with nested separators; LoadProjectText splits
 * them again from the outermost separator inwards, so both must keep the same order. RC4 is its
 * own inverse, so one routine serves both directions.
 */
#include "ProjectFile.h"

#include <nettle/arcfour.h>
#include <nettle/md5.h>

#include <array>
#include <cstring>

#ifndef ZAV_TOOL_PROJECT_KEY
#error "ZAV_TOOL_PROJECT_KEY must be set by the build"
#endif

// "！@#￥%……&*（）——+|《》？~@@#！#"
const std::string_view kSepSection(
    "\xA3\xA1\x40\x23\xA3\xA4\x25\xA1\xAD\xA1\xAD\x26\x2A\xA3\xA8\xA3\xA9\xA1\xAA"
    "\xA1\xAA\x2B\x7C\xA1\xB6\xA1\xB7\xA3\xBF\x7E\x40\x40\x23\xA3\xA1\x23",
    36);
// "//||\\！@#￥"
const std::string_view kSepCategory("\x2F\x2F\x7C\x7C\x5C\x5C\xA3\xA1\x40\x23\xA3\xA4", 12);
// The lengths count bytes and must be changed together with the text.
const std::string_view kSepCommand("()**(()!@#!@#", 13);
const std::string_view kSepField("|||||||||", 9);

// The text is built on first use, so the function also works while other globals are still being
// initialised.
const Text& ToolProjectKey() {
    static const Text key(ZAV_TOOL_PROJECT_KEY);
    return key;
}

namespace {

// RC4 keyed as the base provider derives it from MD5(key text).
void Rc4(std::string_view keyText, std::uint8_t* data, size_t length) {
    md5_ctx md5;
    md5_init(&md5);
    md5_update(&md5, keyText.size(), reinterpret_cast<const std::uint8_t*>(keyText.data()));
    std::array<std::uint8_t, MD5_DIGEST_SIZE> digest{};
    md5_digest(&md5, digest.size(), digest.data());
    std::array<std::uint8_t, 16> key{};  // 5 bytes of the digest, 11 zero bytes of salt
    std::memcpy(key.data(), digest.data(), 5);
    arcfour_ctx rc4;
    // All 16 bytes are passed, zeros included: a 5-byte key would give a different key stream and
    // existing files would no longer open.
    arcfour_set_key(&rc4, key.size(), key.data());
    arcfour_crypt(&rc4, length, data, data);
}

}  // namespace

// The cipher keeps the length: 10 bytes of text give 10 bytes of file.
Bytes EncryptProjectText(std::string_view text, std::string_view keyText) {
    Bytes out(text.begin(), text.end());
    if (!out.empty()) {
        Rc4(keyText, out.data(), out.size());
    }
    return out;
}

Text DecryptProjectBytes(const Bytes& bytes, std::string_view keyText) {
    if (bytes.empty()) {
        return {};
    }
    Bytes plain = bytes;
    Rc4(keyText, plain.data(), plain.size());
    Text text(plain.begin(), plain.end());
    const size_t zero = text.find('\0');
    if (zero != Text::npos) {
        text.resize(zero);
    }
    return text;
}

Text ProjectPlainText(const LibraryProject& project) {
    // A separator goes only behind a non-empty list, so an empty first
    // category leaves no trace (the file format has always done so).
    Text categories;
    for (const Text& name : project.categories) {
        // "A", "", "B" gives A, two separators, B; "", "B" gives just B.
        if (categories.empty()) {
            categories = name;
        } else {
            categories += kSepCategory;
            categories += name;
        }
    }
    Text commands;
    for (const CommandEntry& c : project.commands) {
        Text piece = c.name;
        piece += kSepField;
        piece += c.callFormat;
        piece += kSepField;
        piece += c.englishName;
        piece += kSepField;
        piece += c.comment;
        piece += kSepField;
        piece += c.category;
        // A piece holds at least its four field separators, so this is true for the first command
        // only, even if all its texts are empty.
        if (commands.empty()) {
            commands = std::move(piece);
        } else {
            commands += kSepCommand;
            commands += piece;
        }
    }
    Text plain = project.libraryName;
    // Both section separators are written even when the lists are empty.
    plain += kSepSection;
    plain += categories;
    plain += kSepSection;
    plain += commands;
    return plain;
}

Bytes SaveProjectText(const LibraryProject& project) {
    return EncryptProjectText(ProjectPlainText(project), ToolProjectKey());
}

std::optional<LibraryProject> LoadProjectText(const Bytes& bytes) {
    // Checked before deciphering, which copies the whole content.
    if (bytes.size() > kMaxProjectFileBytes) {
        return std::nullopt;
    }
    const Text text = DecryptProjectBytes(bytes, ToolProjectKey());
    const TextArray sections = RtSplitText(text, kSepSection);
    // The name and the categories are required; the command section may be absent.
    if (sections.size() < 2) {
        return std::nullopt;
    }
    LibraryProject project;
    project.libraryName = sections[0];
    project.categories = RtSplitText(sections[1], kSepCategory);
    if (sections.size() >= 3) {
        for (const Text& piece : RtSplitText(sections[2], kSepCommand)) {
            const TextArray fields = RtSplitText(piece, kSepField);
            // One command with fewer than four fields refuses the whole file. A missing fifth
            // field just leaves the category empty.
            if (fields.size() < 4) {
                return std::nullopt;
            }
            CommandEntry c;
            c.name = fields[0];
            c.callFormat = fields[1];
            c.englishName = fields[2];
            c.comment = fields[3];
            if (fields.size() >= 5) {
                c.category = fields[4];
            }
            project.commands.push_back(std::move(c));
        }
    }
    return project;
}
