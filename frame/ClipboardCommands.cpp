// Copy and paste of subtrees through the system clipboard, also between two
// running editors; a copy carries the subtree as readable text and HTML too. The block is parsed whole before anything
// is inserted, so a damaged block or a paste past the template's limits changes nothing.
#include "frame/ClipboardTransfer.h"
#include "frame/MainFrame.h"
#include "model/ClipBlock.h"
#include "model/SubtreePaste.h"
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
        clipboard::AddReadableForms(*mime, m_template, m_pTree->GetItemData(selected));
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
    PasteFromClipboard(PastePlace::Beside);
}

void CMainFrame::PasteFromClipboard(PastePlace place) {
    if (!m_pTree) return;
    const TreeItem selected = m_pTree->GetSelectedItem();
    if (!selected) return;
    const std::uint64_t stateBefore = History().StateId();
    try {
        const QString type = clipboard::MimeType(m_clipFormat);
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        if (!mime || !mime->hasFormat(type)) return;
        const QByteArray bytes = mime->data(type);
        const std::optional<ClipSubtree> subtree = ParseClipBlock(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())));
        if (!subtree) return;
        // The pasted top item stands right after the selection, or last under
        // it; the whole paste is one step of the history.
        const TreeItem top = m_pTree->PasteSubtree(*subtree, selected, place);
        if (!top) {
            const TemplateItem* target = m_template.ItemAt(m_pTree->GetItemData(selected));
            if (place == PastePlace::AsChild && target &&
                !SubtreeFits(m_template, m_pTree->GetItemData(selected), place, *subtree))
                AfterEdit(EditHistory::Outcome::AtLimit);
            return;
        }
        m_bModified = 1;
        // Selecting the top item opens the target it went under.
        m_pTree->SelectItem(top);
    } catch (...) {
        // Out of memory half-way: what went in stays, and it is a change that
        // the close must ask about and undo can take back.
        if (History().StateId() != stateBefore) m_bModified = 1;
    }
}

void CMainFrame::OnDropOwnItem(ItemAddress item, TreeDragDrop::Landing landing, bool copy) {
    AfterEdit(copy ? m_editHistory.CopyItemTo(item, landing.target, landing.place)
                   : m_editHistory.MoveItemTo(item, landing.target, landing.place));
}

void CMainFrame::OnDropBlock(const QByteArray& block, TreeDragDrop::Landing landing) {
    if (!m_pTree) return;
    const std::uint64_t stateBefore = History().StateId();
    try {
        const std::optional<ClipSubtree> subtree = ParseClipBlock(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(block.constData()), static_cast<std::size_t>(block.size())));
        const TreeItem target = m_pTree->FindItemByAddress(landing.target);
        if (!subtree || !target) return;
        if (!SubtreeFits(m_template, landing.target, landing.place, *subtree)) {
            AfterEdit(EditHistory::Outcome::AtLimit);
            return;
        }
        const TreeItem top = m_pTree->PasteSubtree(*subtree, target, landing.place);
        if (!top) return;
        m_bModified = 1;
        m_pTree->SelectItem(top);
    } catch (...) {
        // As in the paste: what went in stays and can be undone.
        if (History().StateId() != stateBefore) m_bModified = 1;
    }
}
