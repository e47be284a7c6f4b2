#include "model/Template.h"
#include "model/ListCompaction.h"
#include "model/TemplateRepair.h"

#include <utility>

// "Новый раздел" and "Новый параметр", spelled as Windows-1251 bytes so that the
// source file's own encoding cannot change them.
const ByteString kNewSectionName = "\xCD\xEE\xE2\xFB\xE9\x20\xF0\xE0\xE7\xE4\xE5\xEB";
const ByteString kNewParameterText = "\xCD\xEE\xE2\xFB\xE9\x20\xEF\xE0\xF0\xE0\xEC\xE5\xF2\xF0";

namespace {

// The lists that hang below `start`, `start` included, each at most once: a
// damaged template may name a list twice or loop back, and neither may make the
// removal run forever. `keep` is never collected, so that the list holding the
// item being deleted survives whatever its subtree's links say.
std::vector<bool> CollectSubtreeLists(const std::vector<ItemList>& lists, std::size_t start, std::size_t keep) {
    std::vector<bool> removed(lists.size(), false);
    std::vector<std::size_t> pending{start};
    removed[start] = true;
    while (!pending.empty()) {
        const std::size_t list = pending.back();
        pending.pop_back();
        for (const TemplateItem& item : lists[list]) {
            const std::size_t child = item.ChildListIndex();
            if (child == 0 || child >= lists.size() || child == keep || removed[child]) continue;
            removed[child] = true;
            pending.push_back(child);
        }
    }
    return removed;
}

// True when no list below `list` is marked. Sound links only ever lead upwards,
// so the indexed removals, which rely on that, check it first.
bool NoneRemovedBelow(const std::vector<bool>& removed, std::size_t list) {
    for (std::size_t i = 0; i < list; ++i)
        if (removed[i]) return false;
    return true;
}

// Removes the marked lists in one compaction and shifts every remaining link by
// the number of removed lists below it. Applying the removals one list at a time
// and decrementing every link greater than the removed index gives exactly this
// result, at the cost of one pass over the template per list. A link that names
// a removed list itself (the parent of the top removed list) shifts like any
// other, so it keeps its value unless removed lists lie below the one it names.
void RemoveLists(std::vector<ItemList>& lists, const std::vector<bool>& removed) {
    const std::size_t oldCount = lists.size();
    std::vector<std::uint32_t> removedBelow(oldCount + 1, 0);
    for (std::size_t i = 0; i < oldCount; ++i) removedBelow[i + 1] = removedBelow[i] + (removed[i] ? 1u : 0u);
    const std::uint32_t removedCount = removedBelow[oldCount];
    if (removedCount == 0) return;

    const auto newIndexOf = [&](std::size_t l) {
        return removed[l] ? kDroppedList : static_cast<std::uint32_t>(l - removedBelow[l]);
    };
    // Any positive link shifts, whatever it names: a removed list (where the
    // next kept list now stands) or a list past the end (by every removed list).
    const auto shifted = [&](std::int32_t v) {
        const std::size_t named = static_cast<std::size_t>(v);
        return v - static_cast<std::int32_t>(named <= oldCount ? removedBelow[named] : removedCount);
    };
    CompactLists(lists, oldCount - removedCount, ListOrder::Kept, newIndexOf, shifted);
}

}  // namespace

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

// Every write to a link goes through this class, except those through
// MutableLists, so the index stays right by itself: it needs no check of its
// entries, only a scan after an operation that could not keep it (a damaged
// template, a parent left naming a removed list), and no trust at all once the
// lists were handed out.
bool Template::LinkIndexReady() {
    LinkIndex& index = m_linkIndex;
    if (index.listsHandedOut) return false;
    if (index.danglingPending) {
        // DeleteList's caller did not clear the parent's link: it names a list
        // that is gone or another one, which only a scan sorts out.
        index.known = false;
        index.danglingPending = false;
    }
    if (!index.known) RebuildLinkIndex();
    return index.known && index.parentOf.size() == m_lists.size();
}

void Template::RebuildLinkIndex() {
    LinkIndex& index = m_linkIndex;
    index = LinkIndex{};
    index.parentOf.assign(m_lists.size(), 0);
    SoundLinkCheck links(m_lists.size());
    for (std::size_t l = 0; l < m_lists.size(); ++l) {
        for (std::size_t i = 0; i < m_lists[l].size(); ++i) {
            const std::int32_t link = m_lists[l][i].childList;
            links.Add(l, link);
            if (link > 0 && static_cast<std::size_t>(link) < m_lists.size())
                index.parentOf[static_cast<std::size_t>(link)] =
                    MakeAddress(static_cast<std::uint32_t>(l), static_cast<std::uint32_t>(i));
        }
    }
    index.known = links.Sound();
}

