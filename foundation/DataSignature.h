// Detached Ed25519 signatures of the data archive that the product's web site
// offers (nettle's ed25519_sha512).
//
// Keys and signatures are raw bytes: a private or public key has 32 bytes, a
// signature 64. Keys travel as 64 hexadecimal digits (the build setting
// ZAV_DATA_PUBLIC_KEY, the signing tool's key file). Pure functions; any
// thread may call.
#pragma once

#include "RtText.h"

#include <string_view>

constexpr int kDataKeySize = 32;
constexpr int kDataSignatureSize = 64;

// 64 hexadecimal digits (either case) -> 32 bytes; empty for anything else.
Bytes DataKeyFromHex(std::string_view hex);
Text DataKeyToHex(const Bytes& key);

// The public key of a private key; empty when the private key is not 32 bytes.
Bytes DataPublicKeyOf(const Bytes& privateKey);
// The signature of the data; empty when the private key is not 32 bytes.
Bytes SignData(const Bytes& privateKey, const Bytes& data);
// True only for a 64-byte signature of exactly these bytes by the 32-byte key.
bool VerifyDataSignature(const Bytes& data, const Bytes& signature, const Bytes& publicKey);
