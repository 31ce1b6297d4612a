// The library tool's project file (*.zva): the library name, the categories
// and all five fields of every command, as one GBK text held together by four
// separator texts and enciphered with RC4.
//
// Cipher: RC4 keyed with the first 5 bytes of the MD5 digest of the key text
// followed by 11 zero bytes (16 bytes), which is the 40-bit key with zero salt
// that the classic base cryptographic provider derives for RC4 from an MD5
// hash. The ciphertext is as long as the plaintext; there is no integrity
// check. The key text is a build setting (ToolProjectKey).
//
// All functions are pure and safe to call from any thread.
#pragma once

#include "CommandEntry.h"
#include "RtText.h"

#include <cstddef>
#include <optional>
#include <string_view>

// The four separators, byte for byte (GBK).
extern const std::string_view kSepSection;   // 36 bytes
extern const std::string_view kSepCategory;  // 12 bytes
extern const std::string_view kSepCommand;   // 13 bytes
extern const std::string_view kSepField;     // 9 bytes

struct LibraryProject {
    Text libraryName;
    TextArray categories;
    CommandList commands;

    bool operator==(const LibraryProject&) const = default;
};

// The key text of project files: three lower-case letters and four digits.
const Text& ToolProjectKey();

// The plaintext of a project, before encryption.
Text ProjectPlainText(const LibraryProject& project);

// The file content; empty when the encryption fails.
Bytes SaveProjectText(const LibraryProject& project);
// Larger contents are refused unread: no library comes near it.
constexpr size_t kMaxProjectFileBytes = 64u * 1024 * 1024;
// The project of a file content, or nothing when the content is refused (it
// is larger than kMaxProjectFileBytes, does not decrypt to a text with a
// section separator, or a command has fewer than four fields).
std::optional<LibraryProject> LoadProjectText(const Bytes& bytes);

// The cipher step: the empty text gives empty bytes, empty bytes the empty
// text. Decryption gives the plaintext up to its first zero byte.
Bytes EncryptProjectText(std::string_view text, std::string_view keyText);
Text DecryptProjectBytes(const Bytes& bytes, std::string_view keyText);