// The children of the items at and after `from` in `list` moved with them.
void Template::ReparentShifted(std::size_t list, std::size_t from) {
    if (!m_linkIndex.known) return;
    const ItemList& items = m_lists[list];
    for (std::size_t i = from; i < items.size(); ++i) {
        const std::size_t c = items[i].ChildListIndex();
        if (c != 0 && c < m_linkIndex.parentOf.size())
            m_linkIndex.parentOf[c] = MakeAddress(static_cast<std::uint32_t>(list), static_cast<std::uint32_t>(i));
    }
}

// With sound links every remaining list has exactly one parent and nothing else
// names a list, so rewriting the link of each moved list's parent gives the same
// template as shifting every greater link, at a cost per list rather than per item.
void Template::RemoveListsIndexed(const std::vector<bool>& removed) {
    std::vector<ItemAddress>& parentOf = m_linkIndex.parentOf;
    std::vector<std::uint32_t> removedBelow(m_lists.size() + 1, 0);
    for (std::size_t i = 0; i < m_lists.size(); ++i) removedBelow[i + 1] = removedBelow[i] + (removed[i] ? 1u : 0u);

    std::size_t kept = 0;
    std::size_t firstMoved = m_lists.size();
    for (std::size_t i = 0; i < m_lists.size(); ++i) {
        if (removed[i]) continue;
        if (kept != i) {
            m_lists[kept] = std::move(m_lists[i]);
            const ItemAddress parent = parentOf[i];
            const std::uint32_t parentList = AddressList(parent);
            const std::uint32_t shift = parentList < removedBelow.size() ? removedBelow[parentList] : 0;
            parentOf[kept] = MakeAddress(parentList - shift, AddressPosition(parent));
            if (firstMoved == m_lists.size()) firstMoved = kept;
        }
        ++kept;
    }
    m_lists.resize(kept);
    parentOf.resize(kept);
    for (std::size_t c = firstMoved; c < kept; ++c) {
        if (TemplateItem* parent = MutableItemAt(parentOf[c])) parent->childList = static_cast<std::int32_t>(c);
    }
}

bool Template::InsertItem(ItemAddress address, bool asChild, std::uint8_t kind, ItemAddress& newAddress,
                          bool& siblingsShifted) {
    const std::size_t list = AddressList(address);
    const std::size_t position = AddressPosition(address);
    if (list >= m_lists.size() || position >= m_lists[list].size()) return false;

    // An item still naming a list that DeleteList removed may move with its
    // siblings here; the index is rebuilt later rather than trusted.
    if (m_linkIndex.danglingPending) {
        m_linkIndex.known = false;
        m_linkIndex.danglingPending = false;
    }

    TemplateItem fresh;
    fresh.kind = kind;
    if (kind != 0)
        fresh.name = kNewSectionName;
    else
        fresh.text = kNewParameterText;

    if (asChild) {
        std::size_t child = m_lists[list][position].ChildListIndex();
        if (child == 0) {
            if (m_lists.size() >= MaxListCount) return false;
        } else if (child >= m_lists.size() || m_lists[child].size() >= MaxItemsPerList) {
            // A link to a missing list only exists in an unrepaired damaged template.
            return false;
        }
        if (child == 0) {
            m_lists.emplace_back();
            child = m_lists.size() - 1;
            // emplace_back may have moved the lists: look the parent up again.
            m_lists[list][position].childList = static_cast<std::int32_t>(child);
            if (m_linkIndex.known && m_linkIndex.parentOf.size() + 1 == m_lists.size())
                m_linkIndex.parentOf.push_back(address);
            else
                m_linkIndex.known = false;
        }
        const std::size_t at = m_lists[child].size();
        m_lists[child].push_back(std::move(fresh));
        newAddress = MakeAddress(static_cast<std::uint32_t>(child), static_cast<std::uint32_t>(at));
        return true;
    }

    ItemList& siblings = m_lists[list];
    if (siblings.size() >= MaxItemsPerList) return false;
    const std::size_t at = position + 1;
    if (at < siblings.size()) siblingsShifted = true;
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), std::move(fresh));
    ReparentShifted(list, at + 1);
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
        LinkIndexReady() && (child == 0 || (hasSubtree && child > list && NoneRemovedBelow(removed, list)));
    if (indexed) {
        if (hasSubtree) RemoveListsIndexed(removed);
        ItemList& items = m_lists[list];
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(position));
        ReparentShifted(list, position);
        return true;
    }
    m_linkIndex.known = false;
    if (hasSubtree) {
        // In a sound template every removed list lies above `list`; a damaged one
        // may link downwards, and then the item's list moves down with the rest.
        std::size_t removedBelowList = 0;
        for (std::size_t i = 0; i < list; ++i) removedBelowList += removed[i] ? 1 : 0;
        RemoveLists(m_lists, removed);
        list -= removedBelowList;
    }
    ItemList& items = m_lists[list];
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(position));
    return true;
}

