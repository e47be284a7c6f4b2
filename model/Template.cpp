#include "model/Template.h"
#include "model/ListCompaction.h"
#include "model/TemplateRepair.h"

#include <utility>

// "Новый раздел" and "Новый параметр", spelled as Windows-1251 bytes so that the
// source file's own encoding cannot change them.
const ByteString kNewSectionName = "\xCD\xEE\xE2\xFB\xE9\x20\xF0\xE0\xE7\xE4\xE5\xEB";
const ByteString kNewParameterText = "\xCD\xEE\xE2\xFB\xE9\x20\xEF\xE0\xF0\xE0\xEC\xE5\xF2\xF0";

Template::~Template() = default;

std::size_t Template::ItemCount(std::size_t list) const {
    return list < m_lists.size() ? m_lists[list].size() : 0;
}

const TemplateItem* Template::ItemAt(ItemAddress address) const {
    const std::size_t list = AddressList(address);
    const std::size_t position = AddressPosition(address);
    if (list >= m_lists.size() || position >= m_lists[list].size()) return nullptr;
    return &m_lists[list][position];
}

TemplateItem* Template::MutableItemAt(ItemAddress address) {
    return const_cast<TemplateItem*>(std::as_const(*this).ItemAt(address));
}

namespace {

TemplateItem FreshItem(std::uint8_t kind) {
    TemplateItem fresh;
    fresh.kind = kind;
    if (kind != 0)
        fresh.name = kNewSectionName;
    else
        fresh.text = kNewParameterText;
    return fresh;
}

// The list that takes a new last child of the item at `parent`, created (and
// named by the item) when it has none; none when that list is full or no list
// may be added.
std::optional<std::size_t> ChildListForInsert(std::vector<ItemList>& lists, LinkIndex& index, ItemAddress parent) {
    const std::size_t list = AddressList(parent);
    const std::size_t position = AddressPosition(parent);
    const std::size_t child = lists[list][position].ChildListIndex();
    if (child != 0) {
        // A link to a missing list only exists in an unrepaired damaged template.
        if (child >= lists.size() || lists[child].size() >= MaxItemsPerList) return std::nullopt;
        return child;
    }
    if (lists.size() >= MaxListCount) return std::nullopt;
    lists.emplace_back();
    // emplace_back may have moved the lists: look the parent up again.
    lists[list][position].childList = static_cast<std::int32_t>(lists.size() - 1);
    if (index.Known() && index.Size() + 1 == lists.size())
        index.Append(parent);
    else
        index.Forget();
    return lists.size() - 1;
}

}  // namespace

bool Template::InsertItem(ItemAddress address, bool asChild, std::uint8_t kind, ItemAddress& newAddress,
                          bool& siblingsShifted) {
    const std::size_t list = AddressList(address);
    const std::size_t position = AddressPosition(address);
    if (list >= m_lists.size() || position >= m_lists[list].size()) return false;

    // An item still naming a list that DeleteList removed may move with its
    // siblings here; the index is rebuilt later rather than trusted.
    m_linkIndex.ForgetDangling();

    if (asChild) {
        const std::optional<std::size_t> child = ChildListForInsert(m_lists, m_linkIndex, address);
        if (!child) return false;
        const std::size_t at = m_lists[*child].size();
        m_lists[*child].push_back(FreshItem(kind));
        newAddress = MakeAddress(static_cast<std::uint32_t>(*child), static_cast<std::uint32_t>(at));
        return true;
    }

    ItemList& siblings = m_lists[list];
    if (siblings.size() >= MaxItemsPerList) return false;
    const std::size_t at = position + 1;
    if (at < siblings.size()) siblingsShifted = true;
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), FreshItem(kind));
    m_linkIndex.ReparentFrom(m_lists, list, at + 1);
    newAddress = MakeAddress(static_cast<std::uint32_t>(list), static_cast<std::uint32_t>(at));
    return true;
}

bool Template::DeleteItem(ItemAddress address) {
    std::size_t list = AddressList(address);
    const std::size_t position = AddressPosition(address);
    if (list >= m_lists.size() || position >= m_lists[list].size()) return false;

    const std::size_t child = m_lists[list][position].ChildListIndex();
    const bool hasSubtree = child != 0 && child < m_lists.size() && child != list;
    const std::vector<bool> removed = hasSubtree ? CollectSubtreeLists(m_lists, child, list) : std::vector<bool>();
    // Sound links lead only upwards, and the subtree's lists lie above `list`;
    // anything else is left to the pass over every item.
    const bool indexed =
        m_linkIndex.Ready(m_lists) && (child == 0 || (hasSubtree && child > list && NoneRemovedBelow(removed, list)));
    if (indexed) {
        if (hasSubtree) m_linkIndex.RemoveLists(m_lists, ListRenumbering(removed));
        ItemList& items = m_lists[list];
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(position));
        m_linkIndex.ReparentFrom(m_lists, list, position);
        return true;
    }
    m_linkIndex.Forget();
    if (hasSubtree) {
        // In a sound template every removed list lies above `list`; a damaged one
        // may link downwards, and then the item's list moves down with the rest.
        const ListRenumbering renumbering(removed);
        RemoveListsShiftingLinks(m_lists, renumbering);
        list -= renumbering.RemovedBelow(list);
    }
    ItemList& items = m_lists[list];
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(position));
    return true;
}

