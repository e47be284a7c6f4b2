/*
 * Presents the node store to Qt as a one-column tree model and announces each change of the store
 * to the views. Reads go from a QModelIndex to a node through its internal id, then to the store,
 * and for labels on to the template, so no label text is cached here. Writes check the node first,
 * then change the store between the matching begin and end signals, or follow the change with
 * dataChanged. Code that alters the store without these signals would leave views with stale rows.
 */
#include "tree/TreeItemModel.h"

#include "model/Cp1251.h"
#include "tree/ItemRules.h"

#include <utility>

TreeItemModel::TreeItemModel(const Template& tmpl, QObject* parent) : QAbstractItemModel(parent), m_tmpl(tmpl) {
}

QModelIndex TreeItemModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column != 0) return {};
    const NodeId p = NodeOf(parent);
    if (!m_nodes.IsNode(p)) return {};
    const auto children = m_nodes.Children(p);
    if (static_cast<std::size_t>(row) >= children.size()) return {};
    // The internal id carries the node, so NodeOf needs no search and the same node is found
    // whatever row the index was made with.
    return createIndex(row, 0, quintptr{children[static_cast<std::size_t>(row)]});
}

QModelIndex TreeItemModel::parent(const QModelIndex& child) const {
    const NodeId node = NodeOf(child);
    // For a top-level item the parent is the root, which is no item, so IndexOf yields the invalid
    // index that Qt expects there.
    if (!m_nodes.IsItem(node)) return {};
    return IndexOf(m_nodes.Parent(node));
}

int TreeItemModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0) return 0;
    const NodeId p = NodeOf(parent);
    return m_nodes.IsNode(p) ? static_cast<int>(m_nodes.Children(p).size()) : 0;
}

int TreeItemModel::columnCount(const QModelIndex& parent) const {
    return parent.column() > 0 ? 0 : 1;
}

bool TreeItemModel::hasChildren(const QModelIndex& parent) const {
    return rowCount(parent) > 0;
}

QModelIndex TreeItemModel::IndexOf(NodeId node) const {
    if (!m_nodes.IsItem(node)) return {};
    return createIndex(static_cast<int>(m_nodes.Row(node)), 0, quintptr{node});
}

TreeItemModel::NodeId TreeItemModel::NodeOf(const QModelIndex& index) const {
    if (!index.isValid()) return TreeNodes::kRoot;
    return static_cast<NodeId>(index.internalId());
}

ByteString TreeItemModel::Label(NodeId node) const {
    if (!m_nodes.IsItem(node)) return {};
    // A text of the item's own wins; the template is consulted only without one.
    if (const ByteString* fixed = m_nodes.FixedLabel(node)) return *fixed;
    // The item data may name nothing for a moment while a command is halfway.
    const TemplateItem* item = m_tmpl.ItemAt(m_nodes.Data(node));
    return item ? ByteString(LabelOf(*item)) : ByteString{};
}

QVariant TreeItemModel::data(const QModelIndex& index, int role) const {
    const NodeId node = NodeOf(index);
    if (!m_nodes.IsItem(node)) return {};
    switch (role) {
    case Qt::DisplayRole: return QString::fromStdU16String(cp1251::ToUtf16(Label(node)));
    case Qt::DecorationRole: return IconFor(m_nodes.Image(node), m_nodes.SelectedImage(node));
    case ItemDataRole: return QVariant::fromValue<uint>(m_nodes.Data(node));
    case ImageRole: return int{m_nodes.Image(node)};
    case SelectedImageRole: return int{m_nodes.SelectedImage(node)};
    default: return {};
    }
}

