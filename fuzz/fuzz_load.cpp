// Any byte string as a template file: loading must end in a well-formed template
// that saves, reloads identically and survives editing and copying.
#include "FuzzChecks.h"
#include "model/ClipBlock.h"
#include "model/Template.h"
#include "model/TemplateWalk.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace {

// Addresses picked from the input itself, so that a replay repeats the run.
ItemAddress PickAddress(const Template& t, std::uint32_t seed) {
    if (t.ListCount() == 0) return 0;
    const std::size_t list = seed % t.ListCount();
    const std::size_t count = t.ItemCount(list);
    const std::size_t position = count == 0 ? seed % 3 : (seed >> 16) % (count + 1);  // sometimes one past the end
    return MakeAddress(static_cast<std::uint32_t>(list), static_cast<std::uint32_t>(position));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    Template t;
    LoadReport report;
    const bool loaded = t.LoadFromBytes(input, &report);
    FUZZ_CHECK(loaded == report.ok);
    FUZZ_CHECK(fuzzcheck::IsWellFormed(t));

    const TemplateStats stats = ComputeStats(t);
    std::size_t reached = 0;
    VisitList(t, 0, [&](ItemAddress address, const TemplateItem& item, std::size_t) {
        FUZZ_CHECK(t.ItemAt(address) == &item);
        ++reached;
    });
    // The repair removes every list that list 0 does not reach.
    FUZZ_CHECK(reached == stats.items);

    std::vector<std::uint8_t> saved;
    if (t.SaveToBytes(saved)) {
        Template again;
        LoadReport second;
        FUZZ_CHECK(again.LoadFromBytes(saved, &second));
        FUZZ_CHECK(second.repairs.empty());
        FUZZ_CHECK(again == t);
        std::vector<std::uint8_t> resaved;
        FUZZ_CHECK(again.SaveToBytes(resaved) && resaved == saved);
    }

    if (t.ListCount() > 0 && t.ItemCount(0) > 0) {
        std::vector<std::uint8_t> block;
        if (WriteClipBlock(t, 0, block)) {
            const auto parsed = ParseClipBlock(block);
            FUZZ_CHECK(parsed.has_value());
            std::size_t subtree = 0;
            VisitSubtree(t, 0, [&](ItemAddress, const TemplateItem&, std::size_t) { ++subtree; });
            FUZZ_CHECK(parsed->nodes.size() == subtree);
        }
    }

    std::uint32_t seed = static_cast<std::uint32_t>(size) * 2654435761u;
    for (std::size_t i = 0; i < size && i < 8; ++i) seed = seed * 31 + data[i];
    for (int step = 0; step < 4; ++step) {
        seed = seed * 1103515245u + 12345u;
        ItemAddress created = 0;
        bool shifted = false;
        const ItemAddress at = PickAddress(t, seed);
        const bool asChild = (seed & 1) != 0;
        const TemplateItem* target = t.ItemAt(at);
        bool possible = target != nullptr;
        if (possible) {
            const std::size_t child = target->ChildListIndex();
            possible = !asChild                ? t.ItemCount(AddressList(at)) < MaxItemsPerList
                       : child == 0            ? t.ListCount() < MaxListCount
                                               : t.ItemCount(child) < MaxItemsPerList;
        }
        FUZZ_CHECK(t.InsertItem(at, asChild, static_cast<std::uint8_t>(seed >> 8), created, shifted) == possible);
        if (possible) FUZZ_CHECK(t.ItemAt(created) != nullptr);

        seed = seed * 1103515245u + 12345u;
        const ItemAddress gone = PickAddress(t, seed);
        const bool exists = t.ItemAt(gone) != nullptr;
        FUZZ_CHECK(t.DeleteItem(gone) == exists);
        FUZZ_CHECK(fuzzcheck::IsWellFormed(t));
    }
    if (t.ListCount() > 1) {
        FUZZ_CHECK(t.DeleteList(static_cast<std::uint16_t>(1 + seed % (t.ListCount() - 1))));
    }
    return 0;
}
