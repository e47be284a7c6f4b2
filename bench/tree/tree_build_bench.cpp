// The rebuild of the whole tree, as the editor does it when it opens a file,
// with the allocator the editor uses: the template of bench/startup.py
// (lists of 16 filled breadth first) at 1,000 and at 1,000,000 items, timed
// against one read pass over every item's kind and link in the same
// iterations, the least that any walk of the template costs. Run with
// MALLOC_CONF=dirty_decay_ms:0,muzzy_decay_ms:0 so that every rebuild takes
// fresh pages, as the one at start-up does.
#include "bench/BenchTemplate.h"
#include "bench/BenchTiming.h"
#include "bench/QtBenchMain.h"
#include "tree/TemplateTree.h"
#include "tree/TreeNodesBuild.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <optional>

namespace {

using bench::Seconds;

Template Opened(std::size_t items) {
    return bench::Reopened(bench::BuildTemplate(items, 16));
}

void BM_RebuildTree(benchmark::State& state) {
    const auto items = static_cast<std::size_t>(state.range(0));
    Template tmpl = Opened(items);
    CTemplateTree tree(tmpl, nullptr);
    double rebuild = 0, scan = 0;
    std::size_t sink = 0;
    for (auto _ : state) {
        tree.DeleteAllItems();
        const double s = Seconds([&] { tree.RebuildTree(); });
        rebuild += s;
        state.SetIterationTime(s);
        scan += Seconds([&] {
            for (const ItemList& list : tmpl.Lists())
                for (const TemplateItem& item : list) sink += item.kind + static_cast<std::size_t>(item.childList);
        });
        benchmark::DoNotOptimize(tree.GetCount());
    }
    benchmark::DoNotOptimize(sink);
    const double n = static_cast<double>(state.iterations());
    state.counters["ms"] = 1000 * rebuild / n;
    state.counters["read_pass_ms"] = 1000 * scan / n;
    state.counters["ratio_to_read_pass"] = rebuild / scan;
    state.counters["ns_per_item"] = 1e9 * rebuild / n / static_cast<double>(items);
}
BENCHMARK(BM_RebuildTree)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3000);
BENCHMARK(BM_RebuildTree)->Arg(1'000'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// BuildTreeNodes alone at 1,000,000 items on 1, 2 and 4 threads (the
// rebuild's choice for this size is 4), against one thread.
void BM_BuildTreeNodes_1M_Threads(benchmark::State& state) {
    static const Template tmpl = Opened(1'000'000);
    const auto threads = static_cast<unsigned>(state.range(0));
    double built = 0, alone = 0;
    for (auto _ : state) {
        {
            std::optional<TreeNodes> one;  // given back after the timing, as below
            alone += Seconds([&] { one.emplace(BuildTreeNodes(tmpl, 1)); });
        }
        std::optional<TreeNodes> nodes;
        const double s = Seconds([&] { nodes.emplace(BuildTreeNodes(tmpl, threads)); });
        built += s;
        state.SetIterationTime(s);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ms"] = 1000 * built / n;
    state.counters["one_thread_ms"] = 1000 * alone / n;
    state.counters["speedup"] = alone / built;
}
BENCHMARK(BM_BuildTreeNodes_1M_Threads)->RangeMultiplier(2)->Range(1, 4)->UseManualTime()->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunWithApplication(argc, argv);
}
