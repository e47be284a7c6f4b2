/*
 * Builds templates for the model tests and turns them back into plain values that can be compared.
 * Templates come about in two ways: by writing the lists directly through MutableLists, which
 * accepts sound and damaged links alike, or by random calls of InsertItem, which grow a tree from
 * one first section. The readers walk Lists() in order, so row and column of their results are
 * list and position.
 */
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace modeltest {

// Links are copied unchecked, so a negative value or one past the last list reaches the template
// as given. {{1, 4}, {0}} makes L0I0 name list 1 and L0I1 name a list that does not exist.
Template FromLinks(const std::vector<std::vector<std::int32_t>>& links) {
    Template t;
    auto& lists = t.MutableLists();
    for (std::size_t l = 0; l < links.size(); ++l) {
        ItemList& list = lists.emplace_back();
        for (std::size_t i = 0; i < links[l].size(); ++i) {
            TemplateItem item;
            item.childList = links[l][i];
            item.name = "L" + std::to_string(l) + "I" + std::to_string(i);
            list.push_back(item);
        }
    }
    return t;
}

std::vector<std::vector<std::int32_t>> Links(const Template& tmpl) {
    std::vector<std::vector<std::int32_t>> out;
    for (const ItemList& list : tmpl.Lists()) {
        auto& row = out.emplace_back();
        for (const TemplateItem& item : list) row.push_back(item.childList);
    }
    return out;
}

std::vector<std::vector<std::string>> Names(const Template& tmpl) {
    std::vector<std::vector<std::string>> out;
    for (const ItemList& list : tmpl.Lists()) {
        auto& row = out.emplace_back();
        for (const TemplateItem& item : list) row.emplace_back(item.name);
    }
    return out;
}

bool IsWellFormed(const Template& tmpl) {
    const auto& lists = tmpl.Lists();
    std::vector<int> owners(lists.size(), 0);
    for (std::size_t l = 0; l < lists.size(); ++l) {
        for (const TemplateItem& item : lists[l]) {
            if (item.childList == 0) continue;
            if (item.childList < 0 || static_cast<std::size_t>(item.childList) >= lists.size()) return false;
            // Links that only lead upwards cannot form a cycle; with one owner per list, each list
            // is then reachable from list 0.
            if (static_cast<std::size_t>(item.childList) <= l) return false;
            ++owners[static_cast<std::size_t>(item.childList)];
        }
    }
    // List 0 is the root and has no owner. A template without lists passes.
    for (std::size_t l = 1; l < lists.size(); ++l)
        if (owners[l] != 1) return false;
    return true;
}

namespace {

ByteString RandomBytes(std::mt19937& rng) {
    std::uniform_int_distribution<int> length(0, 12);
    std::uniform_int_distribution<int> byte(0, 255);
    ByteString s(static_cast<std::size_t>(length(rng)), '\0');
    for (char& c : s) c = static_cast<char>(byte(rng));
    return s;
}

}  // namespace

Template RandomTemplate(std::mt19937& rng, std::size_t operations) {
    Template t;
    t.author = RandomBytes(rng);
    t.organization = RandomBytes(rng);
    t.date = RandomBytes(rng);
    t.AddInitialSection();
    std::vector<ItemAddress> addresses{0};
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::size_t op = 0; op < operations; ++op) {
        // Collecting every address each time is quadratic, so pick an existing
        // list and position directly.
        std::uniform_int_distribution<std::size_t> pickList(0, t.ListCount() - 1);
        const std::size_t list = pickList(rng);
        // Without this, ItemCount(list) - 1 would wrap around for an empty list.
        if (t.ItemCount(list) == 0) continue;
        std::uniform_int_distribution<std::size_t> pickPos(0, t.ItemCount(list) - 1);
        const ItemAddress at = MakeAddress(static_cast<std::uint32_t>(list), static_cast<std::uint32_t>(pickPos(rng)));
        ItemAddress created = 0;
        bool shifted = false;
        const bool asChild = (rng() % 3) != 0;
        const std::uint8_t kind = static_cast<std::uint8_t>(rng() % 2);
        // A refused insertion still uses up its turn, so `operations` is an upper limit on the
        // items added.
        if (!t.InsertItem(at, asChild, kind, created, shifted)) continue;
        t.SetItemProperties(created, RandomBytes(rng), RandomBytes(rng), static_cast<std::uint8_t>(byte(rng) % 3),
                            static_cast<std::uint8_t>(byte(rng) % 3), static_cast<std::uint8_t>(byte(rng)));
        // About one item in five gets a kind from the whole byte range instead of just 0 or 1.
        if (rng() % 5 == 0) t.SetItemKind(created, static_cast<std::uint8_t>(byte(rng)));
    }
    return t;
}

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> out;
    // The cast keeps the low eight bits: 255 and -1 both give 0xFF.
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

std::vector<std::uint8_t> SaveBytes(const Template& tmpl) {
    std::vector<std::uint8_t> out;
    // An ASSERT macro returns without a value, so it cannot be used in this function; after a
    // failure the caller still gets `out`.
    EXPECT_TRUE(tmpl.SaveToBytes(out));
    return out;
}

Template Chain(std::size_t lists) {
    Template t;
    auto& all = t.MutableLists();
    all.resize(lists);
    for (std::size_t l = 0; l < lists; ++l) {
        TemplateItem item;
        item.name = kNewSectionName;
        // The last list ends the chain with 0: three lists get the links 1, 2, 0.
        item.childList = l + 1 < lists ? static_cast<std::int32_t>(l + 1) : 0;
        all[l].push_back(item);
    }
    return t;
}

}  // namespace modeltest
