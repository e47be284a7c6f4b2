// The edit history's memory for typing: what 5,000 one-letter steps in long
// fields add to the heap, against one copy of the changed field per step, and
// the time of recording and of undoing such a step against copying the field
// once.
//
// Every allocation of this program is counted (operator new below), so the
// growth is the history's whole cost: its records, their bookkeeping and the
// allocator's rounding, whichever allocator the program is linked with.
#include "bench/BenchTemplate.h"
#include "bench/BenchTiming.h"
#include "model/Template.h"
#include "model/TemplateHistory.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#ifdef _WIN32
#include <malloc.h>
#define TALVER_USABLE_SIZE _msize
#else
#include <malloc.h>
#define TALVER_USABLE_SIZE malloc_usable_size
#endif

namespace {

std::atomic<long long> g_liveBytes{0};

void* Counted(std::size_t size) {
    void* p = std::malloc(size != 0 ? size : 1);
    if (p == nullptr) throw std::bad_alloc();
    g_liveBytes.fetch_add(static_cast<long long>(TALVER_USABLE_SIZE(p)), std::memory_order_relaxed);
    return p;
}

void Uncounted(void* p) noexcept {
    if (p == nullptr) return;
    g_liveBytes.fetch_sub(static_cast<long long>(TALVER_USABLE_SIZE(p)), std::memory_order_relaxed);
    std::free(p);
}

}  // namespace

void* operator new(std::size_t size) {
    return Counted(size);
}
void* operator new[](std::size_t size) {
    return Counted(size);
}
void operator delete(void* p) noexcept {
    Uncounted(p);
}
void operator delete[](void* p) noexcept {
    Uncounted(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Uncounted(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Uncounted(p);
}

namespace {

constexpr std::size_t kItems = 50;
constexpr std::size_t kSteps = 5000;

// kItems parameters whose texts hold `length` bytes each, every one its own.
Template LongFields(std::size_t length) {
    Template t;
    t.AddInitialSection();
    std::vector<ItemList>& lists = t.MutableLists();
    lists[0].resize(kItems);
    for (std::size_t i = 0; i < kItems; ++i) {
        ByteString text(length, '\0');
        for (std::size_t b = 0; b < length; ++b) text[b] = static_cast<char>(0xC0 + (i + b / 5) % 64);
        lists[0][i].text = std::move(text);
    }
    return bench::Reopened(t);
}

// Arg: the length of every field. Each iteration types kSteps letters, each a
// step of its own, at places spread over the fields, then clears the history.
void BM_TypingSteps(benchmark::State& state) {
    const auto length = static_cast<std::size_t>(state.range(0));
    Template t = LongFields(length);
    double recording = 0;
    double copying = 0;
    double undoing = 0;
    long long grown = 0;
    ByteString copy;
    copy.reserve(length + kSteps);
    std::size_t counted = 0;
    std::size_t kept = 0;
    for (auto _ : state) {
        TemplateHistory history;
        const long long start = g_liveBytes.load();
        for (std::size_t k = 0; k < kSteps; ++k) {
            const ItemAddress at = MakeAddress(0, static_cast<std::uint32_t>(k % kItems));
            const TemplateItem& item = *t.ItemAt(at);
            ByteString typed(item.text);
            typed.insert(typed.begin() + static_cast<std::ptrdiff_t>((k * 37) % typed.size()),
                         static_cast<char>('0' + k % 10));
            recording += bench::Seconds(
                [&] { history.SetItemProperties(t, at, item.name, typed, item.choiceOne, item.newLine, item.tab); });
            // Into a buffer that keeps its capacity, so that the baseline does
            // not depend on how much fresh memory the history takes.
            copying += bench::Seconds([&] {
                copy.assign(t.ItemAt(at)->text);
                benchmark::DoNotOptimize(copy.data());
            });
        }
        grown = g_liveBytes.load() - start;
        counted = history.TotalBytes();
        kept = history.UndoCount();
        state.SetIterationTime(recording);
        // Back to the same fields for the next iteration.
        undoing += bench::Seconds([&] {
            while (history.CanUndo()) history.Undo(t);
        });
    }
    // Keeping one copy of the changed field per step.
    const double fields = static_cast<double>(kSteps * length);
    state.counters["heap_MiB"] = static_cast<double>(grown) / (1 << 20);
    state.counters["heap_per_step"] = static_cast<double>(grown) / kSteps;
    state.counters["counted_MiB"] = static_cast<double>(counted) / (1 << 20);
    // Fewer than kSteps when the history's byte limit dropped the oldest.
    state.counters["steps_kept"] = static_cast<double>(kept);
    // The heap the steps take, against one copy of the changed field per step.
    state.counters["heap_ratio"] = static_cast<double>(grown) / fields;
    // Recording a step, against one copy of the field it changed.
    state.counters["time_ratio"] = copying > 0 ? recording / copying : 0;
    // Undoing a step, against the same copy.
    state.counters["undo_ratio"] = copying > 0 ? undoing / copying : 0;
}

}  // namespace

BENCHMARK(BM_TypingSteps)->Arg(4000)->Arg(60000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
