// The export writers against Save of the same template, timed in the same
// iterations in alternating order: `ratio` = export time / Save time. Save
// writes the compact binary file safely (temporary file, fsync, rename); the
// exports go through the same safe write, so the ratio is what laying out and
// encoding the readable copy costs beyond it.
#include "bench/BenchTiming.h"
#include "export/RichWriters.h"
#include "model/Template.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <unistd.h>
#include <cstdio>
#include <string>

namespace {

using bench::Seconds;

// Cyrillic words in Windows-1251 (0xC0.. is А..я), texts with line breaks.
ByteString Words(std::size_t words, std::size_t seed) {
    ByteString s;
    for (std::size_t w = 0; w < words; ++w) {
        if (w > 0) s += (w % 7 == 0) ? "\r\n" : " ";
        for (std::size_t c = 0; c < 3 + (seed + w) % 6; ++c) s += static_cast<char>(0xE0 + (seed * 3 + w + c) % 32);
    }
    return s;
}

TemplateItem SampleItem(std::size_t n) {
    TemplateItem item;
    item.kind = static_cast<std::uint8_t>(n % 3 != 0);
    if (item.kind == ItemKind::Section) {
        item.name = Words(2, n);
        item.text = Words(n % 4 == 0 ? 12 : 3, n + 5);
    } else {
        item.text = Words(2, n + 9);
        item.newLine = static_cast<std::uint8_t>(n % 2);
        item.tab = static_cast<std::uint8_t>(n % 5 == 0);
    }
    item.choiceOne = static_cast<std::uint8_t>(n % 11 != 0);
    return item;
}

// Items numbered breadth first, 16 to a list: item n lies in list n / 16, and
// list l > 0 holds the children of item l - 1, so the tree is five levels deep
// at a million items. Two thirds sections with a name and a text of a few
// words, one third parameters with insertion options set.
Template ExportTemplate(std::size_t items) {
    constexpr std::size_t kFanout = 16;
    Template t;
    t.author = Words(3, 1);
    t.organization = Words(4, 2);
    t.date = "01.02.2026";
    auto& lists = t.MutableLists();
    lists.resize((items + kFanout - 1) / kFanout);
    for (std::size_t n = 0; n < items; ++n) lists[n / kFanout].push_back(SampleItem(n));
    for (std::size_t l = 1; l < lists.size(); ++l)
        lists[(l - 1) / kFanout][(l - 1) % kFanout].childList = static_cast<std::int32_t>(l);
    return t;
}

const Template& Sample(std::size_t items) {
    static const Template hundredThousand = ExportTemplate(100000);
    static const Template million = ExportTemplate(1000000);
    return items == 100000 ? hundredThousand : million;
}

const std::string kStem = "/tmp/talver-export-bench-" + std::to_string(::getpid());

void BM_Export(benchmark::State& state, ExportFormat format, const char* suffix) {
    const Template& tmpl = Sample(static_cast<std::size_t>(state.range(0)));
    const std::string out = kStem + suffix;
    const std::string saved = kStem + ".tlv";
    double exported = 0;
    double save = 0;
    bool ok = true;
    std::size_t round = 0;
    for (auto _ : state) {
        const auto exportOnce = [&] {
            return Seconds([&] { ok &= ExportReadableCopy(tmpl, {}, format, QStringLiteral("bench"), out, nullptr); });
        };
        const auto saveOnce = [&] { return Seconds([&] { ok &= tmpl.Save(saved); }); };
        // Alternating order, so that neither always finds the caches warm.
        double e = 0;
        double s = 0;
        if (round++ % 2 == 0) {
            e = exportOnce();
            s = saveOnce();
        } else {
            s = saveOnce();
            e = exportOnce();
        }
        exported += e;
        save += s;
        state.SetIterationTime(e);
    }
    if (!ok) state.SkipWithError("a write failed");
    state.counters["ratio"] = save > 0 ? exported / save : 0;
    state.counters["save_ms"] = 1000 * save / static_cast<double>(state.iterations());
    std::remove(out.c_str());
    std::remove(saved.c_str());
}

// A progress that only counts, as the window's does between its redraws.
class CountingProgress : public ExportProgress {
public:
    void Start(std::size_t items) override { total = items; }
    std::size_t total = 0;
    std::size_t reports = 0;

protected:
    bool Advanced(std::size_t) override {
        ++reports;
        return true;
    }
};

// The same export with and without a progress to tell, alternating;
// `ratio` = time with progress / time without.
void BM_ExportWithProgress(benchmark::State& state, ExportFormat format, const char* suffix) {
    const Template& tmpl = Sample(static_cast<std::size_t>(state.range(0)));
    const std::string out = kStem + suffix;
    double with = 0;
    double without = 0;
    bool ok = true;
    std::size_t round = 0;
    for (auto _ : state) {
        CountingProgress progress;
        const auto once = [&](ExportProgress* told) {
            return Seconds([&] {
                ok &= ExportReadableCopy(tmpl, {}, format, QStringLiteral("bench"), out, nullptr, nullptr, told);
            });
        };
        double w = 0;
        double o = 0;
        if (round++ % 2 == 0) {
            w = once(&progress);
            o = once(nullptr);
        } else {
            o = once(nullptr);
            w = once(&progress);
        }
        with += w;
        without += o;
        state.SetIterationTime(w);
        ok &= progress.reports > 0;
    }
    if (!ok) state.SkipWithError("a write failed");
    state.counters["ratio"] = without > 0 ? with / without : 0;
    state.counters["without_ms"] = 1000 * without / static_cast<double>(state.iterations());
    std::remove(out.c_str());
}

void BM_ExportHtml(benchmark::State& state) {
    BM_Export(state, ExportFormat::Html, ".html");
}
void BM_ExportText(benchmark::State& state) {
    BM_Export(state, ExportFormat::Text, ".txt");
}
void BM_ExportOdt(benchmark::State& state) {
    BM_Export(state, ExportFormat::Odt, ".odt");
}
void BM_ExportPdf(benchmark::State& state) {
    BM_Export(state, ExportFormat::Pdf, ".pdf");
}

void BM_ProgressHtml(benchmark::State& state) {
    BM_ExportWithProgress(state, ExportFormat::Html, ".html");
}
void BM_ProgressText(benchmark::State& state) {
    BM_ExportWithProgress(state, ExportFormat::Text, ".txt");
}
void BM_ProgressOdt(benchmark::State& state) {
    BM_ExportWithProgress(state, ExportFormat::Odt, ".odt");
}
void BM_ProgressPdf(benchmark::State& state) {
    BM_ExportWithProgress(state, ExportFormat::Pdf, ".pdf");
}

BENCHMARK(BM_ExportHtml)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_ExportText)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_ExportOdt)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ExportPdf)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ProgressHtml)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_ProgressText)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_ProgressOdt)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_ProgressPdf)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace

int main(int argc, char** argv) {
    // Text layout needs the font database of a GUI application; no window is shown.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
