// Repair policy for the child-list links of a loaded template.
//
// The links are walked from list 0, depth first and without recursion, items in
// list order. During the walk:
//  - a childList with bits above the low 16 set is normalised to its low 16 bits,
//    which are what every reader uses as the link;
//  - a link is impossible, and dropped (childList = 0), when its target does not
//    exist (>= ListCount), is list 0, or names a list that the walk has already
//    claimed: a list named twice keeps its first owner in walk order, and a link
//    back to a list on the current path (a cycle) is dropped the same way;
//  - every other link claims its list, which is walked next.
// After the walk, lists that nobody reached are removed: their items could never
// be shown or reached. When some kept link names a list whose index is not above
// its parent's list, the reached lists are renumbered into the order in which the
// walk first reached them, which puts every child list above its parent's, as the
// deletions require; otherwise the remaining lists keep their relative order.
// Each change adds a record to the report; a sound template gets no line and no
// change, so it saves back byte for byte.
#include "model/TemplateRepair.h"

#include "model/ListCompaction.h"

#include <cstdint>

namespace {

constexpr std::uint32_t kUnclaimed = 0xFFFFFFFFu;

struct Claim {
    std::uint32_t list = kUnclaimed;  // the list holding the item that owns this list
    std::uint32_t position = 0;
};

class LinkRepairWalk {
public:
    LinkRepairWalk(std::vector<ItemList>& lists, std::vector<LinkRepair>& repairs)
        : m_lists(lists), m_repairs(repairs), m_claims(lists.size()), m_onPath(lists.size(), false) {}

    bool Run() {
        Walk();
        return Rebuild() || m_changed;
    }

private:
    void Walk() {
        struct Frame {
            std::size_t list;
            std::size_t next;
        };
        m_claims[0] = Claim{0, 0};
        m_order.push_back(0);
        m_onPath[0] = true;
        std::vector<Frame> stack{{0, 0}};
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.next == m_lists[top.list].size()) {
                m_onPath[top.list] = false;
                stack.pop_back();
                continue;
            }
            const std::size_t list = top.list;
            const std::size_t position = top.next++;
            const std::size_t child = CheckLink(list, position);
            if (child == 0) continue;
            m_claims[child] = Claim{static_cast<std::uint32_t>(list), static_cast<std::uint32_t>(position)};
            m_order.push_back(static_cast<std::uint32_t>(child));
            if (child <= list) m_needsReorder = true;
            m_onPath[child] = true;
            stack.push_back(Frame{child, 0});  // `top` is not used after this
        }
    }

    // The list the item's link may claim, or 0 after dropping an impossible link.
    std::size_t CheckLink(std::size_t list, std::size_t position) {
        TemplateItem& item = m_lists[list][position];
        const std::int32_t value = item.childList;
        if (value == 0) return 0;
        const std::size_t child = item.ChildListIndex();
        LinkRepair repair;
        repair.list = list;
        repair.position = position;
        repair.child = child;
        if (value < 0 || value > 0xFFFF) {
            item.childList = static_cast<std::int32_t>(child);
            repair.kind = LinkRepair::Kind::HighBitsNormalised;
            repair.value = value;
            Report(repair);
            repair.value = 0;
            if (child == 0) {
                repair.kind = LinkRepair::Kind::TopLevelLink;
                Report(repair);
                return 0;
            }
        }
        if (child >= m_lists.size()) {
            repair.kind = LinkRepair::Kind::MissingList;
        } else if (m_onPath[child]) {
            repair.kind = LinkRepair::Kind::Cycle;
        } else if (m_claims[child].list != kUnclaimed) {
            repair.kind = LinkRepair::Kind::SharedList;
            repair.ownerList = m_claims[child].list;
            repair.ownerPosition = m_claims[child].position;
        } else {
            return child;
        }
        item.childList = 0;
        Report(repair);
        return 0;
    }

    // Drops the unreached lists and renumbers when needed; true when the list
    // sequence changed.
    bool Rebuild() {
        const std::size_t count = m_lists.size();
        std::size_t unreached = 0;
        for (std::size_t l = 0; l < count; ++l) {
            if (m_claims[l].list != kUnclaimed) continue;
            ++unreached;
            LinkRepair repair;
            repair.kind = LinkRepair::Kind::UnreachedList;
            repair.list = l;
            repair.itemCount = m_lists[l].size();
            Report(repair);
        }
        if (unreached == 0 && !m_needsReorder) return false;

        std::vector<std::uint32_t> newIndex(count, kDroppedList);
        if (m_needsReorder) {
            Report(FirstBackwardLink());
            for (std::size_t k = 0; k < m_order.size(); ++k) newIndex[m_order[k]] = static_cast<std::uint32_t>(k);
        } else {
            std::uint32_t next = 0;
            for (std::size_t l = 0; l < count; ++l)
                if (m_claims[l].list != kUnclaimed) newIndex[l] = next++;
        }

        // Every link left in a reached list was checked by the walk: it is 0 or
        // names a reached list, which has a new index. Without the renumbering
        // the reached lists keep their order and close up in place.
        CompactLists(
            m_lists, m_order.size(), m_needsReorder ? ListOrder::Changed : ListOrder::Kept,
            [&](std::size_t l) { return newIndex[l]; },
            [&](std::int32_t link) { return static_cast<std::int32_t>(newIndex[static_cast<std::size_t>(link)]); });
        return true;
    }

    // After the walk every remaining link is one the walk kept.
    LinkRepair FirstBackwardLink() const {
        LinkRepair repair;
        repair.kind = LinkRepair::Kind::Renumbered;
        for (std::size_t l = 0; l < m_lists.size(); ++l)
            for (std::size_t p = 0; p < m_lists[l].size(); ++p) {
                const std::size_t child = m_lists[l][p].ChildListIndex();
                if (child == 0 || child > l) continue;
                repair.list = l;
                repair.position = p;
                repair.child = child;
                return repair;
            }
        return repair;
    }

    void Report(const LinkRepair& repair) {
        m_repairs.push_back(repair);
        m_changed = true;
    }

    std::vector<ItemList>& m_lists;
    std::vector<LinkRepair>& m_repairs;
    std::vector<Claim> m_claims;
    std::vector<bool> m_onPath;
    std::vector<std::uint32_t> m_order;  // lists in the order the walk reached them
    bool m_needsReorder = false;
    bool m_changed = false;
};

}  // namespace

bool RepairTemplate(Template& tmpl, std::vector<LinkRepair>& repairs) {
    if (tmpl.ListCount() == 0) return false;
    SoundLinkCheck check(tmpl.ListCount());
    for (std::size_t l = 0; l < tmpl.ListCount(); ++l)
        for (const TemplateItem& item : tmpl.Lists()[l]) check.Add(l, item.childList);
    if (check.Sound()) return false;
    return LinkRepairWalk(tmpl.MutableLists(), repairs).Run();
}
