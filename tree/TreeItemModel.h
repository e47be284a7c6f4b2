// The Qt item model of the tree control: a thin adapter over TreeNodes that
// derives labels from the template and icons from the image list, and sends
// exactly the signals each change needs, so the view and selection model stay
// in step. Nothing here knows about template editing; CTemplateTree does that.
#pragma once

#include "tree/TreeNodes.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QPixmap>

#include <array>
#include <vector>

class TreeItemModel : public QAbstractItemModel {
    Q_OBJECT
public:
    using NodeId = TreeNodes::NodeId;

    // Roles beside DisplayRole (the label) and DecorationRole (the icon).
    enum Role : int {
        ItemDataRole = Qt::UserRole + 1,  // the ItemAddress, as uint
        ImageRole,                        // the normal image index, as int
        SelectedImageRole,                // the selected image index, as int
    };

    explicit TreeItemModel(const Template& tmpl, QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const TreeNodes& Nodes() const { return m_nodes; }
    // The index of an item node; invalid for the root and for anything that is no item.
    QModelIndex IndexOf(NodeId node) const;
    // The node behind an index; the root for an invalid index.
    NodeId NodeOf(const QModelIndex& index) const;
    ByteString Label(NodeId node) const;

    // The pictures that image indices name.
    void SetImageList(std::vector<QPixmap> images);
    const std::vector<QPixmap>& ImageList() const { return m_images; }

    // Each change sends its own signals. InsertNode returns the root when the store is full.
    NodeId InsertNode(NodeId parent, std::uint32_t row, ItemAddress data, std::uint8_t image,
                      std::uint8_t selectedImage);
    void RemoveNode(NodeId node);
    // TreeNodes::Move, announced as a move of one row; false, nothing
    // changed, for a node that cannot go there. The nodes `rewritten` (the
    // moved one and any below it) take their `data` on the way, and the
    // pictures of their items as a build gives them: the rows that move carry
    // their new data.
    bool MoveNode(NodeId node, NodeId newParent, std::uint32_t row, std::span<const NodeId> rewritten = {},
                  std::span<const ItemAddress> data = {});
    void Clear();
    // Replaces every node with `nodes` (built from this model's template, see
    // BuildTreeNodes), announced as one reset.
    void AdoptNodes(TreeNodes&& nodes);
    void SetData(NodeId node, ItemAddress data);
    void SetImages(NodeId node, std::uint8_t image, std::uint8_t selectedImage);
    void SetFixedLabel(NodeId node, ByteString label);
    // Back to the label derived from the item; also tells the view that the item's
    // fields may have changed underneath.
    void UseDerivedLabel(NodeId node);

    // After lists were removed from or added to the template: see
    // TreeNodes::RemapLists. Rows stay where they are; the view lays everything
    // out afresh.
    // Without `pictures` the pictures set by hand stay until PicturesByRule,
    // which follows once every node's data is current.
    void RemapLists(std::span<const std::uint16_t> newList, bool pictures = true);
    void PicturesByRule();

    // New data for many children of one parent, announced as one change.
    class DataBatch {
    public:
        DataBatch(TreeItemModel& model, NodeId parent) : m_model(model), m_parent(parent) {}
        DataBatch(const DataBatch&) = delete;
        DataBatch& operator=(const DataBatch&) = delete;
        ~DataBatch();
        void Set(NodeId child, ItemAddress data);

    private:
        TreeItemModel& m_model;
        NodeId m_parent;
        std::uint32_t m_firstRow = UINT32_MAX;
        std::uint32_t m_lastRow = 0;
    };

    // Adds nodes without telling the view; the insertion below announces what
    // it adds as a whole.
    class BulkAppend {
    public:
        BulkAppend(const BulkAppend&) = delete;
        BulkAppend& operator=(const BulkAppend&) = delete;
        // Adds the last child of `parent` (the root for a top-level item).
        NodeId Append(NodeId parent, ItemAddress data, std::uint8_t image, std::uint8_t selectedImage) {
            return m_model.m_nodes.Append(parent, data, image, selectedImage);
        }
        void ReserveChildren(NodeId parent, std::size_t count) { m_model.m_nodes.ReserveChildren(parent, count); }

    protected:
        explicit BulkAppend(TreeItemModel& model) : m_model(model) {}
        ~BulkAppend() = default;
        TreeItemModel& m_model;
    };

    // One row inserted at `row` of `parent` with a whole subtree below it,
    // announced to the view as that one row: Top makes the row once, Append
    // then adds the items below it in pre-order.
    class SubtreeInsert : public BulkAppend {
    public:
        SubtreeInsert(TreeItemModel& model, NodeId parent, std::uint32_t row);
        ~SubtreeInsert() { m_model.endInsertRows(); }
        NodeId Top(ItemAddress data, std::uint8_t image, std::uint8_t selectedImage) {
            return m_model.m_nodes.Insert(m_parent, m_row, data, image, selectedImage);
        }

    private:
        NodeId m_parent;
        std::uint32_t m_row;
    };

private:
    QIcon IconFor(std::uint8_t image, std::uint8_t selectedImage) const;
    void EmitChanged(NodeId node, const QList<int>& roles);

    const Template& m_tmpl;
    TreeNodes m_nodes;
    std::vector<QPixmap> m_images;
    mutable std::array<QIcon, 64> m_iconCache;  // by image * 8 + selected image, both below 8
    // After a RemapLists without pictures: the nodes whose pictures PicturesByRule sets.
    std::vector<NodeId> m_picturesLater;
};
