/*
 * Passes project text through RtCrypt; empty text and empty content stand for each other and
 * bypass the cipher.
 */
#include "ZavProject.h"

#include "LibraryKeys.h"
#include "RtCrypt.h"

#include <algorithm>

Bytes EncodeProjectFile(std::string_view gbkText) {
    if (gbkText.empty()) {
        return Bytes();
    }
    return RtCryptEncrypt(Bytes(gbkText.begin(), gbkText.end()), ProjectKey(), 1);
}

std::optional<Text> DecodeProjectFile(const Bytes& content) {
    if (content.empty()) {
        return Text();
    }
    const Bytes plain = RtCryptDecrypt(content, ProjectKey(), 1);
    // Encoding never enciphers empty text, so an empty result here means refusal.
    if (plain.empty()) {
        return std::nullopt;
    }
    const auto zero = std::find(plain.begin(), plain.end(), std::uint8_t{0});
    return Text(plain.begin(), zero);
}
