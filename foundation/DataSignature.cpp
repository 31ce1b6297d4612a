/*
 * Wraps nettle's Ed25519 functions for byte vectors and converts keys to and from hexadecimal
 * text. Nettle takes bare pointers for keys and signatures, so their sizes are checked here before
 * each call, and a wrong size gives an empty result or false.
 */
#include "DataSignature.h"

#include <nettle/eddsa.h>

static_assert(kDataKeySize == ED25519_KEY_SIZE && kDataSignatureSize == ED25519_SIGNATURE_SIZE);

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

Bytes DataKeyFromHex(std::string_view hex) {
    // The exact length also keeps hex[i + 1] in range below.
    if (hex.size() != 2 * kDataKeySize)
        return {};
    Bytes key;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexDigit(hex[i]);
        const int low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0)
            return {};
        // "3a" becomes 3 * 16 + 10 = 58.
        key.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return key;
}

Text DataKeyToHex(const Bytes& key) {
    static const char kHex[] = "0123456789abcdef";
    Text hex;
    for (const std::uint8_t b : key) {
        hex += kHex[b >> 4];
        hex += kHex[b & 15];
    }
    return hex;
}

Bytes DataPublicKeyOf(const Bytes& privateKey) {
    if (privateKey.size() != kDataKeySize)
        return {};
    Bytes publicKey(kDataKeySize);
    ed25519_sha512_public_key(publicKey.data(), privateKey.data());
    return publicKey;
}

Bytes SignData(const Bytes& privateKey, const Bytes& data) {
    // Nettle signs with both keys, so the public one is derived first; it comes back empty when
    // the private key has the wrong size.
    const Bytes publicKey = DataPublicKeyOf(privateKey);
    if (publicKey.empty())
        return {};
    Bytes signature(kDataSignatureSize);
    ed25519_sha512_sign(publicKey.data(), privateKey.data(), data.size(), data.data(), signature.data());
    return signature;
}

bool VerifyDataSignature(const Bytes& data, const Bytes& signature, const Bytes& publicKey) {
    // An empty signature, as a failed download leaves it, is refused here.
    if (signature.size() != kDataSignatureSize || publicKey.size() != kDataKeySize)
        return false;
    return ed25519_sha512_verify(publicKey.data(), data.size(), data.data(), signature.data()) == 1;
}
