// The data cipher: frame sizes, round trips, refusals, key folding, and the
// DES block function against published test vectors.
#include "RtCrypt.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

Bytes B(std::initializer_list<int> values) {
    Bytes b;
    for (int v : values) {
        b.push_back(static_cast<std::uint8_t>(v));
    }
    return b;
}

Bytes Sequence(std::size_t n, unsigned seed = 7) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        b[i] = static_cast<std::uint8_t>(seed >> 16);
    }
    return b;
}

Bytes Hex(const char* hex) {
    Bytes b;
    for (std::size_t i = 0; hex[i] && hex[i + 1]; i += 2) {
        b.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex + i, 2), nullptr, 16)));
    }
    return b;
}

Bytes Slice(const Bytes& b, std::size_t from, std::size_t n) {
    return Bytes(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(from + n));
}

std::uint8_t Reversed(std::uint8_t b) {
    std::uint8_t r = 0;
    for (int i = 0; i < 8; ++i) {
        if (b & (1u << i)) {
            r |= static_cast<std::uint8_t>(0x80u >> i);
        }
    }
    return r;
}

// A 16-byte key text whose folded bytes are the published key bytes with
// their bits reversed: the first eight bytes are folded away by the second
// eight, so the test also goes through the wrap-around.
Text KeyFor(const Bytes& publishedKey) {
    Text key(16, '\0');
    for (int j = 0; j < 8; ++j) {
        const std::uint8_t want = Reversed(publishedKey[j]);
        const std::uint8_t filler = want == 0x01 ? 0x02 : 0x01;
        key[j] = static_cast<char>(filler);
        key[j + 8] = static_cast<char>(filler ^ want);
    }
    return key;
}

// Data of 12 bytes whose frame's second block is the given 8 bytes.
Bytes SecondBlockData(const Bytes& block) {
    Bytes data(4, 0xAB);
    data.insert(data.end(), block.begin(), block.end());
    return data;
}

struct Vector {
    const char* key;
    const char* plain;
    const char* cipher;
};

