#include "RtCrypt.h"

#include <nettle/des.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kBlock = 8;

std::uint8_t ReverseBits(std::uint8_t b) {
    b = static_cast<std::uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = static_cast<std::uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
    b = static_cast<std::uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
    return b;
}

// Folds the key text onto 8 bytes and turns them into the DES key schedule.
// Weak keys (the all-zero one among them) are flagged by nettle but still set
// up, so its answer is ignored.
void SetKey(des_ctx& ctx, std::string_view key) {
    std::array<std::uint8_t, kBlock> folded{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        folded[i % kBlock] ^= static_cast<std::uint8_t>(key[i]);
    }
    for (auto& b : folded) {
        b = ReverseBits(b);
    }
    (void)des_set_key(&ctx, folded.data());
}

// Decrypts whole blocks. Blocks are independent (ECB), so a large input is
// cut into runs of blocks that threads decrypt at once; a small one is not
// worth a thread.
void DecryptBlocks(const des_ctx& ctx, std::size_t length, std::uint8_t* out, const std::uint8_t* in) {
    constexpr std::size_t kRun = 256 * 1024;  // a multiple of the block size
    const std::size_t runs =
        std::min<std::size_t>((length + kRun - 1) / kRun, std::thread::hardware_concurrency());
    if (runs < 2) {
        des_decrypt(&ctx, length, out, in);
        return;
    }
    const std::size_t share = (length / kBlock + runs - 1) / runs * kBlock;
    std::vector<std::thread> threads;
    threads.reserve(runs - 1);  // so that only starting a thread can fail below
    try {
        for (std::size_t start = share; start < length; start += share) {
            const std::size_t n = std::min(share, length - start);
            threads.emplace_back([&ctx, n, o = out + start, i = in + start] { des_decrypt(&ctx, n, o, i); });
        }
    } catch (const std::system_error&) {
        // No more threads: this one does the rest.
        const std::size_t done = share * (threads.size() + 1);
        des_decrypt(&ctx, length - done, out + done, in + done);
    }
    des_decrypt(&ctx, std::min(share, length), out, in);
    for (std::thread& t : threads) {
        t.join();
    }
}

}  // namespace

Bytes RtCryptEncrypt(const Bytes& data, std::string_view key, int algorithm) {
    const std::size_t n = data.size();
    // A frame whose length word would not read back as a positive 32-bit
    // value could never be decrypted.
    if (algorithm != 1 || n == 0 ||
        n > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) - 16) {
        return {};
    }
    try {
        const std::size_t length = (n + 4 + kBlock - 1) / kBlock * kBlock;
        Bytes frame(length, 0);
        frame[0] = static_cast<std::uint8_t>(n);
        frame[1] = static_cast<std::uint8_t>(n >> 8);
        frame[2] = static_cast<std::uint8_t>(n >> 16);
        frame[3] = static_cast<std::uint8_t>(n >> 24);
        std::copy(data.begin(), data.end(), frame.begin() + 4);
        des_ctx ctx;
        SetKey(ctx, key);
        des_encrypt(&ctx, frame.size(), frame.data(), frame.data());
        return frame;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

Bytes RtCryptDecrypt(const Bytes& data, std::string_view key, int algorithm) {
    const std::size_t length = data.size();
    if (algorithm != 1 || length == 0 || length % kBlock != 0) {
        return {};
    }
    des_ctx ctx;
    SetKey(ctx, key);
    // The first block alone decides acceptance; a wrong key is refused before
    // the rest is touched.
    std::array<std::uint8_t, kBlock> first;
    des_decrypt(&ctx, kBlock, first.data(), data.data());
    const std::int32_t n = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(first[0]) | static_cast<std::uint32_t>(first[1]) << 8 |
        static_cast<std::uint32_t>(first[2]) << 16 | static_cast<std::uint32_t>(first[3]) << 24);
    const std::int64_t wide = n;
    const std::int64_t total = static_cast<std::int64_t>(length);
    if (!(wide > 0 && wide <= total - 4 && total < wide + 12)) {
        return {};
    }
    try {
        Bytes out(static_cast<std::size_t>(n));
        const std::size_t head = std::min<std::size_t>(out.size(), kBlock - 4);
        std::copy(first.begin() + 4, first.begin() + 4 + head, out.begin());
        if (out.size() > head) {
            // Whole blocks straight into the result, then the last (padded) one.
            const std::size_t rest = out.size() - head;
            const std::size_t whole = rest / kBlock * kBlock;
            if (whole > 0) {
                DecryptBlocks(ctx, whole, out.data() + head, data.data() + kBlock);
            }
            if (rest > whole) {
                std::array<std::uint8_t, kBlock> last;
                des_decrypt(&ctx, kBlock, last.data(), data.data() + kBlock + whole);
                std::copy(last.begin(), last.begin() + (rest - whole), out.begin() + head + whole);
            }
        }
        return out;
    } catch (const std::bad_alloc&) {
        return {};
    }
}
