// One change that opening a damaged template made to its child-list links, as a
// value; the editor and talver-tool word it each in their own language.
#pragma once

#include <cstddef>
#include <cstdint>

struct LinkRepair {
    enum class Kind : std::uint8_t {
        HighBitsNormalised,  // `value` had bits above the low 16 set; now `child`
        TopLevelLink,        // the link named list 0, the top-level list: dropped
        MissingList,         // list `child` does not exist: dropped
        Cycle,               // list `child` leads back to the item's ancestors: dropped
        SharedList,          // list `child` already belongs to (ownerList, ownerPosition): dropped
        UnreachedList,       // list `list` is reached from nowhere: removed with its `itemCount` items
        Renumbered,          // lists put into tree order; (list, position) is the first link,
                             // in list order, naming a list at or before its own
    };

    Kind kind = Kind::MissingList;
    std::size_t list = 0;       // the item's list (the removed list for UnreachedList)
    std::size_t position = 0;   // the item's position
    std::int32_t value = 0;     // HighBitsNormalised: the stored link
    std::size_t child = 0;      // the list the link names (after normalising)
    std::size_t ownerList = 0;  // SharedList: the item that keeps the list
    std::size_t ownerPosition = 0;
    std::size_t itemCount = 0;  // UnreachedList

    bool operator==(const LinkRepair&) const = default;
};
