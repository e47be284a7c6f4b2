/*
 * Keeps a tree in one node array in which ids are indices, and parent, row and child list must
 * always agree. Changes to a child list go through ChildVector, which first gives the parent a
 * vector of its own if its children still lie in the shared built array; the callers then renumber
 * the rows they shifted. Freed nodes and child slots are chained or listed for reuse, so an id can
 * later name a different item. Clear sets up the root and slot 0, which the other methods index
 * without checking.
 */
#include "tree/TreeNodes.h"

#include "tree/ItemRules.h"

#include <cassert>
#include <type_traits>
#include <utility>

TreeNodes::TreeNodes() {
    Clear();
}

// The span points into the store's own arrays, so a change to the tree can leave it dangling. Slot
// 0 means "no children" for an item but is the real top-level slot for the root, hence the test on
// kRoot.
std::span<const TreeNodes::NodeId> TreeNodes::Children(NodeId node) const {
    const std::uint32_t slot = m_nodes[node].childSlot;
    if ((slot & kBuiltChildren) != 0) {
        const BuiltRange range = m_builtRanges[slot & ~kBuiltChildren];
        return {m_builtChildren.data() + range.first, range.count};
    }
    if (node != kRoot && slot == 0) return {};
    return m_childSlots[slot];
}

// Returns the vector to edit for the children of `parent`, making one if needed. The reference
// lasts only until another call adds a slot, since m_childSlots may then reallocate.
std::vector<TreeNodes::NodeId>& TreeNodes::ChildVector(NodeId parent) {
    Node& p = m_nodes[parent];
    const std::uint32_t built = p.childSlot;
    // Zeroing the slot sends a built parent through the same allocation as a childless one;
    // `built` keeps the old value so the range can still be found. The root simply falls back to
    // its slot 0.
    if ((built & kBuiltChildren) != 0) p.childSlot = 0;  // copied out below, for a change
    if (parent != kRoot && p.childSlot == 0) {
        if (!m_freeSlots.empty()) {
            p.childSlot = m_freeSlots.back();
            m_freeSlots.pop_back();
        } else {
            p.childSlot = static_cast<std::uint32_t>(m_childSlots.size());
            m_childSlots.emplace_back();
        }
    }
    std::vector<NodeId>& children = m_childSlots[p.childSlot];
    if ((built & kBuiltChildren) != 0) {
        const BuiltRange range = m_builtRanges[built & ~kBuiltChildren];
        children.assign(m_builtChildren.begin() + range.first, m_builtChildren.begin() + range.first + range.count);
    }
    return children;
}

// The flag spares a map lookup for the many nodes without a label. Flag and map entry must change
// together, because the result of find is used unchecked.
const ByteString* TreeNodes::FixedLabel(NodeId node) const {
    if ((m_nodes[node].flags & kFixedLabel) == 0) return nullptr;
    return &m_fixedLabels.find(node)->second;
}

void TreeNodes::SetFixedLabel(NodeId node, ByteString label) {
    m_fixedLabels[node] = std::move(label);
    m_nodes[node].flags |= kFixedLabel;
}

void TreeNodes::ClearFixedLabel(NodeId node) {
    if ((m_nodes[node].flags & kFixedLabel) == 0) return;
    m_fixedLabels.erase(node);
    m_nodes[node].flags &= static_cast<std::uint8_t>(~kFixedLabel);
}

TreeNodes::NodeId TreeNodes::NewNode(NodeId parent, std::uint32_t row, ItemAddress data, std::uint8_t image,
                                     std::uint8_t selectedImage) {
    NodeId id;
    // The root is never freed, so its id can mark the end of the free chain. Freed ids are taken
    // first, the latest one before the others, and the array grows only when none is left.
    if (m_freeNodes != kRoot) {
        id = m_freeNodes;
        m_freeNodes = m_nodes[id].parent;
    } else {
        if (m_nodes.size() >= kMaxNodes) return kRoot;
        id = static_cast<NodeId>(m_nodes.size());
        m_nodes.push_back(Node{});
    }
    Node& n = m_nodes[id];
    n.parent = parent;
    n.row = row;
    n.data = data;
    n.childSlot = 0;
    n.image = image;
    n.selectedImage = selectedImage;
    n.flags = kLive;  // pictures chosen by the caller: not known to follow the rule
    ++m_itemCount;
    return id;
}

