#include "frame/ClipboardTransfer.h"

#include <QByteArray>
#include <QMimeData>
#include <QString>

#include <algorithm>
#include <vector>

namespace clipboard {

QString MimeType(const QString& formatName) {
    return formatName;
}

std::unique_ptr<QMimeData> SubtreeMimeData(const Template& tmpl, ItemAddress address, const QString& mimeType,
                                           std::size_t minimumBytes) {
    std::vector<std::uint8_t> block;
    if (!WriteClipBlock(tmpl, address, block)) return nullptr;
    if (block.size() < minimumBytes) block.resize(minimumBytes, 0);
    auto data = std::make_unique<QMimeData>();
    data->setData(mimeType,
                  QByteArray(reinterpret_cast<const char*>(block.data()), static_cast<qsizetype>(block.size())));
    return data;
}

bool FitsBeside(const Template& tmpl, ItemAddress target, const ClipSubtree& subtree) {
    if (subtree.nodes.empty() || tmpl.ItemAt(target) == nullptr) return false;
    if (tmpl.ItemCount(AddressList(target)) >= MaxItemsPerList) return false;
    // Each pasted item with children gets a fresh list; the children themselves
    // always find room there, since a list block counts at most 65535 of them.
    return subtree.newListCount <= MaxListCount - std::min(tmpl.ListCount(), MaxListCount);
}

TreeItem InsertSubtree(const ClipSubtree& subtree, TreeItem target, const InsertCopied& insert, std::size_t& inserted) {
    inserted = 0;
    if (subtree.nodes.empty()) return {};
    // The new tree item of every node; a node's parent always comes before it.
    std::vector<TreeItem> created(subtree.nodes.size());
    for (std::size_t i = 0; i < subtree.nodes.size(); ++i) {
        const ClipNode& node = subtree.nodes[i];
        const bool top = node.parent == ClipNode::npos;
        const TreeItem item = insert(node.item, top ? target : created[node.parent], !top);
        if (!item) break;
        created[i] = item;
        ++inserted;
    }
    return created.front();
}

}  // namespace clipboard
