// Decryption of a 1 MB library file against nettle's raw DES-ECB over the same
// bytes: the frame and key handling should add little on top.
#include "LibraryKeys.h"
#include "PackedLibrary.h"
#include "RtCrypt.h"

#include <benchmark/benchmark.h>
#include <nettle/des.h>

#include <string>

namespace {

// A library of about 1 MB of document, shaped like a real one.
const Bytes& LibraryFile() {
    // Built once and shared, so that the benchmarks below work on the same bytes and the packing
    // stays out of their times.
    static const Bytes file = [] {
        TextArray categories;
        CommandList commands;
        for (int c = 0; c < 40; ++c) {
            categories.push_back("\xB7\xD6\xC0\xE0" + std::to_string(c));
        }
        // Each pass adds one command, 4,200 in all, or 105 for each of the 40 categories; command
        // 41 falls in category 1. An entry has about 245 bytes, 160 of them filler, which brings
        // the document to about 1 MB.
        for (int i = 0; commands.size() < 4200; ++i) {
            const Text name = "\xC3\xFC\xC1\xEE" + std::to_string(i);
            commands.push_back({name, name + "()", "php_function_" + std::to_string(i),
                                "\xB5\xF7\xD3\xC3\xB8\xF1\xCA\xBD\xA3\xBA " + name +
                                    "()\r\n\r\nEnglish: php_function\r\n\r\n" + std::string(160, 'x'),
                                categories[static_cast<std::size_t>(i) % categories.size()]});
        }
        return PackLibrary("\xBA\xCB\xD0\xC4\xD6\xA7\xB3\xD6\xBF\xE2", "bench", categories, commands);
    }();
    return file;
}

// The result is a new buffer in each iteration, so its allocation and release are part of the
// time.
void BM_RtCryptDecrypt(benchmark::State& state) {
    const Bytes& file = LibraryFile();
    for (auto _ : state) {
        Bytes plain = RtCryptDecrypt(file, LibraryKey());
        benchmark::DoNotOptimize(plain.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(file.size()));
    state.counters["file_bytes"] = static_cast<double>(file.size());
}

// des_decrypt takes only lengths that are a multiple of the 8-byte block, so the file size has to
// be one. The output buffer is allocated once, outside the loop.
void BM_NettleDesEcbDecrypt(benchmark::State& state) {
    const Bytes& file = LibraryFile();
    Bytes out(file.size());
    const std::uint8_t key[8] = {0x5A, 0x82, 0x6A, 0, 0, 0, 0, 0};
    for (auto _ : state) {
        // The key schedule is computed in each iteration, so this side pays for its key setup on
        // every pass too.
        des_ctx ctx;
        des_set_key(&ctx, key);
        des_decrypt(&ctx, file.size(), out.data(), file.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(file.size()));
}

void BM_RtCryptEncrypt(benchmark::State& state) {
    // Decrypting the shared file gives the plain document to encrypt. The throughput here counts
    // plain bytes, whereas the decryption benchmarks count encrypted ones.
    const Bytes plain = RtCryptDecrypt(LibraryFile(), LibraryKey());
    for (auto _ : state) {
        Bytes cipher = RtCryptEncrypt(plain, LibraryKey());
        benchmark::DoNotOptimize(cipher.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(plain.size()));
}

}  // namespace

// Five repetitions are run and only their aggregates, such as mean and median, are printed.
BENCHMARK(BM_RtCryptDecrypt)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_NettleDesEcbDecrypt)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RtCryptEncrypt)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