TreeNodes::NodeId TreeNodes::Insert(NodeId parent, std::uint32_t row, ItemAddress data, std::uint8_t image,
                                    std::uint8_t selectedImage) {
    assert(IsNode(parent));
    const NodeId id = NewNode(parent, row, data, image, selectedImage);
    if (id == kRoot) return kRoot;
    std::vector<NodeId>& siblings = ChildVector(parent);
    assert(row <= siblings.size());
    siblings.insert(siblings.begin() + row, id);
    // Inserting at row 1 of three children puts the new node at 1, and the old rows 1 and 2 become
    // 2 and 3.
    for (std::size_t r = row + 1; r < siblings.size(); ++r) m_nodes[siblings[r]].row = static_cast<std::uint32_t>(r);
    return id;
}

TreeNodes::NodeId TreeNodes::Append(NodeId parent, ItemAddress data, std::uint8_t image, std::uint8_t selectedImage) {
    std::vector<NodeId>& siblings = ChildVector(parent);
    const NodeId id = NewNode(parent, static_cast<std::uint32_t>(siblings.size()), data, image, selectedImage);
    if (id == kRoot) return kRoot;
    m_nodes[id].flags |= kImagesByRule;
    // NewNode grows m_nodes only, so `siblings` (inside m_childSlots) stays valid.
    siblings.push_back(id);
    return id;
}

void TreeNodes::ReserveChildren(NodeId parent, std::size_t count) {
    std::vector<NodeId>& siblings = ChildVector(parent);
    siblings.reserve(siblings.size() + count);
}

// Frees this node alone: the caller must already have unlinked it and collected its children. The
// zeroed flags make IsItem false until the id is reused. A built range stays in the shared array
// until Clear.
void TreeNodes::FreeNode(NodeId node) {
    Node& n = m_nodes[node];
    if (n.childSlot != 0 && (n.childSlot & kBuiltChildren) == 0) {
        // Swapping with an empty vector releases the heap block, so a slot waiting for reuse holds
        // no memory.
        std::vector<NodeId>().swap(m_childSlots[n.childSlot]);
        m_freeSlots.push_back(n.childSlot);
    }
    if ((n.flags & kFixedLabel) != 0) m_fixedLabels.erase(node);
    n = Node{};
    n.parent = m_freeNodes;
    m_freeNodes = node;
    --m_itemCount;
}

void TreeNodes::Remove(NodeId node) {
    assert(IsItem(node));
    std::vector<NodeId>& siblings = ChildVector(m_nodes[node].parent);
    const std::uint32_t row = m_nodes[node].row;
    siblings.erase(siblings.begin() + row);
    for (std::size_t r = row; r < siblings.size(); ++r) m_nodes[siblings[r]].row = static_cast<std::uint32_t>(r);

    // Without recursion: a chain as deep as the template costs heap, not stack.
    std::vector<NodeId> pending{node};
    while (!pending.empty()) {
        const NodeId n = pending.back();
        pending.pop_back();
        // The children must be read before FreeNode, which wipes the childSlot that leads to them.
        for (NodeId child : Children(n)) pending.push_back(child);
        FreeNode(n);
    }
}

// `row` counts without the moved node: for children A, B, C, moving A to row 2 of the same parent
// first leaves B, C and then gives B, C, A. Nothing is allocated or freed in the node array, so
// ids stay valid.
void TreeNodes::Move(NodeId node, NodeId newParent, std::uint32_t row) {
    assert(IsItem(node) && IsNode(newParent) && newParent != node && !IsAncestor(node, newParent));
    {
        std::vector<NodeId>& siblings = ChildVector(m_nodes[node].parent);
        const std::uint32_t from = m_nodes[node].row;
        siblings.erase(siblings.begin() + from);
        for (std::size_t r = from; r < siblings.size(); ++r) m_nodes[siblings[r]].row = static_cast<std::uint32_t>(r);
    }
    // Only now: giving the new parent its first child may grow m_childSlots.
    std::vector<NodeId>& siblings = ChildVector(newParent);
    assert(row <= siblings.size());
    siblings.insert(siblings.begin() + row, node);
    m_nodes[node].parent = newParent;
    // Starts at `row` itself, so the moved node gets its new row here too.
    for (std::size_t r = row; r < siblings.size(); ++r) m_nodes[siblings[r]].row = static_cast<std::uint32_t>(r);
}

