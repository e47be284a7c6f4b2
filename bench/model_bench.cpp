// Model speed against plain baselines measured in the same iterations: every
// benchmark reports `ratio` = operation time / baseline time, so the figures do
// not depend on the machine.
#include "bench/BenchTemplate.h"
#include "bench/BenchTiming.h"
#include "model/ClipBlock.h"
#include "model/RecoveryCopyWriter.h"
#include "model/SubtreePaste.h"
#include "model/Template.h"
#include "model/TemplateFind.h"
#include "model/TemplateHistory.h"
#include "model/TemplateReplace.h"
#include "model/TemplateWalk.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using bench::BuildTemplate;
using bench::MakeItem;
using bench::Seconds;

// Accumulates both timings over all iterations and publishes the ratio.
class Ratio {
public:
    explicit Ratio(benchmark::State& state) : m_state(state) {}
    void Add(double operation, double baseline) {
        m_operation += operation;
        m_baseline += baseline;
        m_state.SetIterationTime(operation);
    }
    ~Ratio() {
        m_state.counters["ratio"] = m_baseline > 0 ? m_operation / m_baseline : 0;
        m_state.counters["baseline_ms"] = 1000 * m_baseline / static_cast<double>(m_state.iterations());
    }

private:
    benchmark::State& m_state;
    double m_operation = 0;
    double m_baseline = 0;
};

const std::string kFile = "/tmp/talver-bench-" + std::to_string(::getpid()) + ".tlv";
const std::string kPlain = "/tmp/talver-bench-" + std::to_string(::getpid()) + ".bin";

const Template& Million() {
    static const Template t = BuildTemplate(1000000, 16);
    return t;
}

void PlainWrite(const std::vector<std::uint8_t>& bytes, bool sync) {
    std::FILE* f = std::fopen(kPlain.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fflush(f);
    if (sync) ::fsync(::fileno(f));
    std::fclose(f);
}

std::size_t PlainRead(std::size_t size) {
    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[size]);
    std::FILE* f = std::fopen(kPlain.c_str(), "rb");
    const std::size_t n = std::fread(buffer.get(), 1, size, f);
    std::fclose(f);
    benchmark::DoNotOptimize(buffer[n / 2]);
    return n;
}

// The lists and strings of `shape`, allocated and filled without reading
// anything: what any Load has to spend on building the in-memory template.
std::vector<ItemList> AllocateLike(const Template& shape) {
    std::vector<ItemList> lists(shape.ListCount());
    for (std::size_t l = 0; l < lists.size(); ++l) {
        const ItemList& source = shape.Lists()[l];
        lists[l].resize(source.size());
        for (std::size_t i = 0; i < source.size(); ++i) {
            lists[l][i].name = ByteString(source[i].name.size(), 'n');
            lists[l][i].text = ByteString(source[i].text.size(), 't');
        }
    }
    return lists;
}

