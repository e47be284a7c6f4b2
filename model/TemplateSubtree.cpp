#include "model/TemplateSubtree.h"
#include "model/ListCompaction.h"

#include <utility>

namespace {

std::size_t ItemHeapBytes(const TemplateItem& item) {
    return item.name.HeapBytes() + item.text.HeapBytes();
}

TemplateItem* ItemIn(std::vector<ItemList>& lists, ItemAddress address) {
    const std::size_t list = AddressList(address);
    const std::size_t position = AddressPosition(address);
    if (list >= lists.size() || position >= lists[list].size()) return nullptr;
    return &lists[list][position];
}

// The index before a removal of every list now at `from` or later, where `from`
// is the lowest removed index (lists below it kept theirs); `removed` holds the
// removed indices, ascending.
std::vector<std::uint32_t> IndicesBeforeRemoval(std::size_t from, std::size_t now,
                                                const std::vector<std::uint32_t>& removed) {
    std::vector<std::uint32_t> before(now > from ? now - from : 0);
    std::size_t next = 0;
    auto index = static_cast<std::uint32_t>(from);
    for (std::uint32_t& slot : before) {
        while (next < removed.size() && removed[next] == index) {
            ++index;
            ++next;
        }
        slot = index++;
    }
    return before;
}

// One TakeSubtreeOut: the same removal as Template::DeleteItem, by the same two
// roads (the index of list parents while the links are sound, a pass over every
// item otherwise), except that the removed lists and the item are moved into
// the record instead of being destroyed, and that the pass writes down every
// link it changes.
class SubtreeExtraction {
public:
    SubtreeExtraction(std::vector<ItemList>& lists, LinkIndex& index, ItemAddress address)
        : m_lists(lists), m_index(index), m_list(AddressList(address)), m_position(AddressPosition(address)) {
        m_out.address = address;
    }

    RemovedSubtree Run(std::optional<ItemAddress> emptiedListParent, bool keepOtherLinks) {
        const std::size_t child = m_lists[m_list][m_position].ChildListIndex();
        const bool hasSubtree = child != 0 && child < m_lists.size() && child != m_list;
        m_removed = hasSubtree ? CollectSubtreeLists(m_lists, child, m_list) : std::vector<bool>(m_lists.size(), false);
        m_indexed = m_index.Ready(m_lists) &&
                    (child == 0 || (hasSubtree && child > m_list && NoneRemovedBelow(m_removed, m_list)));
        ChooseEmptiedListParent(emptiedListParent);
        m_out.holdsItem = true;
        m_out.renumberedByIndex = m_indexed;
        if (!hasSubtree && !m_parent) {
            MoveItemOut();
            return std::move(m_out);
        }
        const ListRenumbering renumbering(m_removed);
        const std::size_t removedCount = renumbering.RemovedCount();
        std::size_t removedAtEnd = 0;
        while (removedAtEnd < m_removed.size() && m_removed[m_removed.size() - 1 - removedAtEnd]) ++removedAtEnd;
        // Only the lists at the end go: none of the rest moves, so no link needs
        // to shift.
        const bool keepLinks = keepOtherLinks && removedAtEnd == removedCount;
        if (!m_indexed && removedCount != 0 && !keepLinks) RecordShiftedLinks(renumbering);
        MoveItemOut();
        MoveListsOut(removedCount);
        if (removedCount != 0) {
            if (m_indexed)
                m_index.RemoveLists(m_lists, renumbering);
            else if (keepLinks)
                m_lists.resize(m_lists.size() - removedCount);
            else
                RemoveListsShiftingLinks(m_lists, renumbering);
        }
        if (m_parent) ClearParentLink(renumbering);
        return std::move(m_out);
    }

private:
    // The delete command's follow-up takes the item's list only when nothing
    // else is left in it and the given parent, which stays, names it.
    void ChooseEmptiedListParent(std::optional<ItemAddress> emptiedListParent) {
        if (!emptiedListParent || m_list == 0 || m_lists[m_list].size() != 1) return;
        const TemplateItem* named = ItemIn(m_lists, *emptiedListParent);
        if (named == nullptr || named->ChildListIndex() != m_list || *emptiedListParent == m_out.address ||
            m_removed[AddressList(*emptiedListParent)])
            return;
        m_parent = emptiedListParent;
        // Sound links have one parent per list; anything else takes the pass.
        if (m_indexed && m_index.ParentOf(m_list) != *m_parent) m_indexed = false;
        m_removed[m_list] = true;
        m_out.parentLinkCleared = true;
        m_out.parent = *m_parent;
        m_out.parentLink = named->childList;
    }

