// The translator on 1 MB of generated Chinese-keyword code, with catalogues
// of 2,000 and 20,000 commands (libraries of 500 commands each):
//   NamePass      the name-replacement pass alone (literal scan included), as
//                 the translation runs it: libraries unchanged since the last
//                 translation, so their answers are reused after one check
//   NamePassFresh the same pass resolving every name anew through a new
//                 snapshot (the first translation of a catalogue)
//   LiteralScan / MatchScan  its literal scan, and the matcher over the whole
//                 text without replacing anything
//   Translate     the whole translation from UTF-8, libraries unchanged
//   Utf8ToGbk     the conversion alone
//   OtherPasses   statement ends, SDK references and punctuation
//   Reference100K / Translate100K  the plain reference and ours on 100 KB; the
//                 reference searches the keyword pattern anew at every pass of
//                 its loop and takes seconds, so it runs once
#include "Translator.h"

#include "translator_catalogue.h"
#include "translator_reference.h"

#include "Encoding.h"
#include "Lookups.h"
#include "NameMatcher.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <thread>

using translator_test::Library;
using translator_test::TestCatalogue;

namespace {

const char* const kChars[] = {
    "取", "文", "本", "长", "度", "数", "组", "成", "员", "读", "写", "入", "出", "文", "件",
    "时", "间", "日", "期", "网", "页", "编", "码", "转", "换", "查", "询", "连", "接", "关",
    "闭", "开", "始", "结", "束", "删", "除", "复", "制", "移", "动", "创", "建", "目", "录",
    "检", "查", "设", "置", "获", "得", "返", "回", "值", "排", "序", "过", "滤", "合", "并",
    "分", "割", "替", "加", "密", "解", "压", "缩", "图", "像", "声", "音",
};

struct Fixture {
    std::unique_ptr<TestCatalogue> catalogue;
    std::vector<std::string> names;
    std::string utf8;  // the program
    Text gbk;
};

std::string RandomName(std::mt19937& rng) {
    std::uniform_int_distribution<int> length(2, 5);
    std::uniform_int_distribution<int> pick(0, std::size(kChars) - 1);
    std::string name;
    for (int k = length(rng); k > 0; --k) name += kChars[pick(rng)];
    return name;
}

std::string Program(std::mt19937& rng, const std::vector<std::string>& names, size_t bytes) {
    std::uniform_int_distribution<int> pickName(0, static_cast<int>(names.size()) - 1);
    std::uniform_int_distribution<int> kind(0, 9);
    std::string text = "<?php\r\n";
    int depth = 0;
    while (text.size() < bytes) {
        std::string line(4 * depth, ' ');
        switch (kind(rng)) {
            case 0:
                line += names[pickName(rng)] + " ($变量" + std::to_string(rng() % 100) + " > 3) {";
                ++depth;
                break;
            case 1:
                if (depth > 0) {
                    --depth;
                    line = std::string(4 * depth, ' ') + "}";
                    break;
                }
                [[fallthrough]];
            case 2:
                line += "$结果 = " + names[pickName(rng)] + "($甲, \"文本 " + names[pickName(rng)] +
                        "\") // 注释";
                break;
            case 3:
                line += names[pickName(rng)] + "(" + names[pickName(rng)] + "($乙), '单引号', 12)";
                break;
            default:
                line += "$值 = " + names[pickName(rng)] + "(" + names[pickName(rng)] + "，$丙) . " +
                        names[pickName(rng)] + "()";
                break;
        }
        text += line + "\r\n";
    }
    return text + "?>";
}

Fixture& FixtureFor(int commands, size_t bytes) {
    static std::map<std::pair<int, size_t>, Fixture> fixtures;
    static std::pair<int, size_t> loaded{-1, 0};
    Fixture& f = fixtures[{commands, bytes}];
    if (f.utf8.empty()) {
        std::mt19937 rng(commands);
        std::vector<std::pair<std::string, std::string>> pairs;
        for (int c = 0; c < commands; ++c) {
            std::string name = RandomName(rng);
            f.names.push_back(name);
            pairs.emplace_back(name, "php_fn_" + std::to_string(c));
        }
        f.catalogue = std::make_unique<TestCatalogue>();
        for (const Library& library : translator_test::LibrariesOf500(pairs)) f.catalogue->Write(library);
        // Files written in the last moments are read again at every use (their
        // time stamps cannot yet be trusted); let them settle, as libraries
        // installed before start-up have.
        std::this_thread::sleep_for(std::chrono::milliseconds(2100));
        f.utf8 = Program(rng, f.names, bytes);
        f.gbk = Utf8ToGbk(f.utf8);
    }
    if (loaded != std::make_pair(commands, bytes)) {
        f.catalogue->Reload();
        loaded = {commands, bytes};
    }
    return f;
}

class SnapshotSource : public translator::NameSource {
  public:
    Text EnglishNameFor(std::string_view name) override { return snapshot_.EnglishNameFor(name); }
    CatalogueSnapshot snapshot_ = BeginTranslation();
};

constexpr size_t kMegabyte = 1 << 20;

void BM_NamePass(benchmark::State& state) {
    Fixture& f = FixtureFor(static_cast<int>(state.range(0)), kMegabyte);
    auto matcher = translator::CurrentMatcher();
    Text warm = translator::ReplaceCatalogueNames(f.gbk, translator::FindLiteralContents(f.gbk), matcher);
    for (auto _ : state) {
        Text out = translator::ReplaceCatalogueNames(f.gbk, translator::FindLiteralContents(f.gbk), matcher);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * f.gbk.size());
}
BENCHMARK(BM_NamePass)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_NamePassFresh(benchmark::State& state) {
    Fixture& f = FixtureFor(static_cast<int>(state.range(0)), kMegabyte);
    auto matcher = translator::CurrentMatcher();
    for (auto _ : state) {
        SnapshotSource names;
        Text out = translator::ReplaceNames(f.gbk, translator::FindLiteralContents(f.gbk), *matcher, names);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * f.gbk.size());
}
BENCHMARK(BM_NamePassFresh)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The same pass with every English name already known (a map filled by a
// first run): the matcher and the rebuilding of the text alone.
class KnownNames : public translator::NameSource {
  public:
    explicit KnownNames(translator::NameSource& first) : first_(first) {}
    Text EnglishNameFor(std::string_view name) override {
        auto it = known_.find(name);
        if (it == known_.end())
            it = known_.emplace(Text(name), first_.EnglishNameFor(name)).first;
        return it->second;
    }

  private:
    translator::NameSource& first_;
    std::map<Text, Text, std::less<>> known_;
};

void BM_NamePassMatcherOnly(benchmark::State& state) {
    Fixture& f = FixtureFor(static_cast<int>(state.range(0)), kMegabyte);
    auto matcher = translator::CurrentMatcher();
    SnapshotSource snapshot;
    KnownNames names(snapshot);
    const translator::Spans spans = translator::FindLiteralContents(f.gbk);
    Text warm = translator::ReplaceNames(f.gbk, spans, *matcher, names);
    for (auto _ : state) {
        Text out = translator::ReplaceNames(f.gbk, translator::FindLiteralContents(f.gbk), *matcher, names);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * f.gbk.size());
}
BENCHMARK(BM_NamePassMatcherOnly)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The parts of the pass: the literal scan, and the matcher walking the whole
// text (no replacement, no output).
void BM_LiteralScan(benchmark::State& state) {
    Fixture& f = FixtureFor(2000, kMegabyte);
    for (auto _ : state) {
        translator::Spans spans = translator::FindLiteralContents(f.gbk);
        benchmark::DoNotOptimize(spans);
    }
    state.SetBytesProcessed(state.iterations() * f.gbk.size());
}
BENCHMARK(BM_LiteralScan)->Unit(benchmark::kMillisecond);

void BM_MatchScan(benchmark::State& state) {
    Fixture& f = FixtureFor(static_cast<int>(state.range(0)), kMegabyte);
    auto matcher = translator::CurrentMatcher();
    for (auto _ : state) {
        NameMatcher::Scanner scanner(*matcher, f.gbk, 0, true);
        NameMatcher::Match m;
        size_t count = 0;
        while (scanner.Next(m)) ++count;
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(state.iterations() * f.gbk.size());
}
BENCHMARK(BM_MatchScan)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_Translate(benchmark::State& state) {
    Fixture& f = FixtureFor(static_cast<int>(state.range(0)), kMegabyte);
    for (auto _ : state) {
        PhpTranslation r = TranslateToPhp(f.utf8, OutputEncoding::Gbk);
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(state.iterations() * f.utf8.size());
}
BENCHMARK(BM_Translate)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_Utf8ToGbk(benchmark::State& state) {
    Fixture& f = FixtureFor(2000, kMegabyte);
    for (auto _ : state) {
        Text t = Utf8ToGbk(f.utf8);
        benchmark::DoNotOptimize(t);
    }
    state.SetBytesProcessed(state.iterations() * f.utf8.size());
}
BENCHMARK(BM_Utf8ToGbk)->Unit(benchmark::kMillisecond);

void BM_OtherPasses(benchmark::State& state) {
    Fixture& f = FixtureFor(2000, kMegabyte);
    for (auto _ : state) {
        SdkExportList folders;
        Text t = translator::AddStatementEnds(f.gbk);
        t = translator::ExpandSdkReferences(t, OutputEncoding::Gbk, "/p", folders);
        t = translator::NormalisePunctuation(t);
        benchmark::DoNotOptimize(t);
    }
    state.SetBytesProcessed(state.iterations() * f.gbk.size());
}
BENCHMARK(BM_OtherPasses)->Unit(benchmark::kMillisecond);

void BM_MatcherBuild(benchmark::State& state) {
    Fixture& f = FixtureFor(static_cast<int>(state.range(0)), kMegabyte);
    for (auto _ : state) {
        NameMatcher m(gCommandNames);
        benchmark::DoNotOptimize(m);
    }
    (void)f;
}
BENCHMARK(BM_MatcherBuild)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_Translate100K(benchmark::State& state) {
    Fixture& f = FixtureFor(2000, 100 * 1024);
    for (auto _ : state) {
        PhpTranslation r = TranslateToPhp(f.utf8, OutputEncoding::Gbk);
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(state.iterations() * f.utf8.size());
}
BENCHMARK(BM_Translate100K)->Unit(benchmark::kMillisecond);

void BM_Reference100K(benchmark::State& state) {
    Fixture& f = FixtureFor(2000, 100 * 1024);
    for (auto _ : state) {
        PhpTranslation r = reference::TranslateToPhp(f.utf8, OutputEncoding::Gbk);
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(state.iterations() * f.utf8.size());
}
BENCHMARK(BM_Reference100K)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