// Load of a 1,000,000-item file against reading the same bytes with fread.
// `floor_ratio` is the share of merely allocating the loaded template's lists
// and strings, against the same baseline.
void BM_Load(benchmark::State& state) {
    std::vector<std::uint8_t> bytes;
    Million().SaveToBytes(bytes);
    Million().Save(kFile);
    PlainWrite(bytes, false);
    Ratio ratio(state);
    double floor = 0;
    double baselines = 0;
    for (auto _ : state) {
        const double baseline = Seconds([&] { PlainRead(bytes.size()); });
        {
            std::vector<ItemList> lists;
            floor += Seconds([&] { lists = AllocateLike(Million()); });
        }
        Template t;
        const double operation = Seconds([&] { benchmark::DoNotOptimize(t.Load(kFile)); });
        ratio.Add(operation, baseline);
        baselines += baseline;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["items"] = 1000000;
    state.counters["floor_ratio"] = baselines > 0 ? floor / baselines : 0;
}

// Save of the same template against fwrite of as many bytes. Save also syncs the
// file and its directory, which is what makes it safe; `sync` selects whether
// the baseline syncs as well.
void BM_Save(benchmark::State& state) {
    const bool sync = state.range(0) != 0;
    std::vector<std::uint8_t> bytes;
    Million().SaveToBytes(bytes);
    Ratio ratio(state);
    for (auto _ : state) {
        const double baseline = Seconds([&] { PlainWrite(bytes, sync); });
        const double operation = Seconds([&] { benchmark::DoNotOptimize(Million().Save(kFile)); });
        ratio.Add(operation, baseline);
    }
    state.SetLabel(sync ? "baseline fwrite+fsync" : "baseline fwrite");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// The baseline of the deletions: one pass that reads every item's childList.
double LinkPassSeconds(const Template& t) {
    return Seconds([&] {
        std::int64_t sum = 0;
        for (const ItemList& list : t.Lists())
            for (const TemplateItem& item : list) sum += item.childList;
        benchmark::DoNotOptimize(sum);
    });
}

// Deleting the top of a subtree with 60,000 lists from a 1,000,000-item template
// against one pass that sums the childList of every item.
void BM_DeleteSubtree(benchmark::State& state) {
    // 880,000 items in wide lists, plus a subtree of 60,000 two-item lists:
    // 1,000,000 items in all, within the 65,535 lists a template may hold.
    Template base = BuildTemplate(880000, 200);
    auto& lists = base.MutableLists();
    const std::size_t first = lists.size();
    for (std::size_t k = 0; k < 60000; ++k) {
        ItemList& list = lists.emplace_back();
        list.push_back(MakeItem(k));
        list.push_back(MakeItem(k + 1));
        if (k + 1 < 60000) list[0].childList = static_cast<std::int32_t>(first + k + 1);
    }
    // Hang it under a new top-level item at position 0, so that the rest of the
    // template keeps its links and the renumbering has to shift none of them but
    // still looks at all of them.
    TemplateItem top = MakeItem(7);
    top.childList = static_cast<std::int32_t>(first);
    lists[0].insert(lists[0].begin(), top);
    std::size_t items = 0;
    for (const ItemList& list : lists) items += list.size();
    const std::size_t listCount = lists.size();
    if (listCount > MaxListCount) state.SkipWithError("too many lists");
    // Held as the editor holds a template it opened from a file.
    std::vector<std::uint8_t> bytes;
    base.SaveToBytes(bytes);
    base = Template();
    base.LoadFromBytes(bytes);

    Ratio ratio(state);
    for (auto _ : state) {
        state.PauseTiming();
        Template t = base;
        state.ResumeTiming();
        const double baseline = LinkPassSeconds(t);
        const double operation = Seconds([&] { benchmark::DoNotOptimize(t.DeleteItem(0)); });
        ratio.Add(operation, baseline);
    }
    state.counters["items"] = static_cast<double>(items);
    state.counters["lists"] = static_cast<double>(listCount);
}

// Serialising a subtree of about 10 MB into a clipboard block against a memcpy
// of 10 MB into a fresh buffer.
void BM_ClipSerialise(benchmark::State& state) {
    Template t = BuildTemplate(320000, 12);
    // Hang the whole tree under one new top item, whose subtree is then copied.
    TemplateItem top = MakeItem(1);
    auto& lists = t.MutableLists();
    for (ItemList& list : lists)
        for (TemplateItem& item : list)
            if (item.childList != 0) ++item.childList;
    lists.insert(lists.begin(), ItemList{top});
    lists[0][0].childList = 1;
    const std::size_t size = ClipDataSize(t, 0);
    if (size < 9'500'000) state.SkipWithError("subtree too small");
    std::vector<std::uint8_t> source(size, 1);

    Ratio ratio(state);
    for (auto _ : state) {
        const double baseline = Seconds([&] {
            std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[size]);
            std::memcpy(copy.get(), source.data(), size);
            benchmark::DoNotOptimize(copy[size / 2]);
        });
        const double operation = Seconds([&] {
            std::vector<std::uint8_t> out;
            benchmark::DoNotOptimize(WriteClipBlock(t, 0, out));
        });
        ratio.Add(operation, baseline);
    }
    state.counters["data_mb"] = static_cast<double>(size) / 1e6;
}

// ---- Edit history ----

// 1,000,000 items as in BM_DeleteSubtree: a subtree of 60,000 two-item lists
// under a new top-level item at position 0. Its lists lie either after all the
// others, so that nothing moves when they go, or right after list 0, so that
// every other list moves down by 60,000 on the delete and back up on the undo.
Template SubtreeTemplate(bool subtreeFirst) {
    constexpr std::size_t kChain = 60000;
    Template base = BuildTemplate(880000, 200);
    auto& lists = base.MutableLists();
    const std::size_t first = subtreeFirst ? 1 : lists.size();
    if (subtreeFirst)
        for (ItemList& list : lists)
            for (TemplateItem& item : list)
                if (item.childList != 0) item.childList += static_cast<std::int32_t>(kChain);
    std::vector<ItemList> chain(kChain);
    for (std::size_t k = 0; k < kChain; ++k) {
        chain[k].push_back(MakeItem(k));
        chain[k].push_back(MakeItem(k + 1));
        if (k + 1 < kChain) chain[k][0].childList = static_cast<std::int32_t>(first + k + 1);
    }
    lists.insert(lists.begin() + static_cast<std::ptrdiff_t>(first), std::make_move_iterator(chain.begin()),
                 std::make_move_iterator(chain.end()));
    TemplateItem top = MakeItem(7);
    top.childList = static_cast<std::int32_t>(first);
    lists[0].insert(lists[0].begin(), top);
    // Held as the editor holds a template it opened from a file.
    std::vector<std::uint8_t> bytes;
    base.SaveToBytes(bytes);
    Template loaded;
    loaded.LoadFromBytes(bytes);
    return loaded;
}

// Undoing the delete of that subtree through TemplateHistory against the
// delete itself (Template::DeleteItem on a copy of the same template).
// `with_history_ratio` is the delete through the history, which moves the
// subtree into its step, against the same baseline.
void BM_UndoDeleteSubtree(benchmark::State& state) {
    const bool subtreeFirst = state.range(0) != 0;
    const Template base = SubtreeTemplate(subtreeFirst);
    if (base.ListCount() > MaxListCount) state.SkipWithError("too many lists");
    Template edited = base;
    TemplateHistory history;
    double withHistory = 0;
    double baselines = 0;
    {
        Ratio ratio(state);
        for (auto _ : state) {
            Template plain = base;
            const double baseline = Seconds([&] { benchmark::DoNotOptimize(plain.DeleteItem(0)); });
            withHistory += Seconds([&] { benchmark::DoNotOptimize(history.DeleteItem(edited, 0)); });
            const double operation = Seconds([&] { benchmark::DoNotOptimize(history.Undo(edited)); });
            history.Clear();
            ratio.Add(operation, baseline);
            baselines += baseline;
        }
    }
    if (!(edited == base)) state.SkipWithError("the undo did not give the template back");
    state.SetLabel(subtreeFirst ? "subtree lists first, 4,400 lists renumbered" : "subtree lists last");
    state.counters["with_history_ratio"] = baselines > 0 ? withHistory / baselines : 0;
    state.counters["lists"] = static_cast<double>(base.ListCount());
}

// Moving that subtree (60,000 lists, 120,001 items) by indent (arg 0: it
// becomes the last child of its previous sibling) and by a drop beside an item
// deep in another list (arg 1), through TemplateHistory::MoveSubtree, against
// deleting the same subtree from a copy (Template::DeleteItem). The undo of
// the move is `undo_ratio`, against the move itself.
void BM_MoveSubtree(benchmark::State& state) {
    const bool drop = state.range(0) != 0;
    Template base = SubtreeTemplate(false);
    // The subtree's top item second in list 0, after an item with children.
    base.SwapWithNextSibling(0);
    const ItemAddress moved = MakeAddress(0, 1);
    const ItemAddress target = drop ? MakeAddress(2000, 7) : MakeAddress(0, 0);
    const PastePlace place = drop ? PastePlace::Beside : PastePlace::AsChild;
    if (base.ListCount() > MaxListCount || base.ItemAt(target) == nullptr) state.SkipWithError("no such template");
    Template edited = base;
    TemplateHistory history;
    double undos = 0;
    double moves = 0;
    {
        Ratio ratio(state);
        for (auto _ : state) {
            Template plain = base;
            const double baseline = Seconds([&] { benchmark::DoNotOptimize(plain.DeleteItem(moved)); });
            ItemAddress landed = 0;
            const double operation =
                Seconds([&] { benchmark::DoNotOptimize(history.MoveSubtree(edited, moved, target, place, landed)); });
            if (history.UndoCount() != 1) state.SkipWithError("the move was refused");
            undos += Seconds([&] { benchmark::DoNotOptimize(history.Undo(edited)); });
            history.Clear();
            ratio.Add(operation, baseline);
            moves += operation;
        }
    }
    if (!(edited == base)) state.SkipWithError("the undo did not give the template back");
    state.SetLabel(drop ? "drop beside an item of list 2000" : "indent under the previous sibling");
    state.counters["undo_ratio"] = moves > 0 ? undos / moves : 0;
}

// ---- end of edit history ----

// ---- Deletion and repair without the index of list parents ----

// The delete of BM_UndoDeleteSubtree's subtree from a template whose lists were
// handed out (as tools and the clipboard paste get them), so that no index of
// list parents is trusted and the removal shifts the links in one pass over
// every item. Arg 0: the subtree's lists last, nothing shifts; arg 1: first,
// the 4,400 other lists move down and their links with them. Against the pass
// of BM_DeleteSubtree that sums every item's childList.
void BM_DeleteSubtreeByPass(benchmark::State& state) {
    const bool subtreeFirst = state.range(0) != 0;
    Template base = SubtreeTemplate(subtreeFirst);
    (void)base.MutableLists();
    if (base.ListCount() > MaxListCount) state.SkipWithError("too many lists");
    Ratio ratio(state);
    for (auto _ : state) {
        Template t = base;
        const double baseline = LinkPassSeconds(t);
        const double operation = Seconds([&] { benchmark::DoNotOptimize(t.DeleteItem(0)); });
        ratio.Add(operation, baseline);
    }
    state.SetLabel(subtreeFirst ? "subtree lists first, 4,400 lists renumbered" : "subtree lists last");
    state.counters["lists"] = static_cast<double>(base.ListCount());
}

// Loading the 1,000,000-item template from bytes whose links need the repair,
// against loading the same template from its sound bytes. Every 50th link is
// cleared, so that the lists below it are reached from nowhere and are
// dropped. Arg 1 also swaps list 1 with the last list (and their parents'
// links), so that links lead downwards and the kept lists are renumbered into
// the order of the walk.
void BM_LoadRepair(benchmark::State& state) {
    const bool reorder = state.range(0) != 0;
    std::vector<std::uint8_t> sound;
    Million().SaveToBytes(sound);
    Template damaged = Million();
    auto& lists = damaged.MutableLists();
    std::size_t links = 0;
    for (ItemList& list : lists)
        for (TemplateItem& item : list)
            if (item.childList != 0 && ++links % 50 == 0) item.childList = 0;
    if (reorder) {
        const std::int32_t last = static_cast<std::int32_t>(lists.size() - 1);
        for (ItemList& list : lists)
            for (TemplateItem& item : list) {
                if (item.childList == 1)
                    item.childList = last;
                else if (item.childList == last)
                    item.childList = 1;
            }
        std::swap(lists[1], lists.back());
    }
    std::vector<std::uint8_t> bytes;
    damaged.SaveToBytes(bytes);
    std::size_t keptLists = 0;
    Ratio ratio(state);
    for (auto _ : state) {
        Template fromSound;
        const double baseline = Seconds([&] { benchmark::DoNotOptimize(fromSound.LoadFromBytes(sound)); });
        Template repaired;
        LoadReport report;
        const double operation = Seconds([&] { benchmark::DoNotOptimize(repaired.LoadFromBytes(bytes, &report)); });
        ratio.Add(operation, baseline);
        keptLists = repaired.ListCount();
        if (!report.Repaired()) state.SkipWithError("the damaged bytes were not repaired");
    }
    state.SetLabel(reorder ? "unreached lists dropped, lists renumbered" : "unreached lists dropped");
    state.counters["kept_lists"] = static_cast<double>(keptLists);
}

// ---- end of deletion and repair without the index ----

// ---- Find ----

// Find in the 1,000,000-item template against one pass over every item's name
// (a memchr for a byte that no name holds, so each name is read whole).
// Arg 0: the worst case, a needle found nowhere, searched in labels and texts:
// its first letter is common, so many places start a comparison that fails on
// the second byte. Arg 1: the same in labels only, what the baseline reads.
// Arg 2: the label of the tenth item in tree order, where the search stops.
void BM_Find(benchmark::State& state) {
    const bool nearMatch = state.range(0) == 2;
    const FindFields fields{true, state.range(0) != 1};
    const Template& t = Million();
    ByteString nearLabel;
    std::size_t visited = 0;
    VisitList(t, 0, [&](ItemAddress, const TemplateItem& item, std::size_t) {
        const std::string_view label = item.kind == ItemKind::Section ? item.name : item.text;
        if (++visited >= 10 && nearLabel.empty() && label.size() >= 8) nearLabel = label;
    });
    const TextNeedle needle(nearMatch ? nearLabel : ByteString("\xE0qq"));  // "аqq"
    Ratio ratio(state);
    for (auto _ : state) {
        const double baseline = Seconds([&] {
            std::size_t hits = 0;
            for (const ItemList& list : t.Lists())
                for (const TemplateItem& item : list)
                    hits += std::memchr(item.name.data(), 'q', item.name.size()) != nullptr;
            benchmark::DoNotOptimize(hits);
        });
        const double operation = Seconds(
            [&] { benchmark::DoNotOptimize(FindItem(t, std::nullopt, needle, fields, FindDirection::Forward)); });
        ratio.Add(operation, baseline);
    }
    if (nearMatch != FindItem(t, std::nullopt, needle, fields, FindDirection::Forward).has_value())
        state.SkipWithError("the needle was meant to be found only in the near case");
    state.SetLabel(nearMatch     ? "match near the start"
                   : fields.text ? "no match, labels and texts"
                                 : "no match, labels");
}

// ---- end of find ----

// ---- recovery copy ----

// What the window's thread spends on one recovery copy (the template's bytes
// taken and handed to the writer's thread) against a Save of the same template.
// The writer finishes its write outside the timings, before the next Save.
// Arg 1 selects the way: 0 a child process (fork), 1 the bytes taken here.
void BM_RecoveryHandOver(benchmark::State& state) {
    const std::size_t items = static_cast<std::size_t>(state.range(0));
    const bool byBytes = state.range(1) != 0;
    const Template t = items == 1000000 ? Million() : BuildTemplate(items, 16);
    const std::string copyPath = kFile + ".talver-recovery";
    RecoveryCopyWriter writer(
        copyPath, byBytes ? RecoveryCopyWriter::Snapshot::ByBytes : RecoveryCopyWriter::Snapshot::ByChildProcess);
    bool started = true;
    Ratio ratio(state);
    for (auto _ : state) {
        const double baseline = Seconds([&] { benchmark::DoNotOptimize(t.Save(kFile)); });
        const double operation = Seconds([&] {
            RecoveryCopy fields;
            fields.instance = "benchmark";
            fields.fileName = "report.tlv";
            fields.filePath = kFile;
            started = writer.Write(t, std::move(fields)) == RecoveryCopyWriter::Started::Yes && started;
        });
        writer.Finish();
        ratio.Add(operation, baseline);
    }
    if (!started || writer.LastOutcome().error.Failed()) state.SkipWithError("the recovery copy was not written");
    std::remove(copyPath.c_str());
    state.SetLabel(byBytes ? "bytes taken here; baseline Template::Save" : "child process; baseline Template::Save");
    state.counters["items"] = static_cast<double>(items);
}

// ---- end of recovery copy ----
// ---- Replace ----

// "Заменить все" over the million items, 1,000 of whose texts (every thousandth
// in storage order) end in " qqz", which the data holds nowhere else. /0 times
// the replacement against one find pass with no match in labels and texts (the
// "аqq" of BM_Find) in the same iteration; /1 the undo of the replacement
// against the replacement itself. Each iteration starts from a fresh copy.
void BM_ReplaceAll(benchmark::State& state) {
    const bool undo = state.range(0) != 0;
    Template base = Million();
    std::size_t n = 0;
    for (ItemList& list : base.MutableLists())
        for (TemplateItem& item : list)
            if (n++ % 1000 == 0) item.text = ByteString(item.text) + " qqz";  // after a space: "аqq" stays absent
    const ByteString needle = "qqz";
    const ByteString replacement = "zzq";
    const ReplaceSpec spec{needle, replacement, false, {true, true}};
    const TextNeedle absent(ByteString("\xE0qq"));  // "аqq"
    std::size_t replaced = 0;
    bool undone = true;
    {
        Ratio ratio(state);
        for (auto _ : state) {
            Template t = base;
            TemplateHistory history;
            const double find = Seconds([&] {
                benchmark::DoNotOptimize(FindItem(t, std::nullopt, absent, {true, true}, FindDirection::Forward));
            });
            ReplaceReport report;
            const double replace = Seconds([&] { report = ReplaceEverywhere(t, history, spec); });
            replaced = report.replaced;
            if (!undo) {
                ratio.Add(replace, find);
                continue;
            }
            const double back = Seconds([&] { benchmark::DoNotOptimize(history.Undo(t)); });
            undone = undone && t == base;
            ratio.Add(back, replace);
        }
    }
    if (replaced != 1000) state.SkipWithError("the replacement was meant to meet 1,000 matches");
    if (!undone) state.SkipWithError("the undo did not give the template back");
    state.SetLabel(undo ? "undo against the replacement" : "replace all against one find pass");
}

// ---- end of replace ----

}  // namespace

BENCHMARK(BM_Load)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Save)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_DeleteSubtree)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ClipSerialise)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Find)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_ReplaceAll)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_UndoDeleteSubtree)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_MoveSubtree)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_DeleteSubtreeByPass)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_LoadRepair)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_RecoveryHandOver)
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(kFile.c_str());
    std::remove(kPlain.c_str());
    return 0;
}