void TreeNodes::Clear() {
    // The memory goes too: the nodes of the next build are made apart (BuildTreeNodes)
    // and must not stand beside these.
    const auto release = [](auto& v) { std::remove_reference_t<decltype(v)>().swap(v); };
    release(m_nodes);
    m_nodes.push_back(Node{});  // the root
    m_nodes[kRoot].flags = kLive;
    release(m_childSlots);
    m_childSlots.emplace_back();  // slot 0: the top level
    release(m_builtChildren);
    release(m_builtRanges);
    release(m_freeSlots);
    m_freeNodes = kRoot;
    m_itemCount = 0;
    m_fixedLabels.clear();
}

// Climbs the parent links, so the cost is the depth of `node`. A node is not its own ancestor, and
// the root is an ancestor of every item but not of itself.
bool TreeNodes::IsAncestor(NodeId ancestor, NodeId node) const {
    if (!IsItem(node)) return false;
    for (NodeId n = m_nodes[node].parent; n != kRoot; n = m_nodes[n].parent)
        if (n == ancestor) return true;
    return ancestor == kRoot;
}

TreeNodes::NodeId TreeNodes::FindData(ItemAddress data) const {
    // Freed nodes stay in the array with zeroed data, so without the kLive test one could match.
    // If several items share the data, the lowest id wins.
    for (std::size_t i = 1; i < m_nodes.size(); ++i)
        if ((m_nodes[i].flags & kLive) != 0 && m_nodes[i].data == data) return static_cast<NodeId>(i);
    return kRoot;
}

void TreeNodes::RemapLists(std::span<const std::uint16_t> newList, const Template& tmpl,
                           std::vector<NodeId>* picturesLater) {
    // One sequential pass over the node array; only nodes changed by hand since
    // the last build read their template item.
    for (std::size_t i = 1; i < m_nodes.size(); ++i) {
        Node& n = m_nodes[i];
        if ((n.flags & kLive) == 0) continue;
        const std::uint16_t list = AddressList(n.data);
        // With newList {0, 0, 1}, list 2 position 5 becomes list 1 position 5, while list 3 lies
        // past the end and is kept. Positions are never changed here.
        if (list < newList.size()) n.data = MakeAddress(newList[list], AddressPosition(n.data));
        if ((n.flags & kImagesByRule) != 0) continue;
        if (picturesLater)
            picturesLater->push_back(static_cast<NodeId>(i));
        else
            PictureByRule(n, tmpl);
    }
    // The map's keys lead straight to the labelled nodes, so the flags must be cleared before the
    // map is emptied.
    for (const auto& entry : m_fixedLabels) m_nodes[entry.first].flags &= static_cast<std::uint8_t>(~kFixedLabel);
    m_fixedLabels.clear();
}

// The ids may have been collected some time ago, so those freed since then are skipped.
void TreeNodes::PicturesByRule(std::span<const NodeId> nodes, const Template& tmpl) {
    for (const NodeId node : nodes)
        if (IsItem(node)) PictureByRule(m_nodes[node], tmpl);
}

void TreeNodes::PictureByRule(Node& n, const Template& tmpl) {
    if ((n.flags & kImagesByRule) != 0) return;
    // When the address finds no item, pictures and flag stay as they are, so a later call tries
    // again. Otherwise the selected picture is the one after the normal one: 2 gives 3.
    if (const TemplateItem* item = tmpl.ItemAt(n.data)) {
        n.image = ImageIndexFor(item->kind, item->choiceOne);
        n.selectedImage = static_cast<std::uint8_t>(n.image + 1);
        n.flags |= kImagesByRule;
    }
}
