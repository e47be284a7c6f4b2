// The Edit menu and everything that makes a change undoable: the structural
// commands, the paste, the moves, the cut, the property and information edits
// all change the template through the frame's one TemplateHistory, and the
// tree is brought in step afterwards.
#include "frame/MainFrame.h"

#include "frame/FindBar.h"
#include "props/PropertyBar.h"
#include "res/resource.h"
#include "tree/ItemRules.h"
#include "tree/TemplateTree.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <utility>
#include <vector>

namespace {

using RowPath = std::vector<std::uint32_t>;

// Ctrl+Z and Ctrl+Y reach the template's history wherever the keyboard is in
// the window: the fields would otherwise take them for their own undo. Delete,
// Ctrl+C and Ctrl+V are the delete, copy and paste commands while the tree has
// the keyboard; in a field they keep their text meaning.
class EditKeys : public QObject {
public:
    EditKeys(CMainFrame& frame, CTemplateTree* tree) : QObject(&frame), m_frame(frame), m_tree(tree) {
        qApp->installEventFilter(this);
    }
    ~EditKeys() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (!widget || widget->window() != &m_frame) return false;
            const auto& key = static_cast<const QKeyEvent&>(*event);
            // Left unaccepted, the press goes to the window's undo and redo actions.
            return IsHistoryKey(key);
        }
        if (event->type() == QEvent::KeyPress && watched == m_tree) {
            const int command = TreeCommand(static_cast<const QKeyEvent&>(*event));
            if (command == 0) return false;
            m_frame.OnCommand(command);
            return true;
        }
        return false;
    }

private:
    static bool IsHistoryKey(const QKeyEvent& key) {
        const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
        if (mods == Qt::ControlModifier) return key.key() == Qt::Key_Z || key.key() == Qt::Key_Y;
        return mods == (Qt::ControlModifier | Qt::ShiftModifier) && key.key() == Qt::Key_Z;
    }
    static int TreeCommand(const QKeyEvent& key) {
        const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
        if (mods == Qt::NoModifier && key.key() == Qt::Key_Delete) return ID_DELETE_ITEM;
        if (mods != Qt::ControlModifier) return 0;
        if (key.key() == Qt::Key_C) return ID_COPY_SECTION;
        if (key.key() == Qt::Key_V) return ID_PASTE_SECTION;
        return 0;
    }

    CMainFrame& m_frame;
    CTemplateTree* m_tree;
};

// A merge key per item and text field: typing in one field of one item is one step.
MergeKey TypingKey(ItemAddress address, ItemField field) {
    return ((static_cast<MergeKey>(address) << 3) | static_cast<MergeKey>(field)) + 1;
}

MergeKey TypingKey(InfoField field) { return static_cast<MergeKey>(field) + 1; }

struct OpenRows {
    std::vector<RowPath> open;  // parents before their children
    int vertical = 0;
    int horizontal = 0;
};

OpenRows SaveOpenRows(const CTemplateTree& tree) {
    OpenRows rows;
    rows.vertical = tree.verticalScrollBar()->value();
    rows.horizontal = tree.horizontalScrollBar()->value();
    // Only open items are walked into: the cost follows what the tree shows.
    std::vector<std::pair<TreeItem, RowPath>> pending;
    std::uint32_t row = 0;
    for (TreeItem top = tree.GetRootItem(); top; top = tree.GetNextSiblingItem(top)) pending.push_back({top, {row++}});
    while (!pending.empty()) {
        auto [item, path] = std::move(pending.back());
        pending.pop_back();
        if (!tree.ItemHasChildren(item) || !tree.IsExpanded(item)) continue;
        rows.open.push_back(path);
        std::uint32_t childRow = 0;
        for (TreeItem child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child)) {
            RowPath childPath = path;
            childPath.push_back(childRow++);
            pending.push_back({child, std::move(childPath)});
        }
    }
    return rows;
}

TreeItem ItemAtRows(const CTemplateTree& tree, const RowPath& rows) {
    TreeItem item;
    for (std::size_t level = 0; level < rows.size(); ++level) {
        TreeItem child = level == 0 ? tree.GetRootItem() : tree.GetChildItem(item);
        if (level != 0 && !tree.ItemHasChildren(item)) return {};
        for (std::uint32_t r = 0; child && r < rows[level]; ++r) child = tree.GetNextSiblingItem(child);
        if (!child) return {};
        item = child;
    }
    return item;
}

void RestoreOpenRows(CTemplateTree& tree, const OpenRows& rows) {
    for (const RowPath& path : rows.open)
        if (const TreeItem item = ItemAtRows(tree, path); item && tree.ItemHasChildren(item)) tree.Expand(item, true);
    tree.verticalScrollBar()->setValue(rows.vertical);
    tree.horizontalScrollBar()->setValue(rows.horizontal);
}

