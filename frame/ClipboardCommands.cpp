// Copy and paste of subtrees through the system clipboard, also between two
// running editors. The block is parsed whole before anything is inserted, so a
// damaged block or a paste past the template's limits changes nothing.
#include "frame/ClipboardTransfer.h"
#include "frame/MainFrame.h"
#include "model/ClipBlock.h"
#include "tree/TemplateTree.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <span>

void CMainFrame::OnCopySection() {
    CopyToClipboard(1);
}

bool CMainFrame::CopyToClipboard(int kibibytes) {
    try {
        if (!m_pTree) return false;
        const TreeItem selected = m_pTree->GetSelectedItem();
        if (!selected) return false;
        const std::size_t minimum = static_cast<std::size_t>(std::max(kibibytes, 1)) * kClipBlockUnit;
        std::unique_ptr<QMimeData> mime = clipboard::SubtreeMimeData(m_template, m_pTree->GetItemData(selected),
                                                                     clipboard::MimeType(m_clipFormat), minimum);
        if (!mime) return false;
        QClipboard* board = QGuiApplication::clipboard();
        const QMimeData* handed = mime.get();
        // The clipboard owns the data from here on, whether it keeps them or not.
        board->setMimeData(mime.release());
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
    // The pasted top item stands right after the selection; the whole paste is
    // one step of the history.
    const ItemAddress target = m_pTree->GetItemData(selected);
    bool recorded = false;
    const auto recordPaste = [&] {
        const TreeItem top = m_pTree->GetNextSiblingItem(selected);
        if (recorded || !top) return;
        recorded = true;
        m_history.RecordPaste(target, m_pTree->GetItemData(top));
    };
    try {
        const QString type = clipboard::MimeType(m_clipFormat);
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        if (!mime || !mime->hasFormat(type)) return;
        const QByteArray bytes = mime->data(type);
        const std::optional<ClipSubtree> subtree = ParseClipBlock(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())));
        if (!subtree || !clipboard::FitsBeside(m_template, m_pTree->GetItemData(selected), *subtree)) return;

        const TreeItem top = clipboard::InsertSubtree(
            *subtree, selected,
            [this](const TemplateItem& source, TreeItem where, bool asChild) {
                return m_pTree->InsertCopiedItem(source, where, asChild);
            },
            inserted);
        if (!top) return;
        m_bModified = 1;
        recordPaste();
        m_pTree->SelectItem(top);
    } catch (...) {
        // Out of memory half-way: what went in stays, and it is a change that
        // the close must ask about and undo can take back.
        if (inserted != 0) {
            m_bModified = 1;
            try {
                recordPaste();
            } catch (...) {
                // The history cleared itself: nothing to undo, nothing wrong.
            }
        }
    }
}
