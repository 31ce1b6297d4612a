// The data cipher of library and project files.
//
// DES in ECB mode over a frame of a 4-byte little-endian length word, the data
// and zero padding to a multiple of 8 bytes. The key text is folded into 8
// bytes by XOR (byte i onto position i mod 8) and each folded byte has its bit
// order reversed to give the DES key. The format of existing files depends on
// every one of these details.
//
// The empty Bytes is the only failure value: empty data, a length that is not
// a multiple of 8, a wrong key, damaged data, an algorithm other than 1 or lack
// of memory all give it. Each call keeps its key schedule and buffers to itself,
// so calls may run on any number of threads at once; decrypting a large input
// (half a megabyte or more) starts threads of its own for parts of it.
#pragma once

#include "RtText.h"

#include <string_view>

// The ciphertext of data under key; empty for empty data.
Bytes RtCryptEncrypt(const Bytes& data, std::string_view key, int algorithm = 1);

// The data of a ciphertext made by RtCryptEncrypt under key; empty when the
// input is not such a ciphertext of non-empty data (the length word of the
// first block must fit the input length exactly).
Bytes RtCryptDecrypt(const Bytes& data, std::string_view key, int algorithm = 1);
