// The Edit menu and everything that makes a change undoable: the structural
// commands, the paste, the moves, the cut, the property and information edits
// all change the template through the frame's one TemplateHistory, and the
// tree is brought in step afterwards.
#include "frame/MainFrame.h"

#include "frame/FindBar.h"
#include "model/Cp1251.h"
#include "model/TemplateReplace.h"
#include "props/FieldText.h"
#include "props/ItemTextDialog.h"
#include "props/PropertyBar.h"
#include "res/Strings.h"
#include "res/resource.h"
#include "spell/SpellField.h"
#include "tree/ItemRules.h"
#include "tree/TemplateTree.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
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
        ShowFieldMenu(*field, static_cast<const QContextMenuEvent&>(*event), *static_cast<QWidget*>(watched));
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
    // The field's own menu, with Undo and Redo taken by the template's history
    // and, over a misspelt word, the spelling entries in front.
    void ShowFieldMenu(QWidget& field, const QContextMenuEvent& event, const QWidget& receiver) {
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
        if (spell::SpellField* spelling = spell::SpellField::Of(&field))
            spelling->AddMenuEntries(*menu, event, receiver);
        // What the menu does to the text (a spelling suggestion) is a step of
        // its own, apart from the typing before and after it.
        m_frame.History().BreakMerge();
        QAction* chosen = menu->exec(event.globalPos());
        m_frame.History().BreakMerge();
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

}  // namespace

void CMainFrame::InstallEditKeys() {
    if (QAction* redo = m_actions.value(ID_EDIT_REDO))
        redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    // The keypad's Enter opens the large editor as well.
    if (QAction* editText = m_actions.value(ID_EDIT_ITEM_TEXT))
        editText->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    new FieldMenus(*this);
    if (QAction* indent = m_actions.value(ID_EDIT_INDENT))
        indent->setShortcuts(
            {QKeySequence(Qt::CTRL | Qt::Key_Right), QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Right)});
    // Typing into another field starts a step of its own.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this] { History().BreakMerge(); });
    ResetHistory();
}

void CMainFrame::ResetHistory() {
    m_editHistory.Reset();
}

void CMainFrame::TravelHistory(bool forward) {
    const HistoryChange change = m_editHistory.Travel(forward);
    if (change.scope == HistoryChange::Scope::Nothing || change.scope == HistoryChange::Scope::Refused) return;
    if (change.scope == HistoryChange::Scope::Information && m_wndPropertyBar) m_wndPropertyBar->ShowInfo();
    // A step may have changed the labels of many items (a replacement everywhere),
    // which the tree reads from the items as it paints.
    if (m_pTree) m_pTree->viewport()->update();
    m_bModified = History().IsAtSavedState() ? 0 : 1;
}

void CMainFrame::OnEditUndo() {
    TravelHistory(false);
}

void CMainFrame::OnEditRedo() {
    TravelHistory(true);
}

void CMainFrame::OnCutSection() {
    if (!CopyToClipboard(1) || !m_pTree) return;
    const EditHistory::DeletesAs asCut(m_editHistory, EditKind::Cut);
    // Unlike the delete command, the cut keeps the user's place in the tree.
    if (m_pTree->DeleteSelected(CTemplateTree::AfterDeletion::KeepPlace)) m_bModified = 1;
}

void CMainFrame::OnMoveItem(MoveDirection direction) {
    if (m_editHistory.MoveItem(direction)) m_bModified = 1;
}

void CMainFrame::OnEditItemText() {
    const TreeItem selected = m_pTree ? m_pTree->GetSelectedItem() : TreeItem{};
    const ItemAddress address = selected ? m_pTree->GetItemData(selected) : 0;
    const TemplateItem* shown = selected ? m_template.ItemAt(address) : nullptr;
    if (!shown) return;
    const TemplateItem item = *shown;
    ItemTextDialog dialog(item, ShownLine(m_pTree->GetItemText(selected)), this);
    if (dialog.exec() != QDialog::Accepted) return;
    // A parameter has no name of its own to edit.
    const ByteString name = item.kind == ItemKind::Section ? dialog.Name() : ByteString(item.name);
    const ByteString text = dialog.Text();
    if (name == item.name && text == item.text) return;
    // One step of its own, never merged with typing in the form before or after.
    History().BreakMerge();
    OnPropertiesEdited(name, text, item.choiceOne, item.newLine, item.tab);
    History().BreakMerge();
    if (const TemplateItem* edited = m_template.ItemAt(address); edited && m_wndPropertyBar)
        m_wndPropertyBar->ShowItem(*edited);
}

