// The tree box model: building a command tree of libraries, categories and
// commands in order, reading items by number, and inserting under an early
// category (the slow path, which shifts the items after it).
#include "RtTree.h"

#include <benchmark/benchmark.h>

namespace {

// Makes 1 + categories * (1 + commandsPerCategory) items, parents before children and each
// category finished before the next, so every new item belongs at the end and nothing has to
// shift.
void BuildTree(RtTreeBox& tree, int categories, int commandsPerCategory) {
    const int lib = RtTreeAddItem(tree, kRtTreeTopLevel, "lib", 0, 0, -1);
    for (int c = 0; c < categories; ++c) {
        const int cat = RtTreeAddItem(tree, lib, "category", 1, 1, 0);
        for (int k = 0; k < commandsPerCategory; ++k) {
            RtTreeAddItem(tree, cat, "command", 2, 2, 1);
        }
    }
}

void BM_BuildInOrder(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // The tree lives inside the timed loop, so making and destroying it counts too.
        RtTreeBox tree;
        // A category and its 99 commands make 100 items: n = 1000 gives 10 categories and, with
        // the library, 1001 items.
        BuildTree(tree, n / 100, 99);
        benchmark::DoNotOptimize(RtTreeItemCount(tree));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BuildInOrder)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_ReadEveryItem(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    RtTreeBox tree;
    BuildTree(tree, n / 100, 99);
    const int count = RtTreeItemCount(tree);
    for (auto _ : state) {
        long sum = 0;
        for (int i = 0; i < count; ++i) {
            sum += RtTreeItemValue(tree, i) + RtTreeParent(tree, i) +
                   static_cast<long>(RtTreeItemText(tree, i).size());
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ReadEveryItem)->Arg(1000)->Arg(100000);

void BM_InsertUnderFirstCategory(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    RtTreeBox tree;
    BuildTree(tree, n / 100, 99);
    for (auto _ : state) {
        // The library is item 0, so parent 1 is the first category, and the items of all later
        // categories have to move.
        const int item = RtTreeAddItem(tree, 1, "late", 2, 2, 1);
        state.PauseTiming();
        // Taken out again off the clock, so that each insertion meets a tree of the same size.
        RtTreeDeleteItem(tree, item);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertUnderFirstCategory)->Arg(1000)->Arg(100000);

}  // namespace
