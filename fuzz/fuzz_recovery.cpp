// Any byte string as a recovery copy, as the start-up reads the copies that
// other editors left: decoding either fails or gives a copy that encodes back
// to exactly the input, and whose template bytes load like any file's.
#include "FuzzChecks.h"
#include "model/RecoveryCopy.h"
#include "model/Template.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    RecoveryCopy copy;
    if (!DecodeRecoveryCopy(input, copy)) return 0;
    const std::vector<std::uint8_t> again = EncodeRecoveryCopy(copy);
    FUZZ_CHECK(again.size() == size && std::equal(again.begin(), again.end(), data));
    Template t;
    LoadReport report;
    FUZZ_CHECK(t.LoadFromBytes(copy.templateBytes, &report) == report.ok);
    FUZZ_CHECK(fuzzcheck::IsWellFormed(t));
    return 0;
}
