// Throughput of the GBK/UTF-8 conversions beside a plain iconv loop over the
// same data, and of a typical regular-expression search over it.
#include "Encoding.h"
#include "RegexSearch.h"

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <string>

namespace {

// About 1 MB of GBK text: GB2312 level-1 characters in words of eight,
// separated by spaces, 40 characters to a CRLF-terminated line.
const Text& ChineseText() {
    static const Text text = [] {
        Text out;
        int lead = 0xB0, trail = 0xA1, inLine = 0;
        while (out.size() < 1024 * 1024) {
            out.push_back(static_cast<char>(lead));
            out.push_back(static_cast<char>(trail));
            if (++trail > (lead == 0xD7 ? 0xF9 : 0xFE)) {  // D7FA-D7FE are unassigned
                trail = 0xA1;
                if (++lead > 0xD7)
                    lead = 0xB0;
            }
            ++inLine;
            if (inLine % 40 == 0) {
                out += "\r\n";
            } else if (inLine % 8 == 0) {
                out += ' ';
            }
        }
        return out;
    }();
    return text;
}

const Bytes& ChineseUtf8() {
    static const Bytes utf8 = [] {
        Bytes b = GbkToUtf8(ChineseText());
        b.pop_back();  // the terminator
        return b;
    }();
    return utf8;
}

void BM_Utf8ToGbk(benchmark::State& state) {
    const Bytes& in = ChineseUtf8();
    for (auto _ : state) benchmark::DoNotOptimize(Utf8ToGbk(in));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}
BENCHMARK(BM_Utf8ToGbk);

void BM_GbkToUtf8(benchmark::State& state) {
    const Text& in = ChineseText();
    for (auto _ : state) benchmark::DoNotOptimize(GbkToUtf8(in));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}
BENCHMARK(BM_GbkToUtf8);

// The same conversions as one plain iconv call per buffer, descriptor opened
// once: the floor the routines are measured against.
void PlainIconv(benchmark::State& state, const char* to, const char* from, const char* data, size_t size) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        state.SkipWithError("iconv_open failed");
        return;
    }
    std::string out(size * 2 + 16, '\0');
    for (auto _ : state) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(data);
        size_t srcLeft = size;
        char* dst = out.data();
        size_t dstLeft = out.size();
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1) || srcLeft != 0) {
            state.SkipWithError("iconv stopped early");
            break;
        }
        benchmark::DoNotOptimize(dst);
    }
    iconv_close(cd);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}

void BM_IconvUtf8ToCp936(benchmark::State& state) {
    const Bytes& in = ChineseUtf8();
    PlainIconv(state, "CP936", "UTF-8", reinterpret_cast<const char*>(in.data()), in.size());
}
BENCHMARK(BM_IconvUtf8ToCp936);

void BM_IconvCp936ToUtf8(benchmark::State& state) {
    const Text& in = ChineseText();
    PlainIconv(state, "UTF-8", "CP936", in.data(), in.size());
}
BENCHMARK(BM_IconvCp936ToUtf8);

void BM_RegexSearchTokens(benchmark::State& state) {
    const Text& in = ChineseText();
    int count = 0;
    for (auto _ : state) {
        RegexSearch search;
        search.Search("[^\\r\\n\\s]+", in);
        count = search.MatchCount();
        benchmark::DoNotOptimize(count);
    }
    state.counters["matches"] = count;
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}
BENCHMARK(BM_RegexSearchTokens)->Unit(benchmark::kMillisecond);

}  // namespace