    // The pass shifts each link by the removed lists under it; what it shifts
    // is not always recoverable from the result (a damaged link may name a
    // removed list), so each changed link is written down.
    void RecordShiftedLinks(const ListRenumbering& renumbering) {
        for (std::size_t l = 0; l < m_lists.size(); ++l) {
            if (m_removed[l]) continue;
            for (std::size_t i = 0; i < m_lists[l].size(); ++i) {
                const std::int32_t v = m_lists[l][i].childList;
                if (v <= 0 || (l == m_list && i == m_position)) continue;
                if (renumbering.RemovedBelow(static_cast<std::size_t>(v)) != 0)
                    m_out.relinked.push_back(
                        {MakeAddress(static_cast<std::uint32_t>(l), static_cast<std::uint32_t>(i)), v});
            }
        }
    }

    void MoveItemOut() {
        ItemList& items = m_lists[m_list];
        m_out.item = std::move(items[m_position]);
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(m_position));
        if (!m_indexed) m_index.Forget();
        // The siblings after the item moved down before any list moved, so their
        // index entries are right for the removal of the lists.
        else if (!m_parent)
            m_index.ReparentFrom(m_lists, m_list, m_position);
    }

    void MoveListsOut(std::size_t removedCount) {
        m_out.listIndices.reserve(removedCount);
        m_out.lists.reserve(removedCount);
        for (std::size_t i = 0; i < m_removed.size(); ++i) {
            if (!m_removed[i]) continue;
            m_out.listIndices.push_back(static_cast<std::uint32_t>(i));
            m_out.lists.push_back(std::move(m_lists[i]));
        }
    }

    // A sound parent lies below the removed lists; a damaged one may not.
    void ClearParentLink(const ListRenumbering& renumbering) {
        const std::uint32_t parentList = AddressList(*m_parent);
        const ItemAddress now =
            MakeAddress(parentList - renumbering.RemovedBelow(parentList), AddressPosition(*m_parent));
        if (TemplateItem* p = ItemIn(m_lists, now)) p->childList = 0;
    }

    std::vector<ItemList>& m_lists;
    LinkIndex& m_index;
    const std::size_t m_list;
    const std::size_t m_position;
    std::vector<bool> m_removed;
    bool m_indexed = false;
    std::optional<ItemAddress> m_parent;
    RemovedSubtree m_out;
};

// One PutSubtreeBack: the lists go back in one backward merge that stops at the
// lowest removed index, and the links of the lists that moved get their old
// values back by the road the removal took.
class SubtreeRestoration {
public:
    SubtreeRestoration(std::vector<ItemList>& lists, LinkIndex& index, RemovedSubtree& removed)
        : m_lists(lists),
          m_index(index),
          m_removed(removed),
          m_indices(removed.listIndices),
          m_now(lists.size()),
          m_total(m_now + m_indices.size()),
          m_list(AddressList(removed.address)),
          m_position(AddressPosition(removed.address)) {}

    bool Run() {
        ItemList* home = Home();
        if (home == nullptr) return false;
        m_indexed = m_removed.renumberedByIndex && m_index.Ready(m_lists);
        // Whatever may run out of memory happens before the template changes.
        home->reserve(home->size() + 1);
        m_from = m_indices.empty() ? m_now : m_indices.front();
        m_before = IndicesBeforeRemoval(m_from, m_now, m_indices);
        std::vector<bool> restored;
        if (!m_indexed && m_removed.renumberedByIndex) {
            restored.assign(m_total, false);
            for (const std::uint32_t r : m_indices) restored[r] = true;
        }
        if (m_indexed) m_index.Reserve(m_total);
        m_lists.reserve(m_total);

        MergeListsBack();
        ItemList& items = m_lists[m_list];
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(m_position), std::move(m_removed.item));
        if (m_indexed)
            RelinkByIndex();
        else if (m_removed.renumberedByIndex)
            RelinkByPass(restored);
        else
            for (const RemovedSubtree::Relinked& r : m_removed.relinked)
                if (TemplateItem* item = ItemIn(m_lists, r.address)) item->childList = r.childList;
        if (m_removed.parentLinkCleared)
            if (TemplateItem* parent = ItemIn(m_lists, m_removed.parent)) parent->childList = m_removed.parentLink;
        if (!m_indexed) m_index.ForgetAll();
        m_removed = RemovedSubtree{};
        return true;
    }

