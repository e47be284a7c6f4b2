#include "model/LinkIndex.h"
#include "model/ListCompaction.h"
#include "model/TemplateRepair.h"

#include <utility>

bool LinkIndex::Ready(const std::vector<ItemList>& lists) {
    if (m_listsHandedOut) return false;
    if (m_danglingPending) {
        // DeleteList's caller did not clear the parent's link: it names a list
        // that is gone or another one, which only a scan sorts out.
        m_known = false;
        m_danglingPending = false;
    }
    if (!m_known) Rebuild(lists);
    return m_known && m_parentOf.size() == lists.size();
}

void LinkIndex::Rebuild(const std::vector<ItemList>& lists) {
    *this = LinkIndex{};
    m_parentOf.assign(lists.size(), 0);
    SoundLinkCheck links(lists.size());
    for (std::size_t l = 0; l < lists.size(); ++l) {
        for (std::size_t i = 0; i < lists[l].size(); ++i) {
            const std::int32_t link = lists[l][i].childList;
            links.Add(l, link);
            if (link > 0 && static_cast<std::size_t>(link) < lists.size())
                m_parentOf[static_cast<std::size_t>(link)] =
                    MakeAddress(static_cast<std::uint32_t>(l), static_cast<std::uint32_t>(i));
        }
    }
    m_known = links.Sound();
}

void LinkIndex::ReparentRange(const std::vector<ItemList>& lists, std::size_t list, std::size_t from, std::size_t to) {
    if (!m_known) return;
    const ItemList& items = lists[list];
    for (std::size_t i = from; i < to; ++i) {
        const std::size_t c = items[i].ChildListIndex();
        if (c != 0 && c < m_parentOf.size())
            m_parentOf[c] = MakeAddress(static_cast<std::uint32_t>(list), static_cast<std::uint32_t>(i));
    }
}

// With sound links every remaining list has exactly one parent and nothing else
// names a list, so rewriting the link of each moved list's parent gives the same
// template as shifting every greater link, at a cost per list rather than per item.
void LinkIndex::RemoveLists(std::vector<ItemList>& lists, const ListRenumbering& renumbering) {
    std::size_t kept = 0;
    std::size_t firstMoved = lists.size();
    for (std::size_t i = 0; i < lists.size(); ++i) {
        if (renumbering.Removed(i)) continue;
        if (kept != i) {
            lists[kept] = std::move(lists[i]);
            const ItemAddress parent = m_parentOf[i];
            const std::uint32_t parentList = AddressList(parent);
            m_parentOf[kept] = MakeAddress(parentList - renumbering.RemovedBelow(parentList), AddressPosition(parent));
            if (firstMoved == lists.size()) firstMoved = kept;
        }
        ++kept;
    }
    lists.resize(kept);
    m_parentOf.resize(kept);
    for (std::size_t c = firstMoved; c < kept; ++c) {
        const ItemAddress parent = m_parentOf[c];
        const std::size_t parentList = AddressList(parent);
        const std::size_t position = AddressPosition(parent);
        if (parentList < lists.size() && position < lists[parentList].size())
            lists[parentList][position].childList = static_cast<std::int32_t>(c);
    }
}

void LinkIndex::LinkCleared(ItemAddress address, bool hadLink) {
    if (m_danglingPending && m_dangling == address) {
        // The delete command's follow-up: the link named the list DeleteList
        // just removed, and without it the links are sound again.
        m_danglingPending = false;
    } else if (hadLink) {
        // The list it named has no parent any more.
        m_known = false;
    }
}