QWidget* FocusedTextField(const QWidget& window) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != &window) return nullptr;
    return qobject_cast<QLineEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus) ? focus : nullptr;
}

}  // namespace

void CMainFrame::InstallEditKeys() {
    if (QAction* redo = m_actions.value(ID_EDIT_REDO))
        redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    new EditKeys(*this, m_pTree);
    // Typing into another field starts a step of its own.
    connect(qApp, &QApplication::focusChanged, this, [this] { m_history.BreakMerge(); });
    ResetHistory();
}

void CMainFrame::ResetHistory() {
    m_history.Clear();
    m_history.MarkSaved();
    m_infoSeen[0] = m_template.author;
    m_infoSeen[1] = m_template.organization;
    m_infoSeen[2] = m_template.date;
}

TreeItem CMainFrame::TreeItemAt(ItemAddress address) const {
    if (!m_pTree) return {};
    std::vector<TreeItem> pending;
    for (TreeItem top = m_pTree->GetRootItem(); top; top = m_pTree->GetNextSiblingItem(top)) pending.push_back(top);
    while (!pending.empty()) {
        const TreeItem item = pending.back();
        pending.pop_back();
        if (m_pTree->GetItemData(item) == address) return item;
        if (!m_pTree->ItemHasChildren(item)) continue;
        for (TreeItem child = m_pTree->GetChildItem(item); child; child = m_pTree->GetNextSiblingItem(child))
            pending.push_back(child);
    }
    return {};
}

void CMainFrame::ShowStructureChange(std::optional<ItemAddress> select) {
    if (!m_pTree) return;
    const OpenRows rows = SaveOpenRows(*m_pTree);
    m_pTree->DeleteAllItems();
    m_pTree->RebuildTree();
    RestoreOpenRows(*m_pTree, rows);
    TreeItem item = select ? TreeItemAt(*select) : TreeItem{};
    if (!item) item = m_pTree->GetRootItem();
    m_pTree->SelectItem(item);
}

void CMainFrame::NewItemThroughHistory(std::uint8_t kind, bool asChild) {
    // A create command counts as a change whether or not the tree changed.
    m_bModified = 1;
    if (!m_pTree) return;
    const TreeItem selected = m_pTree->GetSelectedItem();
    // The list limit is the command's, also for a sibling, which creates no list.
    if (!selected || m_template.ListCount() >= MaxListCount) return;
    ItemAddress newAddress = 0;
    bool siblingsShifted = false;
    if (!m_history.InsertItem(m_template, m_pTree->GetItemData(selected), asChild, kind, newAddress,
                              siblingsShifted))
        return;
    ShowStructureChange(newAddress);
}

bool CMainFrame::DeleteThroughHistory(EditKind as) {
    if (!m_pTree) return false;
    const TreeItem selected = m_pTree->GetSelectedItem();
    if (!selected) return false;
    // The selection goes where the tree's own delete sends it: the next
    // sibling, else the previous one, else the parent. Their rows stay the
    // same through the rebuild, their addresses may not.
    RowPath after;
    {
        RowPath rows;
        for (TreeItem i = selected; i; i = m_pTree->GetParentItem(i)) {
            std::uint32_t row = 0;
            for (TreeItem s = m_pTree->GetPrevSiblingItem(i); s; s = m_pTree->GetPrevSiblingItem(s)) ++row;
            rows.insert(rows.begin(), row);
        }
        after = rows;
        if (!m_pTree->GetNextSiblingItem(selected)) {
            if (m_pTree->GetPrevSiblingItem(selected))
                --after.back();
            else
                after.pop_back();
        }
    }
    if (!m_history.DeleteItem(m_template, m_pTree->GetItemData(selected), as)) return false;
    OpenRows rows = SaveOpenRows(*m_pTree);
    m_pTree->DeleteAllItems();
    m_pTree->RebuildTree();
    RestoreOpenRows(*m_pTree, rows);
    TreeItem item = ItemAtRows(*m_pTree, after);
    if (!item) item = m_pTree->GetRootItem();
    m_pTree->SelectItem(item);
    return true;
}

