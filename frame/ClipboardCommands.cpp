// Copy and paste of subtrees through the system clipboard, also between two
// running editors. The block is parsed whole before anything is inserted, so a
// damaged block or a paste past the template's limits changes nothing.
#include "frame/ClipboardTransfer.h"
#include "frame/MainFrame.h"
#include "model/ClipBlock.h"
#include "tree/ItemRules.h"
#include "tree/TemplateTree.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <span>
#include <vector>

namespace {

// The pictures of pasted items come from the block's kinds, as the tree's own
// paste gives them: a kind byte of 2 shows the section pictures until the next
// rebuild, though the model keeps it as a parameter. The tree shows the
// subtree's items in the block's order.
void ShowPastedPictures(CTemplateTree& tree, TreeItem top, const ClipSubtree& subtree) {
    std::vector<TreeItem> pending{top};
    std::size_t node = 0;
    while (!pending.empty() && node < subtree.nodes.size()) {
        const TreeItem item = pending.back();
        pending.pop_back();
        const TemplateItem& source = subtree.nodes[node++].item;
        const int image = ImageIndexFor(source.kind, source.choiceOne);
        tree.SetItemImage(item, image, image + 1);
        if (!tree.ItemHasChildren(item)) continue;
        std::vector<TreeItem> children;
        for (TreeItem c = tree.GetChildItem(item); c; c = tree.GetNextSiblingItem(c)) children.push_back(c);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

}  // namespace

void CMainFrame::OnCopySection() { CopyToClipboard(1); }

bool CMainFrame::CopyToClipboard(int kibibytes) {
    try {
        if (!m_pTree) return false;
        const TreeItem selected = m_pTree->GetSelectedItem();
        if (!selected) return false;
        const std::size_t minimum = static_cast<std::size_t>(std::max(kibibytes, 1)) * kClipBlockUnit;
        std::unique_ptr<QMimeData> data = clipboard::SubtreeMimeData(
            m_template, m_pTree->GetItemData(selected), clipboard::MimeType(m_clipFormat), minimum);
        if (!data) return false;
        QClipboard* board = QGuiApplication::clipboard();
        const QMimeData* handed = data.get();
        // The clipboard owns the data from here on, whether it keeps them or not.
        board->setMimeData(data.release());
        // Platforms without a clipboard of their own (offscreen) keep the data
        // in-process and claim no ownership of a system clipboard.
        return board->ownsClipboard() || board->mimeData() == handed;
    } catch (...) {
        return false;
    }
}

void CMainFrame::OnPasteSection() {
    if (!m_pTree) return;
    const TreeItem selected = m_pTree->GetSelectedItem();
    if (!selected) return;
    std::size_t inserted = 0;
    try {
        const QString type = clipboard::MimeType(m_clipFormat);
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (!data || !data->hasFormat(type)) return;
        const QByteArray bytes = data->data(type);
        const std::optional<ClipSubtree> subtree = ParseClipBlock(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())));
        if (!subtree || !clipboard::FitsBeside(m_template, m_pTree->GetItemData(selected), *subtree)) return;

        // One step of the history, inserted item by item as the tree's own paste would.
        ItemAddress top = 0;
        const std::size_t before = m_template.ListCount();
        const bool pasted = m_history.PasteSubtree(m_template, m_pTree->GetItemData(selected), *subtree, top);
        inserted = pasted || m_template.ListCount() != before ? 1 : 0;
        if (!pasted) return;
        m_bModified = 1;
        ShowStructureChange(top);
        ShowPastedPictures(*m_pTree, m_pTree->GetSelectedItem(), *subtree);
    } catch (...) {
        // Out of memory half-way: what went in stays, and it is a change that
        // the close must ask about.
        if (inserted != 0) m_bModified = 1;
    }
}
