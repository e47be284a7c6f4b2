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
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>

#include <utility>
#include <vector>

namespace {

// The Undo and Redo entries of a property field's context menu are the
// template's, as Ctrl+Z and Ctrl+Y there are (frame/KeyRouter): the property
// fields keep no undo of their own.
class FieldMenus : public QObject {
public:
    explicit FieldMenus(CMainFrame& frame) : QObject(&frame), m_frame(frame) { qApp->installEventFilter(this); }
    ~FieldMenus() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ContextMenu) return false;
        QWidget* field = TextFieldOf(watched);
        // Other fields, the find field among them, keep their own menu and undo.
        if (!field || !m_frame.m_wndPropertyBar || !m_frame.m_wndPropertyBar->isAncestorOf(field)) return false;
        ShowFieldMenu(*field, static_cast<const QContextMenuEvent&>(*event).globalPos());
        return true;
    }

private:
    // A text field, or the viewport in which a multi-line one takes its mouse.
    static QWidget* TextFieldOf(QObject* watched) {
        if (auto* line = qobject_cast<QLineEdit*>(watched)) return line;
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* text = widget ? qobject_cast<QPlainTextEdit*>(widget->parentWidget()) : nullptr;
        return text && text->viewport() == widget ? text : nullptr;
    }
    // The field's own menu, with Undo and Redo taken by the template's history.
    void ShowFieldMenu(QWidget& field, const QPoint& at) {
        auto* line = qobject_cast<QLineEdit*>(&field);
        const QPointer<QMenu> menu =
            line ? line->createStandardContextMenu() : static_cast<QPlainTextEdit&>(field).createStandardContextMenu();
        QAction* undo = nullptr;
        QAction* redo = nullptr;
        // A multi-line field names its entries; a line field's entries carry
        // only the texts that QLineEdit gave them.
        const QString lineUndo = QLineEdit::tr("&Undo");
        const QString lineRedo = QLineEdit::tr("&Redo");
        for (QAction* action : menu->actions()) {
            const QString text = action->text();
            if (action->objectName() == QLatin1String("edit-undo") || (line && text.startsWith(lineUndo)))
                undo = action;
            else if (action->objectName() == QLatin1String("edit-redo") || (line && text.startsWith(lineRedo)))
                redo = action;
        }
        // Cut off from the field's own undo, they only say what was chosen.
        for (QAction* action : {undo, redo}) {
            if (!action) continue;
            action->disconnect();
            action->setEnabled(action == undo ? m_frame.History().CanUndo() : m_frame.History().CanRedo());
        }
        QAction* chosen = menu->exec(at);
        const int command = chosen && chosen == undo ? ID_EDIT_UNDO : chosen && chosen == redo ? ID_EDIT_REDO : 0;
        delete menu.data();
        // The undo may replace the form that holds the field, so it runs once the
        // menu and this event are done with the field.
        if (command != 0)
            QMetaObject::invokeMethod(
                &m_frame, [frame = &m_frame, command] { frame->OnCommand(command); }, Qt::QueuedConnection);
    }
    CMainFrame& m_frame;
};

// A merge key per item and text field: typing in one field of one item is one step.
MergeKey TypingKey(ItemAddress address, ItemField field) {
    return ((static_cast<MergeKey>(address) << 3) | static_cast<MergeKey>(field)) + 1;
}

MergeKey TypingKey(InfoField field) {
    return static_cast<MergeKey>(field) + 1;
}

}  // namespace

void CMainFrame::InstallEditKeys() {
    if (QAction* redo = m_actions.value(ID_EDIT_REDO))
        redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    new FieldMenus(*this);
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

TreeRowState CMainFrame::RowsAcross(const StructureEffect& effect) const {
    TreeRowState rows = m_pTree->SaveRowState();
    const auto at = [&] { return m_pTree->RowsOf(m_pTree->FindItemByAddress(effect.address)); };
    if (effect.kind == StructureEffect::Kind::Removes) rows.SubtreeRemoved(at());
    if (effect.kind == StructureEffect::Kind::SwapsWithNext) rows.SiblingsSwapped(at());
    return rows;
}

void CMainFrame::ShowStructureChange(TreeRowState rows, const StructureEffect& effect,
                                     std::optional<ItemAddress> select) {
    if (!m_pTree) return;
    m_pTree->DeleteAllItems();
    m_pTree->RebuildTree();
    if (effect.kind == StructureEffect::Kind::Inserts)
        rows.SubtreeInserted(m_pTree->RowsOf(m_pTree->FindItemByAddress(effect.address)));
    TreeItem item = select ? m_pTree->FindItemByAddress(*select) : TreeItem{};
    if (!item) item = m_pTree->GetRootItem();
    rows.selectedRows = m_pTree->RowsOf(item);
    m_pTree->RestoreRowState(rows);
}

void CMainFrame::TravelHistory(bool forward) {
    const StructureEffect effect = forward ? m_history.NextRedoEffect() : m_history.NextUndoEffect();
    std::optional<TreeRowState> rows;
    if (m_pTree && effect.kind != StructureEffect::Kind::None) rows = RowsAcross(effect);
    const HistoryChange change = forward ? m_history.Redo(m_template) : m_history.Undo(m_template);
    switch (change.scope) {
    case HistoryChange::Scope::Nothing:
    case HistoryChange::Scope::Refused: return;
    case HistoryChange::Scope::Structure:
        if (!m_pTree) break;
        if (forward && change.edit == EditKind::Delete && change.listsChanged) {
            // Done again, the delete shows what the delete command showed.
            m_pTree->DeleteAllItems();
            m_pTree->RebuildTree();
            m_pTree->SelectItem(m_pTree->GetRootItem());
        } else {
            ShowStructureChange(rows ? *rows : TreeRowState{}, effect, change.select);
        }
        break;
    case HistoryChange::Scope::Properties: {
        const TreeItem item = change.select && m_pTree ? m_pTree->FindItemByAddress(*change.select) : TreeItem{};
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

void CMainFrame::OnEditUndo() {
    TravelHistory(false);
}

void CMainFrame::OnEditRedo() {
    TravelHistory(true);
}

void CMainFrame::OnCutSection() {
    if (!CopyToClipboard(1) || !m_pTree) return;
    const HistoryTemplateChanges::DeletesAs asCut(m_treeChanges, EditKind::Cut);
    // Unlike the delete command, the cut keeps the user's place in the tree.
    if (m_pTree->DeleteSelected(CTemplateTree::AfterDeletion::KeepPlace)) m_bModified = 1;
}

void CMainFrame::OnMoveItem(MoveDirection direction) {
    if (!m_pTree) return;
    const TreeItem selected = m_pTree->GetSelectedItem();
    const TreeItem upper = direction == MoveDirection::Up ? m_pTree->GetPrevSiblingItem(selected) : selected;
    if (!upper) return;
    TreeRowState rows = m_pTree->SaveRowState();
    rows.SiblingsSwapped(m_pTree->RowsOf(upper));
    ItemAddress newAddress = 0;
    if (!m_history.MoveItem(m_template, m_pTree->GetItemData(selected), direction, newAddress)) return;
    ShowStructureChange(std::move(rows), {}, newAddress);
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
        m_pTree->ApplyProperties(name, text, static_cast<std::uint8_t>(choiceOne), static_cast<std::uint8_t>(newLine),
                                 static_cast<std::uint8_t>(tab));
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
