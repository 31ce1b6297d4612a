// One keystroke's completion search over an index of 50,000 generated
// command names (two to five Chinese characters, some with an ASCII tail):
//   Search/<key>   the search the list is filled from, for keys that match
//                  many names ("r"), a few hundred ("rg") or a handful ("rgzq")
//   Pattern/<key>  the same search by the regular expression "\b" key
//                  ".*★(.*)\s" over the whole index, for comparison
//   BuildIndex     building the index from the word list (start-up, mode switch)
// Goal: one search within 1 ms.
#include "Completion.h"

#include "Encoding.h"
#include "GbkLiteral.h"
#include "RegexPattern.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

const char* const kChars[] = {"如", "果", "真", "取", "文", "本", "长", "度", "数", "组", "日", "期",
                              "网", "页", "编", "码", "转", "换", "查", "询", "连", "接", "关", "闭",
                              "返", "回", "读", "写", "入", "出", "时", "间", "字", "符", "删", "除"};

TextArray Words() {
    static const TextArray words = [] {
        std::mt19937 rng(50000);
        TextArray out;
        for (int i = 0; i < 50000; ++i) {
            std::string utf8;
            const int n = 2 + static_cast<int>(rng() % 4);
            for (int k = 0; k < n; ++k) {
                utf8 += kChars[rng() % std::size(kChars)];
            }
            if (rng() % 5 == 0) {
                utf8 += "Ex" + std::to_string(rng() % 100);
            }
            out.push_back(Utf8ToGbk(utf8));
        }
        return out;
    }();
    return words;
}

const Text& Index() {
    static const Text index = CompletionIndexOf(Words());
    return index;
}

void Search(benchmark::State& state, const char* key) {
    const Text& index = Index();
    std::size_t found = 0;
    for (auto _ : state) {
        found = FindCompletions(key, index).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["matches"] = static_cast<double>(found);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * index.size()));
}

void Pattern(benchmark::State& state, const char* key) {
    const Text& index = Index();
    int found = 0;
    for (auto _ : state) {
        RegexPattern p;
        p.Compile("\\b" + Text(key) + ".*" + GBK("★") + "(.*)\\s", true, false, true);
        found = p.Execute(index);
        benchmark::DoNotOptimize(found);
    }
    state.counters["matches"] = found;
}

void BuildIndex(benchmark::State& state) {
    const TextArray& words = Words();
    for (auto _ : state) {
        benchmark::DoNotOptimize(CompletionIndexOf(words));
    }
}

}  // namespace

BENCHMARK_CAPTURE(Search, r, "r")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Search, rg, "rg")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Search, rgzq, "rgzq")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Pattern, rg, "rg")->Unit(benchmark::kMillisecond);
BENCHMARK(BuildIndex)->Unit(benchmark::kMillisecond);
