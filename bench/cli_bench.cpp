// talver-tool's JSON mirror at scale, against a plain nlohmann::json parse of
// the same text measured in the same run. Each measured step runs in a child
// process of its own, so that its peak resident memory (getrusage's maxrss of
// that child) is its own and nothing else's: `ratio` compares times,
// `memory_ratio` peaks.
#include "bench/BenchTiming.h"
#include "cli/ToolCommands.h"
#include "model/Template.h"
#include "model/io/FileRead.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using bench::Seconds;

const std::string kJsonFile = "/tmp/talver-cli-bench-" + std::to_string(::getpid()) + ".json";
const std::string kKeysFile = "/tmp/talver-cli-bench-" + std::to_string(::getpid()) + "-keys.json";
const std::string kTlvFile = "/tmp/talver-cli-bench-" + std::to_string(::getpid()) + ".tlv";
const std::string kOutFile = "/tmp/talver-cli-bench-" + std::to_string(::getpid()) + "-out";

struct ChildRun {
    double seconds = 0;   // as the child timed its work
    double peakMb = 0;    // its maximum resident set
    double reported = 0;  // a second figure the child may send
};

// Runs `work` in a child process; `work` returns its elapsed seconds and may
// set a second figure. A failed child fails the benchmark.
ChildRun InChild(benchmark::State& state, const std::function<double(double& reported)>& work) {
    int fds[2];
    if (::pipe(fds) != 0) state.SkipWithError("pipe");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        double figures[2] = {0, 0};
        figures[0] = work(figures[1]);
        const bool sent = ::write(fds[1], figures, sizeof figures) == static_cast<ssize_t>(sizeof figures);
        ::_exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    double figures[2] = {0, 0};
    const bool got = ::read(fds[0], figures, sizeof figures) == static_cast<ssize_t>(sizeof figures);
    ::close(fds[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("child failed");
    return {figures[0], static_cast<double>(usage.ru_maxrss) / 1024.0, figures[1]};
}

// Windows-1251 letters from А on, a different run for every seed.
ByteString Letters(std::size_t n, std::size_t seed) {
    ByteString s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(0xC0 + (seed * 13 + i * 7) % 64);
    return s;
}

// 1,000,000 items in lists of 16, filled breadth first (62,500 lists): two
// thirds sections with names of 8 to 16 letters, texts of 0 to 11 letters and,
// for a quarter of the items, 24 to 40 (too long for in-place strings).
Template MillionItems() {
    constexpr std::size_t kItems = 1000000;
    constexpr std::size_t kFanout = 16;
    Template t;
    t.author = Letters(12, 1);
    std::vector<ItemList>& lists = t.MutableLists();
    lists.resize(kItems / kFanout);
    std::size_t nextChild = 1;
    for (std::size_t l = 0; l < lists.size(); ++l) {
        lists[l].resize(kFanout);
        for (std::size_t p = 0; p < kFanout; ++p) {
            const std::size_t n = l * kFanout + p;
            TemplateItem& item = lists[l][p];
            item.kind = n % 3 != 0 ? ItemKind::Section : ItemKind::Parameter;
            if (item.kind == ItemKind::Section) item.name = Letters(8 + n % 9, n);
            item.text = Letters(n % 4 == 0 ? 24 + n % 17 : n % 12, n + 1);
            if (nextChild < lists.size()) item.childList = static_cast<std::int32_t>(nextChild++);
        }
    }
    return t;
}

// The tool itself, as its main() runs it, with both streams discarded.
bool RunTheTool(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    return talver_cli::RunTool(args, out, err) == talver_cli::kExitOk;
}

// The files every benchmark reads, written by a child so that this process
// stays small and its children's peaks are their own work.
void WriteInputs(benchmark::State& state) {
    static bool written = false;
    if (written) return;
    written = true;
    InChild(state, [](double&) {
        MillionItems().Save(kTlvFile);
        if (!RunTheTool({"export-json", kTlvFile, kJsonFile})) std::abort();
        // One item with 80,000 fields: a misspelt key is refused as soon as it is
        // read, wherever it stands.
        std::string keys = R"({"author":"","organization":"","date":"","lists":[[{)";
        for (int k = 0; k < 80000; ++k) keys += "\"field" + std::to_string(k) + "\":" + std::to_string(k) + ",";
        keys += R"("childList":0,"kind":1,"choiceOne":1,"newLine":0,"tab":0,"name":"","text":""}]]})";
        std::FILE* f = std::fopen(kKeysFile.c_str(), "wb");
        std::fwrite(keys.data(), 1, keys.size(), f);
        std::fclose(f);
        return 0.0;
    });
}

FileContent ReadOrDie(const std::string& path) {
    FileContent content;
    if (!ReadWholeFile(path, content, nullptr)) std::abort();
    return content;
}

std::string_view TextOf(const FileContent& content) {
    return {reinterpret_cast<const char*>(content.data.get()), content.size};
}

// Reading the file and parsing it into a document, as any JSON reader must.
double PlainParse(const std::string& path) {
    return Seconds([&] {
        const FileContent content = ReadOrDie(path);
        const nlohmann::json json = nlohmann::json::parse(TextOf(content));
        benchmark::DoNotOptimize(json.size());
    });
}

// talver-tool import-json: read, build the template, check its links, save it.
double Import(const std::string& path, double& ok) {
    return Seconds([&] { ok = RunTheTool({"import-json", path, kOutFile}) ? 1 : 0; });
}

using Work = std::function<double(double& reported)>;

// Every iteration runs the baseline and then the step, each in a child of its
// own, and publishes both ratios. The step reports 1 for a tool run that
// succeeded, and must end as `success` says.
void CompareInChildren(benchmark::State& state, const Work& baseline, const Work& step, bool success) {
    double stepSeconds = 0, baselineSeconds = 0, stepPeak = 0, baselinePeak = 0;
    for (auto _ : state) {
        const ChildRun base = InChild(state, baseline);
        const ChildRun ours = InChild(state, step);
        if ((ours.reported == 1) != success) state.SkipWithError("the tool did not end as expected");
        state.SetIterationTime(ours.seconds);
        stepSeconds += ours.seconds;
        baselineSeconds += base.seconds;
        stepPeak += ours.peakMb;
        baselinePeak += base.peakMb;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["ratio"] = baselineSeconds > 0 ? stepSeconds / baselineSeconds : 0;
    state.counters["baseline_ms"] = 1000 * baselineSeconds / n;
    state.counters["memory_ratio"] = baselinePeak > 0 ? stepPeak / baselinePeak : 0;
    state.counters["peak_mb"] = stepPeak / n;
    state.counters["baseline_peak_mb"] = baselinePeak / n;
}

double FileMegabytes(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    const double size = static_cast<double>(std::ftell(f)) / (1 << 20);
    std::fclose(f);
    return size;
}

// talver-tool import-json of 1,000,000 items (the pretty text export-json
// writes) against reading the same text and nlohmann::json::parse of it.
void BM_ImportMillionItems(benchmark::State& state) {
    WriteInputs(state);
    CompareInChildren(
        state, [](double&) { return PlainParse(kJsonFile); }, [](double& ok) { return Import(kJsonFile, ok); }, true);
    state.counters["items"] = 1000000;
    state.counters["json_mb"] = FileMegabytes(kJsonFile);
}

// An item with 80,000 fields that are not the mirror's, against the plain parse.
void BM_ImportManyKeys(benchmark::State& state) {
    WriteInputs(state);
    CompareInChildren(
        state, [](double&) { return PlainParse(kKeysFile); }, [](double& ok) { return Import(kKeysFile, ok); }, false);
}

// talver-tool export-json of the 1,000,000-item file into a file, against
// opening the file alone (the template's own size and time), each in a child.
void BM_ExportMillionItems(benchmark::State& state) {
    WriteInputs(state);
    CompareInChildren(
        state,
        [](double&) {
            return Seconds([] {
                Template t;
                benchmark::DoNotOptimize(t.Load(kTlvFile));
            });
        },
        [](double& ok) { return Seconds([&] {
                             ok = RunTheTool({"export-json", kTlvFile, kOutFile}) ? 1 : 0;
                         }); },
        true);
    state.SetLabel("baseline: Template::Load of the same template");
}

}  // namespace

BENCHMARK(BM_ImportMillionItems)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportManyKeys)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportMillionItems)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const std::string& path : {kJsonFile, kKeysFile, kTlvFile, kOutFile}) std::remove(path.c_str());
    return 0;
}