bool Template::DeleteList(std::uint16_t list) {
    if (list >= m_lists.size()) return false;
    const std::vector<bool> removed = CollectSubtreeLists(m_lists, list, m_lists.size());
    if (list != 0 && LinkIndexReady() && NoneRemovedBelow(removed, list)) {
        const ItemAddress parent = m_linkIndex.parentOf[list];
        RemoveListsIndexed(removed);
        // The parent keeps naming the removed list until its caller clears it.
        m_linkIndex.danglingPending = true;
        m_linkIndex.dangling = parent;
        return true;
    }
    RemoveLists(m_lists, removed);
    m_linkIndex.known = false;
    return true;
}

bool Template::SetItemProperties(ItemAddress address, const ByteString& name, const ByteString& text,
                                 std::uint8_t choiceOne, std::uint8_t newLine, std::uint8_t tab) {
    TemplateItem* item = MutableItemAt(address);
    if (item == nullptr) return false;
    item->name = name;
    item->text = text;
    item->choiceOne = choiceOne;
    item->newLine = newLine;
    item->tab = tab;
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
    LinkIndex& index = m_linkIndex;
    if (index.danglingPending && index.dangling == address) {
        // The delete command's follow-up: the link named the list DeleteList
        // just removed, and without it the links are sound again.
        index.danglingPending = false;
    } else if (item->childList != 0) {
        // The list it named has no parent any more.
        index.known = false;
    }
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

namespace {

std::size_t StringHeapBytes(const ByteString& s) {
    // A short string lives inside the object itself.
    static const std::size_t inlineCapacity = ByteString().capacity();
    return s.capacity() > inlineCapacity ? s.capacity() + 1 : 0;
}

std::size_t ItemHeapBytes(const TemplateItem& item) {
    return StringHeapBytes(item.name) + StringHeapBytes(item.text);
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

}  // namespace

std::size_t Template::RemovedSubtree::Bytes() const {
    std::size_t bytes = sizeof(RemovedSubtree) + ItemHeapBytes(item);
    bytes += listIndices.capacity() * sizeof(std::uint32_t) + lists.capacity() * sizeof(ItemList);
    for (const ItemList& list : lists) {
        bytes += list.capacity() * sizeof(TemplateItem);
        for (const TemplateItem& each : list) bytes += ItemHeapBytes(each);
    }
    return bytes + relinked.capacity() * sizeof(Relinked);
}

// The same removal as DeleteItem, by the same two roads (the index of list
// parents while the links are sound, a pass over every item otherwise), except
// that the removed lists and the item are moved into the record instead of
// being destroyed, and that the pass writes down every link it changes.
Template::RemovedSubtree Template::ExtractSubtree(ItemAddress address, std::optional<ItemAddress> emptiedListParent,
                                                  bool keepOtherLinks) {
    RemovedSubtree out;
    const std::size_t list = AddressList(address);
    const std::size_t position = AddressPosition(address);
    if (list >= m_lists.size() || position >= m_lists[list].size()) return out;

    const std::size_t child = m_lists[list][position].ChildListIndex();
    const bool hasSubtree = child != 0 && child < m_lists.size() && child != list;
    std::vector<bool> removed =
        hasSubtree ? CollectSubtreeLists(m_lists, child, list) : std::vector<bool>(m_lists.size(), false);
    bool indexed = LinkIndexReady() && (child == 0 || (hasSubtree && child > list && NoneRemovedBelow(removed, list)));

    // The follow-up takes the item's list only when nothing else is left in it
    // and the given parent, which stays, names it.
    std::optional<ItemAddress> parent;
    if (emptiedListParent && list != 0 && m_lists[list].size() == 1) {
        const TemplateItem* named = ItemAt(*emptiedListParent);
        if (named != nullptr && named->ChildListIndex() == list && *emptiedListParent != address &&
            !removed[AddressList(*emptiedListParent)])
            parent = emptiedListParent;
        // Sound links have one parent per list; anything else takes the pass.
        if (parent && indexed && m_linkIndex.parentOf[list] != *parent) indexed = false;
    }

    out.holdsItem = true;
    out.address = address;
    out.renumberedByIndex = indexed;
    if (parent) {
        removed[list] = true;
        out.parentLinkCleared = true;
        out.parent = *parent;
        out.parentLink = ItemAt(*parent)->childList;
    }
    std::size_t removedCount = 0;
    for (const bool r : removed) removedCount += r ? 1 : 0;
    std::size_t removedAtEnd = 0;
    while (removedAtEnd < removed.size() && removed[removed.size() - 1 - removedAtEnd]) ++removedAtEnd;
    // Only the lists at the end go: none of the rest moves, so no link needs
    // to shift.
    const bool keepLinks = keepOtherLinks && removedAtEnd == removedCount;
    out.listIndices.reserve(removedCount);
    out.lists.reserve(removedCount);

    if (!indexed && removedCount != 0 && !keepLinks) {
        // The pass below shifts each link by the removed lists under it; what
        // it shifts is not always recoverable from the result (a damaged link
        // may name a removed list), so each changed link is written down.
        const std::size_t count = m_lists.size();
        std::vector<std::uint32_t> below(count + 1, 0);
        for (std::size_t i = 0; i < count; ++i) below[i + 1] = below[i] + (removed[i] ? 1u : 0u);
        for (std::size_t l = 0; l < count; ++l) {
            if (removed[l]) continue;
            for (std::size_t i = 0; i < m_lists[l].size(); ++i) {
                const std::int32_t v = m_lists[l][i].childList;
                if (v <= 0 || (l == list && i == position)) continue;
                const std::uint32_t shift =
                    static_cast<std::size_t>(v) <= count ? below[static_cast<std::size_t>(v)] : below[count];
                if (shift != 0)
                    out.relinked.push_back(
                        {MakeAddress(static_cast<std::uint32_t>(l), static_cast<std::uint32_t>(i)), v});
            }
        }
    }

    ItemList& items = m_lists[list];
    out.item = std::move(items[position]);
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(position));
    if (!indexed) m_linkIndex.known = false;
    // The siblings after the item moved down before any list moved, so their
    // index entries are right for the removal below.
    else if (!parent)
        ReparentShifted(list, position);

    for (std::size_t i = 0; i < removed.size(); ++i) {
        if (!removed[i]) continue;
        out.listIndices.push_back(static_cast<std::uint32_t>(i));
        out.lists.push_back(std::move(m_lists[i]));
    }
    if (removedCount != 0) {
        if (indexed)
            RemoveListsIndexed(removed);
        else if (keepLinks)
            m_lists.resize(m_lists.size() - removedCount);
        else
            RemoveLists(m_lists, removed);
    }
    if (parent) {
        // A sound parent lies below the removed lists; a damaged one may not.
        std::size_t removedBelowParent = 0;
        for (const std::uint32_t r : out.listIndices) removedBelowParent += r < AddressList(*parent) ? 1 : 0;
        const ItemAddress now = MakeAddress(static_cast<std::uint32_t>(AddressList(*parent) - removedBelowParent),
                                            AddressPosition(*parent));
        if (TemplateItem* p = MutableItemAt(now)) p->childList = 0;
    }
    return out;
}

bool Template::RestoreSubtree(RemovedSubtree& removed) {
    const std::vector<std::uint32_t>& indices = removed.listIndices;
    if (!removed.holdsItem || removed.lists.size() != indices.size()) return false;
    const std::size_t now = m_lists.size();
    const std::size_t total = now + indices.size();
    for (std::size_t q = 0; q < indices.size(); ++q)
        if (indices[q] >= total || (q > 0 && indices[q] <= indices[q - 1])) return false;
    const std::size_t list = AddressList(removed.address);
    const std::size_t position = AddressPosition(removed.address);
    if (list >= total) return false;

    // The list the item goes back into: a restored one or one that stayed.
    std::size_t restoredBelow = 0;
    while (restoredBelow < indices.size() && indices[restoredBelow] < list) ++restoredBelow;
    ItemList* home = nullptr;
    if (restoredBelow < indices.size() && indices[restoredBelow] == list)
        home = &removed.lists[restoredBelow];
    else if (list - restoredBelow < now)
        home = &m_lists[list - restoredBelow];
    if (home == nullptr || position > home->size()) return false;

    const bool indexed = removed.renumberedByIndex && LinkIndexReady();
    // Whatever may run out of memory happens before the template changes.
    home->reserve(home->size() + 1);
    const std::size_t from = indices.empty() ? now : indices.front();
    const std::vector<std::uint32_t> before = IndicesBeforeRemoval(from, now, indices);
    const auto listBefore = [&](std::size_t l) { return l < from ? l : before[l - from]; };
    std::vector<bool> restored;
    if (!indexed && removed.renumberedByIndex) {
        restored.assign(total, false);
        for (const std::uint32_t r : indices) restored[r] = true;
    }
    std::vector<ItemAddress>& parentOf = m_linkIndex.parentOf;
    if (indexed) parentOf.reserve(total);
    m_lists.reserve(total);

    // The lists go back in one backward merge: each list that stayed moves to
    // its old index, each removed one in between is put back.
    m_lists.resize(total);
    if (indexed) parentOf.resize(total, 0);
    std::size_t kept = now;
    for (std::size_t q = indices.size(); q-- > 0;) {
        const std::size_t at = indices[q];
        for (std::size_t to = q + 1 < indices.size() ? indices[q + 1] : total; to-- > at + 1;) {
            --kept;
            m_lists[to] = std::move(m_lists[kept]);
            if (!indexed) continue;
            const ItemAddress parent = parentOf[kept];
            const std::size_t parentList = listBefore(AddressList(parent));
            const std::size_t parentPosition =
                AddressPosition(parent) + (parentList == list && AddressPosition(parent) >= position ? 1 : 0);
            parentOf[to] =
                MakeAddress(static_cast<std::uint32_t>(parentList), static_cast<std::uint32_t>(parentPosition));
        }
        m_lists[at] = std::move(removed.lists[q]);
    }
    ItemList& items = m_lists[list];
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(position), std::move(removed.item));

    if (indexed) {
        // Each list that moved back up is named again by its old index.
        std::size_t q = 0;
        for (std::size_t l = from; l < total; ++l) {
            if (q < indices.size() && indices[q] == l) {
                ++q;
                continue;
            }
            if (TemplateItem* parent = MutableItemAt(parentOf[l])) parent->childList = static_cast<std::int32_t>(l);
        }
        ReparentShifted(list, position);
        for (const std::uint32_t r : indices) {
            const ItemList& back = m_lists[r];
            for (std::size_t i = 0; i < back.size(); ++i) {
                const std::size_t c = back[i].ChildListIndex();
                if (c != 0 && c < total) parentOf[c] = MakeAddress(r, static_cast<std::uint32_t>(i));
            }
        }
        if (removed.parentLinkCleared) parentOf[list] = removed.parent;
    } else if (removed.renumberedByIndex) {
        // Sound when removed, but the index is not trusted now: the same
        // renumbering by a pass over the lists that stayed.
        for (std::size_t l = 0; l < total; ++l) {
            if (restored[l]) continue;
            for (std::size_t i = 0; i < m_lists[l].size(); ++i) {
                if (l == list && i == position) continue;
                std::int32_t& v = m_lists[l][i].childList;
                if (v > 0 && static_cast<std::size_t>(v) >= from && static_cast<std::size_t>(v) < now)
                    v = static_cast<std::int32_t>(before[static_cast<std::size_t>(v) - from]);
            }
        }
    } else {
        for (const RemovedSubtree::Relinked& r : removed.relinked)
            if (TemplateItem* item = MutableItemAt(r.address)) item->childList = r.childList;
    }
    if (removed.parentLinkCleared)
        if (TemplateItem* parent = MutableItemAt(removed.parent)) parent->childList = removed.parentLink;
    if (!indexed) {
        m_linkIndex.known = false;
        m_linkIndex.danglingPending = false;
    }
    removed = RemovedSubtree{};
    return true;
}

std::optional<ItemAddress> Template::ListParent(std::uint16_t list) {
    if (list == 0 || list >= m_lists.size()) return std::nullopt;
    if (LinkIndexReady()) return m_linkIndex.parentOf[list];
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
    if (m_linkIndex.danglingPending) {
        m_linkIndex.known = false;
        m_linkIndex.danglingPending = false;
    }
    ItemList& items = m_lists[list];
    std::swap(items[position], items[position + 1]);
    if (m_linkIndex.known) {
        for (std::size_t i = position; i <= position + 1; ++i) {
            const std::size_t c = items[i].ChildListIndex();
            if (c != 0 && c < m_linkIndex.parentOf.size())
                m_linkIndex.parentOf[c] = MakeAddress(static_cast<std::uint32_t>(list), static_cast<std::uint32_t>(i));
        }
    }
    return true;
}
