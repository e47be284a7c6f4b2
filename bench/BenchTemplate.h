// The large templates that the benchmarks measure on: names of 8 to 16 bytes
// for two thirds of the items (the sections), texts of 0 to 11 bytes and, for a
// quarter of the items, 24 to 40 bytes, as real section texts are.
#pragma once

#include "model/Template.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench {

inline ByteString Text(std::size_t n, std::size_t seed) {
    ByteString s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(0xC0 + (seed + i * 7) % 64);
    return s;
}

inline TemplateItem MakeItem(std::size_t i) {
    TemplateItem item;
    item.kind = static_cast<std::uint8_t>(i % 3 != 0);
    item.name = item.kind ? Text(8 + i % 9, i) : ByteString();
    item.text = Text(i % 4 == 0 ? 24 + i % 17 : i % 12, i);  // a quarter too long for in-place strings
    return item;
}

// Lists of `fanout` items; every item of list l (round robin) gets the next child
// list until `items` items exist. Breadth-first numbering keeps children above
// their parent's list.
inline Template BuildTemplate(std::size_t items, std::size_t fanout) {
    Template t;
    t.author = "benchmark";
    auto& lists = t.MutableLists();
    lists.emplace_back();
    std::size_t made = 0;
    std::size_t parentList = 0;
    std::size_t parentPos = 0;
    while (made < items) {
        ItemList& list = lists.back();
        list.push_back(MakeItem(made++));
        if (list.size() < fanout || made == items) continue;
        lists[parentList][parentPos].childList = static_cast<std::int32_t>(lists.size());
        lists.emplace_back();
        if (++parentPos == lists[parentList].size()) {
            ++parentList;
            parentPos = 0;
        }
    }
    return t;
}

// `t` as the editor holds a template that it opened from a file: started
// afresh from its bytes.
inline Template Reopened(const Template& t) {
    std::vector<std::uint8_t> bytes;
    t.SaveToBytes(bytes);
    Template opened;
    opened.LoadFromBytes(bytes);
    return opened;
}

}  // namespace bench
