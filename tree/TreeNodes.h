// The structure behind the tree control: compact nodes in one array, children of
// each parent as an index vector. A node holds its parent, its row, its item data
// and its two image indices; labels are not copied here but derived from the
// template through the item data (a label of its own is the rare exception).
//
// Standard C++ only; the Qt model in TreeItemModel adapts it and sends the signals.
#pragma once

#include "model/Template.h"

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

class TreeNodes {
public:
    using NodeId = std::uint32_t;
    static constexpr NodeId kRoot = 0;  // the invisible parent of the top-level items
    static constexpr NodeId kMaxNodes = 0xFFFF0000u;

    TreeNodes();

    bool IsItem(NodeId node) const {
        return node != kRoot && node < m_nodes.size() && (m_nodes[node].flags & kLive) != 0;
    }
    // Every node that is an item or the root.
    bool IsNode(NodeId node) const { return node == kRoot || IsItem(node); }

    std::size_t ItemCount() const { return m_itemCount; }
    bool IsFull() const { return m_freeNodes == kRoot && m_nodes.size() >= kMaxNodes; }

    std::span<const NodeId> Children(NodeId node) const;
    NodeId Parent(NodeId node) const { return m_nodes[node].parent; }
    std::uint32_t Row(NodeId node) const { return m_nodes[node].row; }

    ItemAddress Data(NodeId node) const { return m_nodes[node].data; }
    void SetData(NodeId node, ItemAddress data) { m_nodes[node].data = data; }
    std::uint8_t Image(NodeId node) const { return m_nodes[node].image; }
    std::uint8_t SelectedImage(NodeId node) const { return m_nodes[node].selectedImage; }
    // Pictures set here may differ from the rule until RemapLists or a rebuild.
    void SetImages(NodeId node, std::uint8_t image, std::uint8_t selectedImage) {
        m_nodes[node].image = image;
        m_nodes[node].selectedImage = selectedImage;
        m_nodes[node].flags &= static_cast<std::uint8_t>(~kImagesByRule);
    }

    // Pictures that follow the rule for the node's item, as a build sets them.
    void SetImagesByRule(NodeId node, std::uint8_t image) {
        m_nodes[node].image = image;
        m_nodes[node].selectedImage = static_cast<std::uint8_t>(image + 1);
        m_nodes[node].flags |= kImagesByRule;
    }

    // A label of the node's own instead of the one derived from its item; nullptr when none.
    const ByteString* FixedLabel(NodeId node) const;
    void SetFixedLabel(NodeId node, ByteString label);
    void ClearFixedLabel(NodeId node);

    // Inserts a new node at `row` among the children of `parent` (row <= child count).
    // kRoot when the store is full.
    NodeId Insert(NodeId parent, std::uint32_t row, ItemAddress data, std::uint8_t image, std::uint8_t selectedImage);
    // Appends without moving any sibling; the fast path of a bulk build, whose
    // pictures follow the rule.
    NodeId Append(NodeId parent, ItemAddress data, std::uint8_t image, std::uint8_t selectedImage);
    // Room for `count` more children of `parent`, so a bulk build allocates once per parent.
    void ReserveChildren(NodeId parent, std::size_t count);
    void ReserveNodes(std::size_t count) { m_nodes.reserve(m_nodes.size() + count); }

    // Removes `node` with its whole subtree; later siblings move one row up.
    void Remove(NodeId node);
    // Takes `node` with its subtree from its parent and puts it at `row` among
    // the children of `newParent` as they are without it (row <= that count).
    // The subtree's nodes keep their ids, data and pictures. `newParent` must
    // not lie in the subtree.
    void Move(NodeId node, NodeId newParent, std::uint32_t row);
    void Clear();

    bool IsAncestor(NodeId ancestor, NodeId node) const;
    // The item whose data is `data`, by one pass over the node array; kRoot when none.
    NodeId FindData(ItemAddress data) const;

    // After lists were removed from `tmpl`: every item's data names the list that
    // its list has become (newList[old index]), pictures set since the last build go
    // back to the rule, and labels of the nodes' own give way to the derived ones.
    // The nodes then look as a fresh build from `tmpl` makes them. With
    // `picturesLater` the pictures stay and the nodes whose pictures were set
    // by hand are added to it, for PicturesByRule once every node's data is
    // current (positions too).
    void RemapLists(std::span<const std::uint16_t> newList, const Template& tmpl,
                    std::vector<NodeId>* picturesLater = nullptr);
    // The pictures of those of `nodes` that are still items go back to the rule.
    void PicturesByRule(std::span<const NodeId> nodes, const Template& tmpl);

private:
    static constexpr std::uint8_t kLive = 1;
    static constexpr std::uint8_t kFixedLabel = 2;
    static constexpr std::uint8_t kImagesByRule = 4;

    struct Node {
        NodeId parent = kRoot;  // for a free node: the next free node
        std::uint32_t row = 0;
        ItemAddress data = 0;
        std::uint32_t childSlot = 0;  // index into m_childSlots; 0 = no children yet
        std::uint8_t image = 0;
        std::uint8_t selectedImage = 0;
        std::uint8_t flags = 0;
    };
    static_assert(sizeof(Node) == 20, "a node is what a million-item tree pays per item");

    NodeId NewNode(NodeId parent, std::uint32_t row, ItemAddress data, std::uint8_t image, std::uint8_t selectedImage);
    std::vector<NodeId>& ChildVector(NodeId parent);
    void FreeNode(NodeId node);
    static void PictureByRule(Node& n, const Template& tmpl);

    std::vector<Node> m_nodes;                      // m_nodes[0] is the root
    std::vector<std::vector<NodeId>> m_childSlots;  // slot 0 holds the top-level items
    std::vector<std::uint32_t> m_freeSlots;
    NodeId m_freeNodes = kRoot;  // head of the free-node chain
    std::size_t m_itemCount = 0;
    std::unordered_map<NodeId, ByteString> m_fixedLabels;
};
