// The reverse translator on 100 KB of generated PHP, with catalogues of 2,000
// and 20,000 English names (libraries of 500 commands each):
//   Reverse          ReverseTranslate as the PHP-file commands run it
//   ReverseNamePass  the name pass alone over prepared tables
//   Reference        the plain reference on the same input with the 2,000
//                    names: a new search of the alternation of every English
//                    name at every pass of its loop; it takes minutes, so it
//                    runs once (the engine refuses the alternation of 20,000)
#include "ReverseTranslator.h"

#include "reverse_reference.h"
#include "translator_catalogue.h"

#include "GbkLiteral.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>
#include <set>

using translator_test::Library;
using translator_test::TestCatalogue;

namespace {

const char* const kChars[] = {"取", "文", "本", "长", "度", "数", "组", "成", "员", "读", "写", "入",
                              "出", "件", "时", "间", "日", "期", "网", "页", "编", "码", "转", "换"};

struct Fixture {
    std::unique_ptr<TestCatalogue> catalogue;
    TextArray english;
    TextArray chinese;
    Text php;
};

std::string RandomEnglish(std::mt19937& rng) {
    std::string name;
    const int words = 1 + static_cast<int>(rng() % 3);
    for (int w = 0; w < words; ++w) {
        if (w)
            name += '_';
        for (int k = 2 + static_cast<int>(rng() % 6); k > 0; --k) name += static_cast<char>('a' + rng() % 26);
    }
    return name;
}

std::string RandomChinese(std::mt19937& rng, int index) {
    std::string name;
    for (int k = 2 + static_cast<int>(rng() % 3); k > 0; --k) name += kChars[rng() % std::size(kChars)];
    return name + std::to_string(index);
}

// PHP code that calls the catalogue's functions, with strings, variables,
// comments and now and then a name in quotes or inside a longer identifier.
Text Program(std::mt19937& rng, const TextArray& names, size_t bytes) {
    auto name = [&] { return names[rng() % names.size()]; };
    Text text = "<?php\r\ndate_default_timezone_set('Asia/Shanghai');\r\n";
    while (text.size() < bytes) {
        switch (rng() % 8) {
            case 0:
                text += "if (" + name() + "($value" + std::to_string(rng() % 100) + ") > 3) {\r\n";
                break;
            case 1:
                text += "}\r\n";
                break;
            case 2:
                text += "$result = " + name() + "($a, \"" + GBK("文本 ") + name() + "\"); // " + GBK("注释") +
                        "\r\n";
                break;
            case 3:
                text += "    " + name() + "(" + name() + "($b), 'single', 12);\r\n";
                break;
            case 4:
                if (rng() % 8 == 0) {
                    text += "$my_" + name() + " = '" + name() + "';\r\n";
                    break;
                }
                [[fallthrough]];
            default:
                text += "$value = " + name() + "(" + name() + ", $c) . " + name() + "();\r\n";
                break;
        }
    }
    return text + "?>";
}

Fixture& FixtureFor(int commands) {
    static std::map<int, Fixture> fixtures;
    static int loaded = -1;
    Fixture& f = fixtures[commands];
    if (f.php.empty()) {
        std::mt19937 rng(commands);
        std::set<Text> used;
        std::vector<std::pair<std::string, std::string>> pairs;
        for (int c = 0; c < commands; ++c) {
            std::string english = RandomEnglish(rng);
            while (!used.insert(english).second) english = RandomEnglish(rng);
            const std::string chinese = RandomChinese(rng, c);
            pairs.emplace_back(chinese, english);
            f.english.push_back(english);
            f.chinese.push_back(translator_test::G(chinese));
        }
        f.catalogue = std::make_unique<TestCatalogue>();
        for (const Library& library : translator_test::LibrariesOf500(pairs)) f.catalogue->Write(library);
        f.php = Program(rng, f.english, 100 * 1024);
    }
    if (loaded != commands) {
        f.catalogue->Reload();
        loaded = commands;
    }
    return f;
}

void BM_Reverse(benchmark::State& state) {
    Fixture& f = FixtureFor(static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(ReverseTranslate(f.php));  // the tables of the catalogue
    for (auto _ : state) {
        Text out = ReverseTranslate(f.php);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * f.php.size());
}
BENCHMARK(BM_Reverse)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_ReverseNamePass(benchmark::State& state) {
    Fixture& f = FixtureFor(static_cast<int>(state.range(0)));
    const ReverseNames names(f.english, f.chinese);
    for (auto _ : state) {
        Text out = reverse::ReplaceNames(f.php, names);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * f.php.size());
}
BENCHMARK(BM_ReverseNamePass)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_Reference(benchmark::State& state) {
    Fixture& f = FixtureFor(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Text out = reference::ReverseTranslate(f.php, f.english, f.chinese);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * f.php.size());
}
BENCHMARK(BM_Reference)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