// FIPS 46-3 / SP 800-17 known answers and the classic worked examples.
const Vector kVectors[] = {
    {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
    {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
    {"0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
    {"0000000000000000", "0000000000000000", "8CA64DE9C1B123A7"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "7359B2163E4EDC58"},
    {"3000000000000000", "1000000000000001", "958E6E627A05557B"},
    {"1111111111111111", "1111111111111111", "F40379AB9E0EC533"},
    {"0123456789ABCDEF", "1111111111111111", "17668DFC7292532D"},
    {"1111111111111111", "0123456789ABCDEF", "8A5AE1F81AB8F2DD"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "ED39D950FA74BCC4"},
    {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
    {"0101010101010101", "4000000000000000", "DD7F121CA5015619"},
    {"0101010101010101", "2000000000000000", "2E8653104F3834EA"},
    {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
    {"4001010101010101", "0000000000000000", "0EEC1487DD8C26D5"},
};

TEST(RtCrypt, PublishedVectorsThroughKeyFolding) {
    for (const Vector& v : kVectors) {
        SCOPED_TRACE(v.key);
        const Text key = KeyFor(Hex(v.key));
        const Bytes cipher = RtCryptEncrypt(SecondBlockData(Hex(v.plain)), key);
        ASSERT_EQ(cipher.size(), 16u);
        EXPECT_EQ(Slice(cipher, 8, 8), Hex(v.cipher));
        // Decryption runs the round keys backwards and gives the plaintext back.
        EXPECT_EQ(Slice(RtCryptDecrypt(cipher, key), 4, 8), Hex(v.plain));
    }
}

// Whole files under the full scheme (framing, zero padding, key folding),
// computed once with OpenSSL instead of our cipher: fold the key and reverse
// each byte's bits by hand, write the frame (length word, data, zero bytes to
// a multiple of 8), then
//   openssl enc -des-ecb -provider legacy -provider default -nopad -K <D>
// The first row is the worked example of the format description.
TEST(RtCrypt, StoredFilesOfEveryFrameShapeAreReproducedAndRead) {
    const struct {
        Text key;
        Bytes data;
        const char* desKey;  // D, for the reader of this table
        const char* file;
    } cases[] = {
        {"ZAV", B({'a', 'b', 'c'}), "5A826A0000000000", "20530B591F7A7268"},
        {"ZAV", B({'a'}), "5A826A0000000000", "ED468A3A559CA7BD"},
        {"ZAV", B({'a', 'b', 'c', 'd'}), "5A826A0000000000", "AEC125686D54493D"},
        {"zav", B({'a', 'b', 'c', 'd', 'e'}), "5E866E0000000000", "AF6AC2CC675B0DE4538985CE6245DA46"},
        {"zav", Hex("303132333435363738394142"), "5E866E0000000000", "A79791FB6A5AAB30B38A11BC8D42687A"},
        {"ZAV", Hex("30313233343536373839414243"), "5A826A0000000000",
         "6CB568CF45E955B135377583AA5346C454B5F68AE6340549"},
        {"", Bytes(20, 0), "0000000000000000", "E61EE8FFCA02A9F48CA64DE9C1B123A78CA64DE9C1B123A7"},
        {"abcdefghijk", Hex("48656C6C6F2C20776F726C64210D0A"), "10101026A666E616",
         "7EDF4EBAD6D2267437C932277BC22F97E4AE8050A20BFC2E"},
        {"\xD6\xD0\xCE\xC4", Hex("C8A1CEC4B1BEB3A4B6C8"), "6B0B732300000000",
         "811330C1F97CCD59EAE2FAFA9C1B9A0E"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.key) + " " + std::to_string(c.data.size()) + " bytes, D " +
                     c.desKey);
        EXPECT_EQ(RtCryptEncrypt(c.data, c.key), Hex(c.file));
        EXPECT_EQ(RtCryptDecrypt(Hex(c.file), c.key), c.data);
    }
}

TEST(RtCrypt, FrameLengthFollowsDataLength) {
    const struct {
        std::size_t n;
        std::size_t length;
    } cases[] = {{1, 8}, {4, 8}, {5, 16}, {12, 16}, {13, 24}, {20, 24}, {21, 32}};
    for (const auto& c : cases) {
        EXPECT_EQ(RtCryptEncrypt(Sequence(c.n), "ZAV").size(), c.length) << c.n;
    }
}

TEST(RtCrypt, RoundTripsEveryLengthUnderSeveralKeys) {
    const Text keys[] = {"ZAV", "", "abcdefghijk", std::string("\xD6\xD0\xCE\xC4")};
    for (const Text& key : keys) {
        for (std::size_t n = 1; n <= 100; ++n) {
            const Bytes data = Sequence(n, static_cast<unsigned>(n));
            ASSERT_EQ(RtCryptDecrypt(RtCryptEncrypt(data, key), key), data) << key << " " << n;
        }
    }
}

// Large inputs are decrypted in runs of blocks at once: lengths around the
// run size and its multiples must still come back whole.
TEST(RtCrypt, LargeInputsRoundTripAcrossRunBoundaries) {
    constexpr std::size_t kRun = 256 * 1024;
    for (std::size_t n :
         {kRun - 4, kRun - 3, kRun + 4, 2 * kRun - 4, 2 * kRun + 13, 9 * kRun + 1, 40 * kRun - 4}) {
        const Bytes data = Sequence(n, static_cast<unsigned>(n));
        ASSERT_EQ(RtCryptDecrypt(RtCryptEncrypt(data, "ZAV"), "ZAV"), data) << n;
    }
}

TEST(RtCrypt, EmptyIsTheOnlyFailureValue) {
    EXPECT_TRUE(RtCryptEncrypt({}, "ZAV").empty());
    const Bytes valid = RtCryptEncrypt(Sequence(20), "ZAV");
    for (std::size_t n : {0u, 7u, 9u, 15u}) {
        EXPECT_TRUE(RtCryptDecrypt(Sequence(n), "ZAV").empty()) << n;
        EXPECT_TRUE(RtCryptDecrypt(Slice(valid, 0, n), "ZAV").empty()) << n;
    }
    EXPECT_TRUE(RtCryptEncrypt(Sequence(5), "ZAV", 2).empty());
    EXPECT_TRUE(RtCryptDecrypt(valid, "ZAV", 0).empty());
}

TEST(RtCrypt, AnotherKeyIsRefused) {
    const Text others[] = {"ZAW", "zav", "", "ZAVZAV", "ABC"};
    for (std::size_t n : {1u, 4u, 5u, 30u, 100u}) {
        const Bytes cipher = RtCryptEncrypt(Sequence(n), "ZAV");
        for (const Text& other : others) {
            EXPECT_TRUE(RtCryptDecrypt(cipher, other).empty()) << n << " " << other;
        }
    }
}

// Ciphertext of one block whose length word is the given value, made from the
// second block of a longer encryption.
Bytes BlockWithLength(std::uint32_t n, const Text& key) {
    const Bytes block = B({static_cast<int>(n & 0xFF), static_cast<int>(n >> 8 & 0xFF),
                           static_cast<int>(n >> 16 & 0xFF), static_cast<int>(n >> 24), 1, 2, 3, 4});
    return Slice(RtCryptEncrypt(SecondBlockData(block), key), 8, 8);
}

TEST(RtCrypt, AcceptanceTestRefusesEveryLengthWordThatDoesNotFit) {
    const Text key = "ZAV";
    // One block (L = 8) accepts n = 1..4 only.
    for (std::uint32_t n : {1u, 2u, 3u, 4u}) {
        EXPECT_EQ(RtCryptDecrypt(BlockWithLength(n, key), key), Slice(B({1, 2, 3, 4}), 0, n)) << n;
    }
    for (std::uint32_t n : {0u, 5u, 8u, 0x7FFFFFF4u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFF4u, 0xFFFFFFFFu}) {
        EXPECT_TRUE(RtCryptDecrypt(BlockWithLength(n, key), key).empty()) << n;
    }
    // Two blocks (L = 16) accept n = 5..12: a first block saying 4 or 13 is refused.
    Bytes two = BlockWithLength(4, key);
    const Bytes tail = Slice(RtCryptEncrypt(Sequence(12), key), 8, 8);
    two.insert(two.end(), tail.begin(), tail.end());
    EXPECT_TRUE(RtCryptDecrypt(two, key).empty());
    Bytes thirteen = BlockWithLength(13, key);
    thirteen.insert(thirteen.end(), tail.begin(), tail.end());
    EXPECT_TRUE(RtCryptDecrypt(thirteen, key).empty());
}

TEST(RtCrypt, AlteredLaterBlocksAlterOnlyTheirBytes) {
    const Bytes data = Sequence(28);
    Bytes cipher = RtCryptEncrypt(data, "ZAV");
    ASSERT_EQ(cipher.size(), 32u);
    cipher[17] ^= 0x40;  // third block: data bytes 12..19
    const Bytes plain = RtCryptDecrypt(cipher, "ZAV");
    ASSERT_EQ(plain.size(), data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (i < 12 || i >= 20) {
            EXPECT_EQ(plain[i], data[i]) << i;
        }
    }
    EXPECT_NE(Slice(plain, 12, 8), Slice(data, 12, 8));

    Bytes first = RtCryptEncrypt(data, "ZAV");
    first[0] ^= 0x01;
    EXPECT_TRUE(RtCryptDecrypt(first, "ZAV").empty());
}

TEST(RtCrypt, EqualBlocksGiveEqualCiphertext) {
    Bytes data(4, 0);
    const Bytes block = B({'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'});
    for (int i = 0; i < 3; ++i) {
        data.insert(data.end(), block.begin(), block.end());
    }
    const Bytes cipher = RtCryptEncrypt(data, "ZAV");
    ASSERT_EQ(cipher.size(), 32u);
    EXPECT_EQ(Slice(cipher, 8, 8), Slice(cipher, 16, 8));
    EXPECT_EQ(Slice(cipher, 8, 8), Slice(cipher, 24, 8));
}

TEST(RtCrypt, KeyFolding) {
    const Bytes data = Sequence(37);
    // The ninth byte folds onto the first: "A" ^ "B" ^ "C" == "@".
    EXPECT_EQ(RtCryptEncrypt(data, "ABCDEFGHC"), RtCryptEncrypt(data, std::string("\x02") + "BCDEFGH"));
    // The most significant bit of each folded byte is a parity bit.
    EXPECT_EQ(RtCryptEncrypt(data, "ZAV"), RtCryptEncrypt(data, "\xDA\x41\xD6"));
    EXPECT_EQ(RtCryptEncrypt(data, "ZAV"), RtCryptEncrypt(data, std::string("ZAV\x80\x80\x80\x80\x80", 8)));
    EXPECT_NE(RtCryptEncrypt(data, "ZAV"), RtCryptEncrypt(data, "ZAW"));
    // An empty key and a key that folds to zero both use the all-zero DES key.
    const Bytes zeroBlock(8, 0);
    const Bytes cipher = RtCryptEncrypt(SecondBlockData(zeroBlock), "");
    EXPECT_EQ(Slice(cipher, 8, 8), Hex("8CA64DE9C1B123A7"));
    EXPECT_EQ(RtCryptEncrypt(data, ""), RtCryptEncrypt(data, "abcdefghabcdefgh"));
}

TEST(RtCrypt, CallsOnSeveralThreadsAgree) {
    const Bytes data = Sequence(4096);
    const Bytes expected = RtCryptEncrypt(data, "ZAV");
    std::vector<int> ok(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            const Text key = t % 2 ? Text("ZAV") : Text("K") + std::to_string(t);
            bool good = true;
            for (int i = 0; i < 200; ++i) {
                const Bytes c = RtCryptEncrypt(data, key);
                good = good && RtCryptDecrypt(c, key) == data && (t % 2 == 0 || c == expected);
            }
            ok[static_cast<std::size_t>(t)] = good;
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    for (int t = 0; t < 8; ++t) {
        EXPECT_TRUE(ok[static_cast<std::size_t>(t)]) << t;
    }
}

}  // namespace
