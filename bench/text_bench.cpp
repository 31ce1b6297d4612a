// RtFindText and RtReplaceText over 1 MB of mixed GBK text, beside memmem on
// the same data (memmem matches at any byte, so it is the lower bound of a
// search that must also respect character boundaries).
#include "RtText.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>

namespace {

// About 1 MB: lines of ASCII words and GB2312 characters. The sought texts
// below occur both at character starts and straddling two characters.
const Text& MixedText() {
    // The fixed seed gives the same text in every run, so results can be compared.
    static const Text text = [] {
        std::mt19937 random(42);
        Text t;
        t.reserve(1 << 20);
        // One pass adds at most two bytes, so stopping 64 bytes short keeps the text within its
        // reserved space.
        while (t.size() < (1 << 20) - 64) {
            // Of ten values, five give a two-byte character, four a lower-case letter and one
            // white space, which is a line end in a quarter of the cases.
            int kind = static_cast<int>(random() % 10);
            if (kind < 5) {
                // Lead bytes run from B0 to D7 and trail bytes from A1 to FE.
                t.push_back(static_cast<char>(0xB0 + random() % 0x28));
                t.push_back(static_cast<char>(0xA1 + random() % 0x5E));
            } else if (kind < 9) {
                t.push_back(static_cast<char>('a' + random() % 26));
            } else {
                t += (random() % 4 == 0) ? "\r\n" : " ";
            }
        }
        return t;
    }();
    return text;
}

// A Chinese character that also appears as the trail byte of one character
// followed by the lead byte of the next.
const Text kChinese = "\xB1\xB2";
const Text kMissing = "zzzzq";

// Counts matches that don't overlap, at any byte. In B0 B1 B2 A1, two whole characters, it finds
// kChinese at offset 1, across their border. The sought text must not be empty: memmem would then
// match at p each time and the loop would never end.
size_t MemmemCount(const Text& text, const Text& sought) {
    size_t count = 0;
    const char* p = text.data();
    const char* end = text.data() + text.size();
    while (const void* hit = memmem(p, static_cast<size_t>(end - p), sought.data(), sought.size())) {
        ++count;
        p = static_cast<const char*>(hit) + sought.size();
    }
    return count;
}

// Each search starts behind the previous hit, with the step measured by RtTextLength, until -1
// reports that nothing more was found.
size_t RtFindCount(const Text& text, const Text& sought) {
    size_t count = 0;
    for (int p = RtFindText(text, sought); p != -1; p = RtFindText(text, sought, p + RtTextLength(sought)))
        ++count;
    return count;
}

// Copies the stretch before each hit, then the new text, and goes on behind the old one, so
// inserted text is never searched again. Without a hit the last append copies the whole text. The
// old text must not be empty, or p would not advance.
Text MemmemReplace(const Text& text, const Text& oldText, const Text& newText) {
    Text out;
    // Enough for the calls below, whose new text is never longer than the old.
    out.reserve(text.size());
    const char* p = text.data();
    const char* end = text.data() + text.size();
    while (const void* hit = memmem(p, static_cast<size_t>(end - p), oldText.data(), oldText.size())) {
        const char* h = static_cast<const char*>(hit);
        out.append(p, h);
        out += newText;
        p = h + oldText.size();
    }
    out.append(p, end);
    return out;
}

// Call it after the timed loop, when the iteration count is final.
void SetBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(MixedText().size()));
}

void BM_MemmemMissing(benchmark::State& state) {
    const Text& text = MixedText();
    for (auto _ : state)
        benchmark::DoNotOptimize(memmem(text.data(), text.size(), kMissing.data(), kMissing.size()));
    SetBytes(state);
}
BENCHMARK(BM_MemmemMissing);

void BM_RtFindTextMissing(benchmark::State& state) {
    const Text& text = MixedText();
    for (auto _ : state) benchmark::DoNotOptimize(RtFindText(text, kMissing));
    SetBytes(state);
}
BENCHMARK(BM_RtFindTextMissing);

void BM_MemmemFindAllChinese(benchmark::State& state) {
    const Text& text = MixedText();
    for (auto _ : state) benchmark::DoNotOptimize(MemmemCount(text, kChinese));
    // Counted once more outside the loop, so the counter costs no measured time.
    state.counters["hits"] = static_cast<double>(MemmemCount(text, kChinese));
    SetBytes(state);
}
BENCHMARK(BM_MemmemFindAllChinese);

void BM_RtFindTextFindAllChinese(benchmark::State& state) {
    const Text& text = MixedText();
    for (auto _ : state) benchmark::DoNotOptimize(RtFindCount(text, kChinese));
    state.counters["hits"] = static_cast<double>(RtFindCount(text, kChinese));
    SetBytes(state);
}
BENCHMARK(BM_RtFindTextFindAllChinese);

// Hits across two characters are replaced too, so the output can differ from that of
// RtReplaceText; this measures the cost of copying and searching alone.
void BM_MemmemReplaceChinese(benchmark::State& state) {
    const Text& text = MixedText();
    for (auto _ : state) benchmark::DoNotOptimize(MemmemReplace(text, kChinese, "<>"));
    SetBytes(state);
}
BENCHMARK(BM_MemmemReplaceChinese);

void BM_RtReplaceTextChinese(benchmark::State& state) {
    const Text& text = MixedText();
    for (auto _ : state) benchmark::DoNotOptimize(RtReplaceText(text, kChinese, "<>"));
    SetBytes(state);
}
BENCHMARK(BM_RtReplaceTextChinese);

// Neither CR nor LF can be half of a GBK character, so here the plain byte search finds only real
// line ends.
void BM_MemmemReplaceLineEnds(benchmark::State& state) {
    const Text& text = MixedText();
    for (auto _ : state) benchmark::DoNotOptimize(MemmemReplace(text, "\r\n", "\n"));
    SetBytes(state);
}
BENCHMARK(BM_MemmemReplaceLineEnds);

void BM_RtReplaceTextLineEnds(benchmark::State& state) {
    const Text& text = MixedText();
    for (auto _ : state) benchmark::DoNotOptimize(RtReplaceText(text, "\r\n", "\n"));
    SetBytes(state);
}
BENCHMARK(BM_RtReplaceTextLineEnds);

}  // namespace
