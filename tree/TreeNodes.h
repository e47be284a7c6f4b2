// The structure behind the tree control: compact nodes in one array, children of
// each parent as an index vector (or, as BuildTreeNodes leaves them, a range of
// one shared array). A node holds its parent, its row, its item data and its two
// image indices; labels are not copied here but derived from the template
// through the item data (a label of its own is the rare exception).
//
// Standard C++ only; the Qt model in TreeItemModel adapts it and sends the signals.
#pragma once

#include "model/Template.h"

#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <unordered_map>
#include <utility>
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

    // Trivial, so that a new node array stays untouched until its nodes are
    // written (see Uninitialised); Node{} is all zeros.
    struct Node {
        NodeId parent;  // for a free node: the next free node
        std::uint32_t row;
        ItemAddress data;
        std::uint32_t childSlot;  // index into m_childSlots (0 = no children yet), or see kBuiltChildren
        std::uint8_t image;
        std::uint8_t selectedImage;
        std::uint8_t flags;
    };
    static_assert(sizeof(Node) == 20, "a node is what a million-item tree pays per item");
    static_assert(std::is_trivially_default_constructible_v<Node>);

    // Grows a vector without writing the new elements: a bulk build sizes the
    // node array once, and each of its threads is the first to touch the pages
    // of the nodes it fills, so that their page faults are taken in parallel.
    template <typename T>
    struct Uninitialised : std::allocator<T> {
        template <typename U>
        struct rebind {
            using other = Uninitialised<U>;
        };
        Uninitialised() = default;
        template <typename U>
        Uninitialised(const Uninitialised<U>&) noexcept {}
        template <typename U>
        void construct(U* p) noexcept {
            ::new (static_cast<void*>(p)) U;
        }
        template <typename U, typename... Args>
        void construct(U* p, Args&&... args) {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    };

    // A childSlot with this bit names a BuiltRange: children as a bulk build
    // laid them out, all in one array, until a change copies them into a
    // child slot of their own. A million items then take no heap block per parent.
    static constexpr std::uint32_t kBuiltChildren = 0x80000000u;
    struct BuiltRange {
        std::uint32_t first;  // index into m_builtChildren
        std::uint32_t count;
    };

    friend class TreeNodesFill;  // the bulk build, tree/TreeNodesBuild.cpp

    NodeId NewNode(NodeId parent, std::uint32_t row, ItemAddress data, std::uint8_t image, std::uint8_t selectedImage);
    std::vector<NodeId>& ChildVector(NodeId parent);
    void FreeNode(NodeId node);
    static void PictureByRule(Node& n, const Template& tmpl);

    std::vector<Node, Uninitialised<Node>> m_nodes;  // m_nodes[0] is the root
    std::vector<std::vector<NodeId>> m_childSlots;   // slot 0 holds the top-level items
    std::vector<NodeId, Uninitialised<NodeId>> m_builtChildren;
    std::vector<BuiltRange, Uninitialised<BuiltRange>> m_builtRanges;
    std::vector<std::uint32_t> m_freeSlots;
    NodeId m_freeNodes = kRoot;  // head of the free-node chain
    std::size_t m_itemCount = 0;
    std::unordered_map<NodeId, ByteString> m_fixedLabels;
};