void CMainFrame::AfterEdit(EditHistory::Outcome outcome) {
    if (outcome == EditHistory::Outcome::Done) m_bModified = 1;
    if (outcome == EditHistory::Outcome::AtLimit) ShowStatusNote(res::text::kLimitNote.toString());
}

// Their keys are a text field's while it has the keyboard (KeyRouter).
void CMainFrame::OnIndent() {
    AfterEdit(m_editHistory.Indent());
}

void CMainFrame::OnOutdent() {
    AfterEdit(m_editHistory.Outdent());
}

void CMainFrame::OnDuplicate() {
    AfterEdit(m_editHistory.DuplicateSelected());
}

void CMainFrame::OnPasteAsChild() {
    PasteFromClipboard(PastePlace::AsChild);
}

void CMainFrame::OnFind() {
    if (m_findBar) m_findBar->Open();
}

void CMainFrame::OnReplace() {
    if (m_findBar) m_findBar->OpenReplace();
}

namespace {

// "Заменено: 12", and what was skipped and why.
QString ReplaceNote(const ReplaceReport& report, const QString& unstorable) {
    QString note = QStringLiteral("Заменено: %1").arg(report.replaced);
    if (report.skippedTooLong != 0)
        note += QStringLiteral("; пропущено полей: %1, в поле помещается не более %2 байт")
                    .arg(report.skippedTooLong)
                    .arg(MaxStringBytes);
    if (report.skippedUnstorable != 0)
        note += QStringLiteral("; пропущено полей: %1, символ «%2» не входит в кодировку Windows-1251")
                    .arg(report.skippedUnstorable)
                    .arg(unstorable);
    return note;
}

}  // namespace

void CMainFrame::ReplaceFound(bool all) {
    if (!m_findBar || !m_pTree) return;
    const QString typed = m_findBar->NeedleField()->text();
    ByteString needle;
    // A needle that Windows-1251 cannot hold is in no item.
    if (typed.isEmpty() || !m_findBar->Fields().Any() || !cp1251::FromUtf16(typed.toStdU16String(), needle)) {
        if (!all) m_findBar->FindNext();
        return;
    }
    const QString replacementTyped = m_findBar->ReplacementField()->text();
    const ByteString replacement = StoredLine(replacementTyped);
    ReplaceSpec spec{needle, replacement, m_findBar->MatchCaseBox()->isChecked(), m_findBar->Fields()};
    const std::optional<char32_t> unstorable = FirstUnstorable(replacementTyped, false);
    spec.replacementStorable = !unstorable;
    const QString shownUnstorable = unstorable ? QString::fromUcs4(&*unstorable, 1) : QString();

    const TreeItem selected = m_pTree->GetSelectedItem();
    ReplaceReport report;
    // One step of its own, never merged with typing before or after.
    History().BreakMerge();
    if (all)
        report = ReplaceEverywhere(m_template, History(), spec);
    else if (selected)
        report = ReplaceInItem(m_template, History(), m_pTree->GetItemData(selected), spec);
    History().BreakMerge();
    if (report.replaced != 0) {
        m_bModified = 1;
        // The labels are read from the items; the form and the result line anew.
        m_pTree->viewport()->update();
        m_pTree->OnSelChanged();
    }
    const QString note = ReplaceNote(report, shownUnstorable);
    ShowStatusNote(note);
    if (all)
        m_findBar->ShowNote(note);
    else
        m_findBar->FindNext();  // its own line says where it went
}

void CMainFrame::OnExpandAll(bool open) {
    if (!m_pTree) return;
    if (open)
        m_pTree->ExpandAll();
    else
        m_pTree->CollapseAll();
}

void CMainFrame::OnPropertiesEdited(const ByteString& name, const ByteString& text, int choiceOne, int newLine,
                                    int tab) {
    m_bModified = 1;
    // The tree writes the edit through the history, which records it.
    if (m_pTree)
        m_pTree->ApplyProperties(name, text, static_cast<std::uint8_t>(choiceOne), static_cast<std::uint8_t>(newLine),
                                 static_cast<std::uint8_t>(tab));
}
