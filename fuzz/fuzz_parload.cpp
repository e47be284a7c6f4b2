// Any byte string as a template file, read once on the calling thread and once
// on worker threads with every list a task of its own: both reads give the same
// result, the same report and the same template, byte for byte, and so do its
// cuts (every one of a short input, 64 spread over a longer one).
#include "FuzzChecks.h"
#include "model/ListWorkers.h"
#include "model/Template.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace {

struct Outcome {
    bool loaded = false;
    LoadReport report;
    std::vector<std::uint8_t> saved;
};

Outcome LoadWith(std::span<const std::uint8_t> input, bool parallel) {
    ParallelLoadSettings& settings = ParallelLoadTuning();
    settings.minBytes = parallel ? 0 : SIZE_MAX;
    settings.chunkBytes = 1;
    settings.workers = 2;
    Outcome o;
    Template t;
    o.loaded = t.LoadFromBytes(input, &o.report);
    FUZZ_CHECK(t.SaveToBytes(o.saved));
    return o;
}

void CompareBothReads(std::span<const std::uint8_t> input) {
    const Outcome sequential = LoadWith(input, false);
    const Outcome parallel = LoadWith(input, true);
    FUZZ_CHECK(parallel.loaded == sequential.loaded);
    FUZZ_CHECK(parallel.report.ok == sequential.report.ok);
    FUZZ_CHECK(parallel.report.error.code == sequential.report.error.code);
    FUZZ_CHECK(parallel.report.error.part == sequential.report.error.part);
    FUZZ_CHECK(parallel.report.error.list == sequential.report.error.list);
    FUZZ_CHECK(parallel.report.error.position == sequential.report.error.position);
    FUZZ_CHECK(parallel.report.error.offset == sequential.report.error.offset);
    FUZZ_CHECK(parallel.report.repairs == sequential.report.repairs);
    FUZZ_CHECK(parallel.saved == sequential.saved);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    const std::size_t step = size / 64 + 1;
    for (std::size_t cut = 0; cut < size; cut += step) CompareBothReads(input.first(cut));
    CompareBothReads(input);
    return 0;
}