private:
    // The list the item goes back into, a restored one or one that stayed;
    // null when the template's shape no longer allows the restoration.
    ItemList* Home() {
        if (!m_removed.holdsItem || m_removed.lists.size() != m_indices.size()) return nullptr;
        for (std::size_t q = 0; q < m_indices.size(); ++q)
            if (m_indices[q] >= m_total || (q > 0 && m_indices[q] <= m_indices[q - 1])) return nullptr;
        if (m_list >= m_total) return nullptr;
        std::size_t restoredBelow = 0;
        while (restoredBelow < m_indices.size() && m_indices[restoredBelow] < m_list) ++restoredBelow;
        ItemList* home = nullptr;
        if (restoredBelow < m_indices.size() && m_indices[restoredBelow] == m_list)
            home = &m_removed.lists[restoredBelow];
        else if (m_list - restoredBelow < m_now)
            home = &m_lists[m_list - restoredBelow];
        return home != nullptr && m_position <= home->size() ? home : nullptr;
    }

    std::size_t ListBefore(std::size_t l) const { return l < m_from ? l : m_before[l - m_from]; }

    // Where a parent that stayed stood before the removal: its list's old
    // index, one place further when it followed the item in the item's list.
    ItemAddress ParentBefore(ItemAddress parent) const {
        const std::size_t parentList = ListBefore(AddressList(parent));
        const std::size_t position = AddressPosition(parent);
        const std::size_t parentPosition = position + (parentList == m_list && position >= m_position ? 1 : 0);
        return MakeAddress(static_cast<std::uint32_t>(parentList), static_cast<std::uint32_t>(parentPosition));
    }

    // Each list that stayed moves to its old index, each removed one in
    // between is put back.
    void MergeListsBack() {
        m_lists.resize(m_total);
        if (m_indexed) m_index.Resize(m_total);
        std::size_t kept = m_now;
        for (std::size_t q = m_indices.size(); q-- > 0;) {
            const std::size_t at = m_indices[q];
            for (std::size_t to = q + 1 < m_indices.size() ? m_indices[q + 1] : m_total; to-- > at + 1;) {
                --kept;
                m_lists[to] = std::move(m_lists[kept]);
                if (m_indexed) m_index.SetParentOf(to, ParentBefore(m_index.ParentOf(kept)));
            }
            m_lists[at] = std::move(m_removed.lists[q]);
        }
    }

    // Each list that moved back up is named again by its old index, and the
    // index entries of the restored lists are filled from their own items.
    void RelinkByIndex() {
        std::size_t q = 0;
        for (std::size_t l = m_from; l < m_total; ++l) {
            if (q < m_indices.size() && m_indices[q] == l) {
                ++q;
                continue;
            }
            if (TemplateItem* parent = ItemIn(m_lists, m_index.ParentOf(l)))
                parent->childList = static_cast<std::int32_t>(l);
        }
        m_index.ReparentFrom(m_lists, m_list, m_position);
        for (const std::uint32_t r : m_indices) {
            const ItemList& back = m_lists[r];
            for (std::size_t i = 0; i < back.size(); ++i) {
                const std::size_t c = back[i].ChildListIndex();
                if (c != 0 && c < m_total) m_index.SetParentOf(c, MakeAddress(r, static_cast<std::uint32_t>(i)));
            }
        }
        if (m_removed.parentLinkCleared) m_index.SetParentOf(m_list, m_removed.parent);
    }

    // Sound when removed, but the index is not trusted now: the same
    // renumbering by a pass over the lists that stayed.
    void RelinkByPass(const std::vector<bool>& restored) {
        for (std::size_t l = 0; l < m_total; ++l) {
            if (restored[l]) continue;
            for (std::size_t i = 0; i < m_lists[l].size(); ++i) {
                if (l == m_list && i == m_position) continue;
                std::int32_t& v = m_lists[l][i].childList;
                if (v > 0 && static_cast<std::size_t>(v) >= m_from && static_cast<std::size_t>(v) < m_now)
                    v = static_cast<std::int32_t>(m_before[static_cast<std::size_t>(v) - m_from]);
            }
        }
    }

    std::vector<ItemList>& m_lists;
    LinkIndex& m_index;
    RemovedSubtree& m_removed;
    const std::vector<std::uint32_t>& m_indices;
    const std::size_t m_now;
    const std::size_t m_total;
    const std::size_t m_list;
    const std::size_t m_position;
    bool m_indexed = false;
    std::size_t m_from = 0;
    std::vector<std::uint32_t> m_before;
};

}  // namespace

std::size_t RemovedSubtree::Bytes() const {
    std::size_t bytes = sizeof(RemovedSubtree) + ItemHeapBytes(item);
    bytes += listIndices.capacity() * sizeof(std::uint32_t) + lists.capacity() * sizeof(ItemList);
    for (const ItemList& list : lists) {
        bytes += list.capacity() * sizeof(TemplateItem);
        for (const TemplateItem& each : list) bytes += ItemHeapBytes(each);
    }
    return bytes + relinked.capacity() * sizeof(Relinked);
}

RemovedSubtree TakeSubtreeOut(std::vector<ItemList>& lists, LinkIndex& index, ItemAddress address,
                              std::optional<ItemAddress> emptiedListParent, bool keepOtherLinks) {
    if (AddressList(address) >= lists.size() || AddressPosition(address) >= lists[AddressList(address)].size())
        return {};
    return SubtreeExtraction(lists, index, address).Run(emptiedListParent, keepOtherLinks);
}

bool PutSubtreeBack(std::vector<ItemList>& lists, LinkIndex& index, RemovedSubtree& removed) {
    return SubtreeRestoration(lists, index, removed).Run();
}
