#include "model/Template.h"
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
std::vector<bool> CollectSubtreeLists(const std::vector<ItemList>& lists, std::size_t start,
                                      std::size_t keep) {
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
// a removed list itself (the parent of the top removed list) keeps its value.
void RemoveLists(std::vector<ItemList>& lists, const std::vector<bool>& removed) {
    std::vector<std::uint32_t> removedBelow(lists.size() + 1, 0);
    for (std::size_t i = 0; i < lists.size(); ++i)
        removedBelow[i + 1] = removedBelow[i] + (removed[i] ? 1u : 0u);

    std::size_t kept = 0;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        if (removed[i]) continue;
        if (kept != i) lists[kept] = std::move(lists[i]);
        ++kept;
    }
    lists.resize(kept);

    const std::size_t oldCount = removedBelow.size() - 1;
    if (removedBelow[oldCount] == 0) return;
    for (ItemList& list : lists) {
        for (TemplateItem& item : list) {
            const std::int32_t v = item.childList;
            if (v <= 0) continue;
            const std::size_t below = static_cast<std::size_t>(v) <= oldCount
                                          ? removedBelow[static_cast<std::size_t>(v)]
                                          : removedBelow[oldCount];
            item.childList = v - static_cast<std::int32_t>(below);
        }
    }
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
    for (std::size_t i = 0; i < m_lists.size(); ++i)
        removedBelow[i + 1] = removedBelow[i] + (removed[i] ? 1u : 0u);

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

bool Template::InsertItem(ItemAddress address, bool asChild, std::uint8_t kind,
                          ItemAddress& newAddress, bool& siblingsShifted) {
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
    const bool indexed = LinkIndexReady() && (child == 0 || (hasSubtree && child > list &&
                                                             NoneRemovedBelow(removed, list)));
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
