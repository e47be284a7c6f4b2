// Any byte string as a template file: loading must end in a well-formed template
// that saves, reloads identically and survives editing and copying. Then the
// links are damaged through every write path the template leaves open, and the
// deletions that follow must stay inside the lists whatever the links say.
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

std::uint32_t Next(std::uint32_t& seed) {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
}

// A childList value of each kind a damaged link may have: any existing list
// (the item's own, a lower one, one that has a parent already), a missing list,
// bits above the low 16, a negative value.
std::int32_t DamagingLink(std::size_t listCount, std::uint32_t pick) {
    const auto lists = static_cast<std::uint32_t>(listCount);
    const std::uint32_t small = pick >> 3;
    switch (pick % 5) {
    case 0: return lists > 1 ? static_cast<std::int32_t>(1 + small % (lists - 1)) : 0;
    case 1: return static_cast<std::int32_t>(lists + small % 4);
    case 2: return 0xFFFF;
    case 3: return static_cast<std::int32_t>(0x10000u | (small % 4));
    default: return -1 - static_cast<std::int32_t>(small % 3);
    }
}

// The first item whose link names `list`, as the delete command knows its parent.
bool FindParent(const Template& t, std::size_t list, ItemAddress& address) {
    for (std::size_t l = 0; l < t.ListCount(); ++l)
        for (std::size_t i = 0; i < t.ItemCount(l); ++i)
            if (t.Lists()[l][i].ChildListIndex() == list) {
                address = MakeAddress(static_cast<std::uint32_t>(l), static_cast<std::uint32_t>(i));
                return true;
            }
    return false;
}

// One deletion at a picked place in both templates, a DeleteList followed by
// the delete command's clearing of the parent's link (sometimes left out when
// `mayDangle`): the same answers and the same lists, whether a template
// renumbers through its index or by a pass over every item.
void DeleteInBoth(Template& t, Template& plain, std::uint32_t& seed, bool mayDangle) {
    if (Next(seed) % 3 == 0) {
        const auto list = static_cast<std::uint16_t>(Next(seed) % (t.ListCount() + 1));
        const bool valid = list < t.ListCount();
        ItemAddress parent = 0;
        const bool hasParent = list != 0 && FindParent(plain, list, parent);
        FUZZ_CHECK(t.DeleteList(list) == valid);
        FUZZ_CHECK(plain.DeleteList(list) == valid);
        if (hasParent && (!mayDangle || Next(seed) % 4 != 0)) {
            const bool exists = plain.ItemAt(parent) != nullptr;
            FUZZ_CHECK(t.ClearChildLink(parent) == exists);
            FUZZ_CHECK(plain.ClearChildLink(parent) == exists);
        }
    } else {
        const ItemAddress gone = PickAddress(t, Next(seed));
        const bool exists = t.ItemAt(gone) != nullptr;
        FUZZ_CHECK(t.DeleteItem(gone) == exists);
        FUZZ_CHECK(plain.DeleteItem(gone) == exists);
    }
    FUZZ_CHECK(t == plain);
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

    // A copy that handed out its lists never trusts an index: every edit below
    // must leave both templates alike.
    Template plain = t;
    plain.MutableLists();

    std::uint32_t seed = static_cast<std::uint32_t>(size) * 2654435761u;
    for (std::size_t i = 0; i < size && i < 8; ++i) seed = seed * 31 + data[i];
    for (int step = 0; step < 4; ++step) {
        ItemAddress created = 0;
        bool shifted = false;
        const ItemAddress at = PickAddress(t, Next(seed));
        const bool asChild = (seed & 1) != 0;
        const TemplateItem* target = t.ItemAt(at);
        bool possible = target != nullptr;
        if (possible) {
            const std::size_t child = target->ChildListIndex();
            possible = !asChild     ? t.ItemCount(AddressList(at)) < MaxItemsPerList
                       : child == 0 ? t.ListCount() < MaxListCount
                                    : t.ItemCount(child) < MaxItemsPerList;
        }
        const auto kind = static_cast<std::uint8_t>(seed >> 8);
        FUZZ_CHECK(t.InsertItem(at, asChild, kind, created, shifted) == possible);
        ItemAddress plainCreated = 0;
        FUZZ_CHECK(plain.InsertItem(at, asChild, kind, plainCreated, shifted) == possible);
        if (possible) FUZZ_CHECK(t.ItemAt(created) != nullptr && created == plainCreated);

        DeleteInBoth(t, plain, seed, false);
        FUZZ_CHECK(fuzzcheck::IsWellFormed(t));
    }

    // Damage through every write path that is left: a cleared link and a new
    // kind through the named setters, any link value through lists handed out
    // once and written long after, between further deletions.
    std::vector<ItemList>* handedOut = nullptr;
    for (int step = 0; step < 6 && t.ListCount() > 0; ++step) {
        const ItemAddress at = PickAddress(t, Next(seed));
        const bool exists = t.ItemAt(at) != nullptr;
        switch (Next(seed) % 4) {
        case 0:
            FUZZ_CHECK(t.ClearChildLink(at) == exists);
            FUZZ_CHECK(plain.ClearChildLink(at) == exists);
            break;
        case 1: {
            const auto kind = static_cast<std::uint8_t>(Next(seed));
            FUZZ_CHECK(t.SetItemKind(at, kind) == exists);
            FUZZ_CHECK(plain.SetItemKind(at, kind) == exists);
            break;
        }
        case 2:
            if (handedOut == nullptr) handedOut = &t.MutableLists();
            [[fallthrough]];
        default:
            if (handedOut != nullptr && exists) {
                const std::int32_t link = DamagingLink(t.ListCount(), Next(seed));
                (*handedOut)[AddressList(at)][AddressPosition(at)].childList = link;
                plain.MutableLists()[AddressList(at)][AddressPosition(at)].childList = link;
            }
            break;
        }
        FUZZ_CHECK(t == plain);
        DeleteInBoth(t, plain, seed, true);
    }

    // Lists kept across a Load and written after it: the contract of
    // MutableLists forbids it and the lists may then come out wrong, but no
    // deletion may leave them.
    std::vector<ItemList>& kept = t.MutableLists();
    t.LoadFromBytes(input);
    for (int step = 0; step < 4 && t.ListCount() > 0; ++step) {
        const ItemAddress at = PickAddress(t, Next(seed));
        if (t.ItemAt(at) != nullptr)
            kept[AddressList(at)][AddressPosition(at)].childList = DamagingLink(t.ListCount(), Next(seed));
        const ItemAddress gone = PickAddress(t, Next(seed));
        const bool exists = t.ItemAt(gone) != nullptr;
        FUZZ_CHECK(t.DeleteItem(gone) == exists);
        if (Next(seed) % 2 == 0 && t.ListCount() > 1)
            FUZZ_CHECK(t.DeleteList(static_cast<std::uint16_t>(1 + Next(seed) % (t.ListCount() - 1))));
    }
    return 0;
}