bool Template::DeleteList(std::uint16_t list) {
    if (list >= m_lists.size()) return false;
    const std::vector<bool> removed = CollectSubtreeLists(m_lists, list, m_lists.size());
    if (list != 0 && m_linkIndex.Ready(m_lists) && NoneRemovedBelow(removed, list)) {
        const ItemAddress parent = m_linkIndex.ParentOf(list);
        m_linkIndex.RemoveLists(m_lists, ListRenumbering(removed));
        // The parent keeps naming the removed list until its caller clears it.
        m_linkIndex.ParentLeftDangling(parent);
        return true;
    }
    RemoveListsShiftingLinks(m_lists, ListRenumbering(removed));
    m_linkIndex.Forget();
    return true;
}

bool Template::SetItemProperties(ItemAddress address, std::string_view name, std::string_view text,
                                 std::uint8_t choiceOne, std::uint8_t newLine, std::uint8_t tab) {
    TemplateItem* item = MutableItemAt(address);
    if (item == nullptr) return false;
    item->name.Assign(name);
    item->text.Assign(text);
    item->choiceOne = choiceOne;
    item->newLine = newLine;
    item->tab = tab;
    return true;
}

bool Template::ReplaceInItemString(ItemAddress address, ItemString which, std::size_t offset, std::size_t count,
                                   std::string_view bytes) {
    TemplateItem* item = MutableItemAt(address);
    if (item == nullptr) return false;
    CompactString& field = which == ItemString::Name ? item->name : item->text;
    if (offset > field.size() || count > field.size() - offset) return false;
    field.Replace(offset, count, bytes);
    return true;
}

bool Template::SetItemKind(ItemAddress address, std::uint8_t kind) {
    TemplateItem* item = MutableItemAt(address);
    if (item == nullptr) return false;
    item->kind = kind;
    return true;
}

bool Template::ClearChildLink(ItemAddress address) {
    TemplateItem* item = MutableItemAt(address);
    if (item == nullptr) return false;
    m_linkIndex.LinkCleared(address, item->childList != 0);
    item->childList = 0;
    return true;
}

void Template::AddInitialSection() {
    TemplateItem section;
    section.name = kNewSectionName;
    m_lists.emplace_back();
    m_lists.back().push_back(std::move(section));
}

bool Template::operator==(const Template& other) const {
    return author == other.author && organization == other.organization && date == other.date &&
           m_lists == other.m_lists;
}

// ---- Edit history support ----

Template::RemovedSubtree Template::ExtractSubtree(ItemAddress address, std::optional<ItemAddress> emptiedListParent,
                                                  bool keepOtherLinks) {
    return TakeSubtreeOut(m_lists, m_linkIndex, address, emptiedListParent, keepOtherLinks);
}

bool Template::RestoreSubtree(RemovedSubtree& removed) {
    return PutSubtreeBack(m_lists, m_linkIndex, removed);
}

std::optional<GraftResult> Template::GraftSubtree(RemovedSubtree& taken, ItemAddress target, GraftPlace place) {
    return ::GraftSubtree(m_lists, m_linkIndex, taken, target, place);
}

bool Template::UngraftSubtree(RemovedSubtree& taken, ItemAddress at, std::optional<ItemAddress> createdListParent) {
    return ::UngraftSubtree(m_lists, m_linkIndex, taken, at, createdListParent);
}

std::optional<ItemAddress> Template::ListParent(std::uint16_t list) {
    if (list == 0 || list >= m_lists.size()) return std::nullopt;
    if (m_linkIndex.Ready(m_lists)) return m_linkIndex.ParentOf(list);
    for (std::size_t l = 0; l < m_lists.size(); ++l)
        for (std::size_t i = 0; i < m_lists[l].size(); ++i)
            if (m_lists[l][i].ChildListIndex() == list)
                return MakeAddress(static_cast<std::uint32_t>(l), static_cast<std::uint32_t>(i));
    return std::nullopt;
}

bool Template::SwapWithNextSibling(ItemAddress address) {
    const std::size_t list = AddressList(address);
    const std::size_t position = AddressPosition(address);
    if (list >= m_lists.size() || position + 1 >= m_lists[list].size()) return false;
    // As in InsertItem: an item still naming a list that DeleteList removed may
    // be one of the two.
    m_linkIndex.ForgetDangling();
    ItemList& items = m_lists[list];
    std::swap(items[position], items[position + 1]);
    m_linkIndex.ReparentRange(m_lists, list, position, position + 2);
    return true;
}