void CMainFrame::ShowHistoryChange(const HistoryChange& change) {
    switch (change.scope) {
        case HistoryChange::Scope::Nothing:
        case HistoryChange::Scope::Refused:
            return;
        case HistoryChange::Scope::Structure:
            ShowStructureChange(change.select);
            break;
        case HistoryChange::Scope::Properties: {
            const TreeItem item = change.select ? TreeItemAt(*change.select) : TreeItem{};
            const TemplateItem* shown = change.select ? m_template.ItemAt(*change.select) : nullptr;
            if (!m_pTree || !item || !shown) break;
            m_pTree->SetItemText(item, TreeLabel::FromItem());
            const int image = ImageIndexFor(shown->kind, shown->choiceOne);
            m_pTree->SetItemImage(item, image, image + 1);
            if (m_pTree->GetSelectedItem() != item)
                m_pTree->SelectItem(item);
            else
                m_pTree->OnSelChanged();
            break;
        }
        case HistoryChange::Scope::Information: {
            m_infoSeen[0] = m_template.author;
            m_infoSeen[1] = m_template.organization;
            m_infoSeen[2] = m_template.date;
            if (m_wndPropertyBar) m_wndPropertyBar->ShowInfo();
            break;
        }
    }
    m_bModified = m_history.IsAtSavedState() ? 0 : 1;
}

void CMainFrame::OnEditUndo() { ShowHistoryChange(m_history.Undo(m_template)); }

void CMainFrame::OnEditRedo() { ShowHistoryChange(m_history.Redo(m_template)); }

void CMainFrame::OnCutSection() {
    // On a Russian-only layout Ctrl+Ч reaches this action even in a field; there
    // it keeps its text meaning.
    if (QWidget* field = FocusedTextField(*this)) {
        QMetaObject::invokeMethod(field, "cut");
        return;
    }
    if (!CopyToClipboard(1)) return;
    if (DeleteThroughHistory(EditKind::Cut)) m_bModified = 1;
}

void CMainFrame::OnMoveItem(MoveDirection direction) {
    if (!m_pTree) return;
    const TreeItem selected = m_pTree->GetSelectedItem();
    if (!selected) return;
    ItemAddress newAddress = 0;
    if (!m_history.MoveItem(m_template, m_pTree->GetItemData(selected), direction, newAddress)) return;
    ShowStructureChange(newAddress);
    m_bModified = 1;
}

void CMainFrame::OnFind() {
    if (m_findBar) m_findBar->Open();
}

void CMainFrame::OnExpandAll(bool open) {
    if (!m_pTree) return;
    if (open)
        m_pTree->ExpandAll();
    else
        m_pTree->CollapseAll();
}

void CMainFrame::RecordInfoEdits() {
    const ByteString* now[3] = {&m_template.author, &m_template.organization, &m_template.date};
    for (int i = 0; i < 3; ++i) {
        if (*now[i] == m_infoSeen[i]) continue;
        const auto field = static_cast<InfoField>(i);
        m_history.RecordInfoEdit(field, m_infoSeen[i], *now[i], TypingKey(field));
        m_infoSeen[i] = *now[i];
    }
}

void CMainFrame::OnPropertiesEdited(const ByteString& name, const ByteString& text, int choiceOne, int newLine,
                                    int tab) {
    m_bModified = 1;
    if (!m_pTree) return;
    const TreeItem selected = m_pTree->GetSelectedItem();
    const ItemAddress address = selected ? m_pTree->GetItemData(selected) : 0;
    const TemplateItem* item = selected ? m_template.ItemAt(address) : nullptr;
    if (!item) {
        m_pTree->ApplyProperties(name, text, static_cast<std::uint8_t>(choiceOne),
                                 static_cast<std::uint8_t>(newLine), static_cast<std::uint8_t>(tab));
        return;
    }
    const TemplateItem before = *item;
    m_pTree->ApplyProperties(name, text, static_cast<std::uint8_t>(choiceOne), static_cast<std::uint8_t>(newLine),
                             static_cast<std::uint8_t>(tab));
    const TemplateItem* after = m_template.ItemAt(address);
    if (!after) return;
    if (before.name != after->name)
        m_history.RecordPropertyEdit(address, ItemField::Name, before.name, after->name,
                                     TypingKey(address, ItemField::Name));
    if (before.text != after->text)
        m_history.RecordPropertyEdit(address, ItemField::Text, before.text, after->text,
                                     TypingKey(address, ItemField::Text));
    // Every click on a check box or a choice is a step of its own.
    if (before.choiceOne != after->choiceOne)
        m_history.RecordPropertyEdit(address, ItemField::ChoiceOne, before.choiceOne, after->choiceOne, kNoMerge);
    if (before.newLine != after->newLine)
        m_history.RecordPropertyEdit(address, ItemField::NewLine, before.newLine, after->newLine, kNoMerge);
    if (before.tab != after->tab)
        m_history.RecordPropertyEdit(address, ItemField::Tab, before.tab, after->tab, kNoMerge);
}