Qt::ItemFlags TreeItemModel::flags(const QModelIndex& index) const {
    // Selectable only: no label editing, no check boxes, nothing to drag or drop.
    if (!m_nodes.IsItem(NodeOf(index))) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void TreeItemModel::SetImageList(std::vector<QPixmap> images) {
    m_images = std::move(images);
    // The cached icons were built from the old pictures and would go on being shown.
    m_iconCache = {};
    if (m_nodes.ItemCount() != 0) {
        const int rows = rowCount();
        // Every row may show a new picture; the view repaints what is visible.
        emit dataChanged(index(0, 0), index(rows - 1, 0), {Qt::DecorationRole});
    }
}

QIcon TreeItemModel::IconFor(std::uint8_t image, std::uint8_t selectedImage) const {
    // An index beyond the loaded pictures gives a null pixmap instead of reading past the vector.
    const auto pixmap = [this](std::uint8_t i) { return i < m_images.size() ? m_images[i] : QPixmap(); };
    const auto build = [&] {
        QIcon icon;
        icon.addPixmap(pixmap(image), QIcon::Normal);
        icon.addPixmap(pixmap(selectedImage), QIcon::Selected);
        return icon;
    };
    if (m_images.empty()) return {};
    // The cache slot is image * 8 + selectedImage: 2 and 3 share slot 19, and 7 and 7 give the
    // last, 63. An index of 8 or more would collide with another pair (0 and 8 land on the slot of
    // 1 and 0), so such icons are built anew each time.
    if (image >= 8 || selectedImage >= 8) return build();
    QIcon& cached = m_iconCache[image * 8u + selectedImage];
    if (cached.isNull()) cached = build();
    return cached;
}

void TreeItemModel::EmitChanged(NodeId node, const QList<int>& roles) {
    const QModelIndex i = IndexOf(node);
    emit dataChanged(i, i, roles);
}

TreeItemModel::NodeId TreeItemModel::InsertNode(NodeId parent, std::uint32_t row, ItemAddress data, std::uint8_t image,
                                                std::uint8_t selectedImage) {
    // Refusal comes before beginInsertRows, since a begin without its end would leave the views
    // waiting. The root returned then names no item. The row is not checked here: it must be at
    // most the parent's child count.
    if (!m_nodes.IsNode(parent) || m_nodes.IsFull()) return TreeNodes::kRoot;
    beginInsertRows(IndexOf(parent), static_cast<int>(row), static_cast<int>(row));
    const NodeId node = m_nodes.Insert(parent, row, data, image, selectedImage);
    endInsertRows();
    return node;
}

void TreeItemModel::RemoveNode(NodeId node) {
    if (!m_nodes.IsItem(node)) return;
    // Row and parent are read while the node still exists; beginRemoveRows needs both before the
    // store changes.
    const int row = static_cast<int>(m_nodes.Row(node));
    beginRemoveRows(IndexOf(m_nodes.Parent(node)), row, row);
    m_nodes.Remove(node);
    endRemoveRows();
}

// Every check precedes the first change, so false means that neither rows nor data were touched.
// The new addresses are written inside the move, so views never see the row in its new place with
// its old address.
bool TreeItemModel::MoveNode(NodeId node, NodeId newParent, std::uint32_t row, std::span<const NodeId> rewritten,
                             std::span<const ItemAddress> data) {
    if (!m_nodes.IsItem(node) || !m_nodes.IsNode(newParent) || newParent == node ||
        m_nodes.IsAncestor(node, newParent) || rewritten.size() != data.size())
        return false;
    const NodeId oldParent = m_nodes.Parent(node);
    const std::uint32_t from = m_nodes.Row(node);
    // `row` counts positions with the node already taken out: under its own parent with 5
    // children, 0 to 4 are valid; under another parent with 5, 0 to 5.
    const std::size_t room = m_nodes.Children(newParent).size() - (oldParent == newParent ? 1u : 0u);
    if (row > room) return false;
    const auto rewrite = [&] {
        for (std::size_t k = 0; k < rewritten.size(); ++k) {
            if (!m_nodes.IsItem(rewritten[k])) continue;
            m_nodes.SetData(rewritten[k], data[k]);
            // An address that names no item leaves the node's pictures as they were.
            if (const TemplateItem* item = m_tmpl.ItemAt(data[k]))
                m_nodes.SetImagesByRule(rewritten[k], ImageIndexFor(item->kind, item->choiceOne));
        }
    };
    // beginMoveRows refuses a move onto the same place, yet addresses may still need rewriting, so
    // this case is announced as a layout change.
    if (oldParent == newParent && row == from) {
        emit layoutAboutToBeChanged();
        rewrite();
        emit layoutChanged();
        return true;
    }
    // Qt counts the destination among the children as they are with the row still there.
    const int destination = static_cast<int>(oldParent == newParent && row > from ? row + 1 : row);
    if (!beginMoveRows(IndexOf(oldParent), static_cast<int>(from), static_cast<int>(from), IndexOf(newParent),
                       destination))
        return false;
    m_nodes.Move(node, newParent, row);
    rewrite();
    endMoveRows();
    return true;
}

void TreeItemModel::Clear() {
    // A reset: the selection model forgets its selection without reporting a change.
    beginResetModel();
    m_nodes.Clear();
    // The pictures put off by RemapLists belong to the nodes just dropped and must not reach later
    // nodes that reuse their indices.
    m_picturesLater.clear();
    endResetModel();
}

// Takes over a store built elsewhere in one reset, so views drop their old indexes instead of
// hearing of each row.
void TreeItemModel::AdoptNodes(TreeNodes&& nodes) {
    beginResetModel();
    m_nodes = std::move(nodes);
    m_picturesLater.clear();
    endResetModel();
}

void TreeItemModel::SetData(NodeId node, ItemAddress data) {
    if (!m_nodes.IsItem(node)) return;
    m_nodes.SetData(node, data);
    // The label is derived through the data, so it may change with it.
    EmitChanged(node, {Qt::DisplayRole, ItemDataRole});
}

void TreeItemModel::SetImages(NodeId node, std::uint8_t image, std::uint8_t selectedImage) {
    if (!m_nodes.IsItem(node)) return;
    m_nodes.SetImages(node, image, selectedImage);
    EmitChanged(node, {Qt::DecorationRole, ImageRole, SelectedImageRole});
}

void TreeItemModel::SetFixedLabel(NodeId node, ByteString label) {
    if (!m_nodes.IsItem(node)) return;
    m_nodes.SetFixedLabel(node, std::move(label));
    EmitChanged(node, {Qt::DisplayRole});
}

void TreeItemModel::UseDerivedLabel(NodeId node) {
    if (!m_nodes.IsItem(node)) return;
    m_nodes.ClearFixedLabel(node);
    EmitChanged(node, {Qt::DisplayRole});
}

// Nodes and rows stay where they are, so persistent indexes, and with them selection and open
// items, remain valid without being updated. With `pictures` false, the picture work is gathered
// in m_picturesLater until PicturesByRule runs.
void TreeItemModel::RemapLists(std::span<const std::uint16_t> newList, bool pictures) {
    emit layoutAboutToBeChanged();
    m_nodes.RemapLists(newList, m_tmpl, pictures ? nullptr : &m_picturesLater);
    emit layoutChanged();
}

void TreeItemModel::PicturesByRule() {
    if (m_picturesLater.empty()) return;
    m_nodes.PicturesByRule(m_picturesLater, m_tmpl);
    m_picturesLater.clear();
    // Any row may show a new picture; the view repaints what it shows.
    if (const int rows = rowCount(); rows != 0) emit dataChanged(index(0, 0), index(rows - 1, 0), {Qt::DecorationRole});
}

// Reports the whole batch as one range when it ends: changes in rows 2 and 7 emit 2 to 7. First
// above last means that nothing changed. Rows under the parent must not shift while a batch is
// open, since the recorded numbers are resolved only here.
TreeItemModel::DataBatch::~DataBatch() {
    if (m_firstRow > m_lastRow) return;
    const QModelIndex parent = m_model.IndexOf(m_parent);
    emit m_model.dataChanged(m_model.index(static_cast<int>(m_firstRow), 0, parent),
                             m_model.index(static_cast<int>(m_lastRow), 0, parent), {Qt::DisplayRole, ItemDataRole});
}

void TreeItemModel::DataBatch::Set(NodeId child, ItemAddress data) {
    TreeNodes& nodes = m_model.m_nodes;
    // A dataChanged range lies under a single parent, so children of another are ignored;
    // unchanged data must not widen the range.
    if (!nodes.IsItem(child) || nodes.Parent(child) != m_parent || nodes.Data(child) == data) return;
    nodes.SetData(child, data);
    const std::uint32_t row = nodes.Row(child);
    if (row < m_firstRow) m_firstRow = row;
    if (row > m_lastRow) m_lastRow = row;
}

TreeItemModel::SubtreeInsert::SubtreeInsert(TreeItemModel& model, NodeId parent, std::uint32_t row)
    : BulkAppend(model), m_parent(parent), m_row(row) {
    // One row is announced however large the subtree: Qt takes whatever lies below a new row as
    // arriving with it.
    m_model.beginInsertRows(m_model.IndexOf(parent), static_cast<int>(row), static_cast<int>(row));
}
