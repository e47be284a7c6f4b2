/*
 * Stands between the tree, the frame's commands and the undo history: edits from either side go to
 * m_history, which changes the template and records the step. Moves, copies, undo and redo change
 * the template first and then bring the tree in step, in place where it can follow and by a full
 * rebuild where it cannot. A rebuild discards the rows, so their state and positions have to be
 * read while the tree still shows the old template; afterwards items are found again by address.
 */
#include "frame/EditHistory.h"

#include "model/SubtreePaste.h"
#include "tree/ItemRules.h"
#include "tree/TemplateTree.h"

#include <utility>

namespace {

// A merge key per item and text field: typing in one field of one item is one step.
MergeKey TypingKey(ItemAddress address, ItemField field) {
    // The field takes the low three bits, so its value must stay below 8 or keys of neighbouring
    // addresses would mix. The added 1 keeps the result from being 0: address 5 with a field
    // valued 1 gives (40 | 1) + 1 = 42.
    return ((static_cast<MergeKey>(address) << 3) | static_cast<MergeKey>(field)) + 1;
}

MergeKey TypingKey(InfoField field) {
    return static_cast<MergeKey>(field) + 1;
}

}  // namespace

void EditHistory::SetTree(CTemplateTree* tree) {
    m_tree = tree;
    // From here on the tree's own edits come back through the TemplateChanges methods below and so
    // are recorded.
    if (m_tree) m_tree->SetTemplateChanges(this);
}

// ---- TemplateChanges

bool EditHistory::InsertItem(Template& tmpl, ItemAddress address, bool asChild, std::uint8_t kind,
                             ItemAddress& newAddress, bool& siblingsShifted) {
    return m_history.InsertItem(tmpl, address, asChild, kind, newAddress, siblingsShifted);
}

void EditHistory::DeleteItem(Template& tmpl, ItemAddress address, std::optional<ItemAddress>) {
    // The kind is taken from m_deleteAs and not fixed here, since a cut also deletes through the
    // tree.
    m_history.DeleteItem(tmpl, address, m_deleteAs);
}

bool EditHistory::SetItemProperties(Template& tmpl, ItemAddress address, const ByteString& name, const ByteString& text,
                                    std::uint8_t choiceOne, std::uint8_t newLine, std::uint8_t tab) {
    const TemplateItem* item = tmpl.ItemAt(address);
    if (item == nullptr) return false;
    // The pane reports one changed field at a time; only typing merges.
    const bool nameOnly = item->name != name && item->text == text;
    // At most one of nameOnly and textOnly can hold. If both strings changed, or a flag did, the
    // key stays kNoMerge and the edit is a step of its own.
    const bool textOnly = item->text != text && item->name == name;
    const bool flagsKept = item->choiceOne == choiceOne && item->newLine == newLine && item->tab == tab;
    MergeKey key = kNoMerge;
    if (flagsKept && nameOnly) key = TypingKey(address, ItemField::Name);
    if (flagsKept && textOnly) key = TypingKey(address, ItemField::Text);
    return m_history.SetItemProperties(tmpl, address, name, text, choiceOne, newLine, tab, key);
}

bool EditHistory::PasteSubtree(Template& tmpl, ItemAddress target, PastePlace place, const ClipSubtree& subtree,
                               PastedItems& pasted) {
    return m_history.PasteSubtree(tmpl, target, subtree, pasted, place);
}

// ---- The frame's commands

void EditHistory::EditInfo(InfoField field, const ByteString& value) {
    m_history.SetInfo(m_template, field, value, TypingKey(field));
}

bool EditHistory::MoveItem(MoveDirection direction) {
    if (!m_tree) return false;
    const TreeItem selected = m_tree->GetSelectedItem();
    // A swap is named by the upper of its two rows. With A, B, C and B selected, moving up gives A
    // and moving down gives B itself. The first row moved up has no upper one and stops here; the
    // last row moved down passes and is left to the history to judge.
    const TreeItem upper = direction == MoveDirection::Up ? m_tree->GetPrevSiblingItem(selected) : selected;
    if (!upper) return false;
    const ItemAddress upperAddress = m_tree->GetItemData(upper);
    ItemAddress newAddress = 0;
    if (!m_history.MoveItem(m_template, m_tree->GetItemData(selected), direction, newAddress)) return false;
    // Followed in place, the tree is left as it was when it does not fit.
    if (ShowInPlace({StructureEffect::Kind::SwapsWithNext, upperAddress}, newAddress)) return true;
    TreeRowState rows = m_tree->SaveRowState();
    // The saved rows are swapped here, while upper is still a valid tree item, so the rebuild gets
    // an empty effect and does not adjust them again.
    rows.SiblingsSwapped(m_tree->RowsOf(upper));
    ShowStructureChange(std::move(rows), {}, newAddress);
    return true;
}

EditHistory::Outcome EditHistory::Indent() {
    const TreeItem selected = m_tree ? m_tree->GetSelectedItem() : TreeItem{};
    const TreeItem previous = selected ? m_tree->GetPrevSiblingItem(selected) : TreeItem{};
    if (!previous) return Outcome::Refused;
    // The sibling above becomes the parent, so the first item of a list cannot be indented.
    return MoveSelectedTo(m_tree->GetItemData(previous), PastePlace::AsChild);
}

EditHistory::Outcome EditHistory::Outdent() {
    const TreeItem selected = m_tree ? m_tree->GetSelectedItem() : TreeItem{};
    const TreeItem parent = selected ? m_tree->GetParentItem(selected) : TreeItem{};
    if (!parent) return Outcome::Refused;
    // The item lands in its parent's own list; an item without a parent has nowhere to go.
    return MoveSelectedTo(m_tree->GetItemData(parent), PastePlace::Beside);
}

EditHistory::Outcome EditHistory::MoveSelectedTo(ItemAddress target, PastePlace place) {
    const TreeItem selected = m_tree ? m_tree->GetSelectedItem() : TreeItem{};
    if (!selected) return Outcome::Refused;
    return MoveItemTo(m_tree->GetItemData(selected), target, place);
}

EditHistory::Outcome EditHistory::MoveItemTo(ItemAddress item, ItemAddress target, PastePlace place) {
    const TreeItem shown = m_tree ? m_tree->FindItemByAddress(item) : TreeItem{};
    if (!shown) return Outcome::Refused;
    // Both are read before the move, because a rebuild needs the old rows and the old place of the
    // item.
    const TreeRowState rows = m_tree->SaveRowState();
    const TreeRowState::RowPath from = m_tree->RowsOf(shown);
    ItemAddress moved = 0;
    if (!m_history.MoveSubtree(m_template, item, target, place, moved)) return Refusal(target, place);
    if (const TreeItem there = m_tree->ShowSubtreeMoved(shown, moved)) {
        m_tree->SelectItemAfterChange(there);
        return Outcome::Done;
    }
    // The old address is given as 0 because the rebuild does not read it for a move: it uses the
    // saved path and the new address.
    ShowStructureChange(rows, {StructureEffect::Kind::Moves, 0, moved}, moved, from);
    return Outcome::Done;
}

EditHistory::Outcome EditHistory::CopyItemTo(ItemAddress item, ItemAddress target, PastePlace place) {
    const std::optional<ClipSubtree> copy = CopySubtree(m_template, item);
    if (!m_tree || !copy) return Outcome::Refused;
    // Tested before the paste to tell a full template from an impossible request: a target that
    // exists but has no room gives AtLimit, a missing one Refused.
    if (!SubtreeFits(m_template, target, place, *copy))
        return m_template.ItemAt(target) ? Outcome::AtLimit : Outcome::Refused;
    const TreeRowState rows = m_tree->SaveRowState();
    PastedItems pasted;
    if (!m_history.PasteSubtree(m_template, target, *copy, pasted, place, CopyKind::Exact)) return Outcome::Refused;
    // The first created address is taken as the top of the copy, the item to show and select.
    const ItemAddress top = pasted.created.front();
    ShowInserted(rows, top);
    return Outcome::Done;
}

EditHistory::Outcome EditHistory::DuplicateSelected() {
    const TreeItem selected = m_tree ? m_tree->GetSelectedItem() : TreeItem{};
    if (!selected) return Outcome::Refused;
    const ItemAddress address = m_tree->GetItemData(selected);
    const TreeRowState rows = m_tree->SaveRowState();
    ItemAddress copy = 0;
    if (!m_history.DuplicateItem(m_template, address, copy)) {
        // Only after a failure is the subtree copied and measured, to learn whether lack of room
        // was the reason.
        const std::optional<ClipSubtree> subtree = CopySubtree(m_template, address);
        return subtree && !SubtreeFits(m_template, address, PastePlace::Beside, *subtree) ? Outcome::AtLimit
                                                                                          : Outcome::Refused;
    }
    ShowInserted(rows, copy);
    return Outcome::Done;
}

// Explains a move that the history has already turned down; it changes nothing itself.
EditHistory::Outcome EditHistory::Refusal(ItemAddress target, PastePlace place) const {
    const TemplateItem* to = m_template.ItemAt(target);
    if (to == nullptr) return Outcome::Refused;
    // Beside the target, the list that matters is the one the target stands in; as a child, it is
    // the target's child list. There 0 means that no child list exists yet, so a new one would be
    // needed and the number of lists is tested instead of the items in one. The place is tested as
    // well, so that a 0 from AddressList() is still counted as a list.
    const std::uint16_t list = place != PastePlace::AsChild ? AddressList(target) : to->ChildListIndex();
    const bool full = list == 0 && place == PastePlace::AsChild ? m_template.ListCount() >= MaxListCount
                                                                : m_template.ItemCount(list) >= MaxItemsPerList;
    return full ? Outcome::AtLimit : Outcome::Refused;
}

void EditHistory::Reset() {
    m_history.Clear();
    // Marked after clearing, so that the empty history is the saved state against which later
    // steps are compared.
    m_history.MarkSaved();
}

HistoryChange EditHistory::Travel(bool forward) {
    // Asked before the step is taken: afterwards the next undo or redo would be a different step.
    const StructureEffect effect = forward ? m_history.NextRedoEffect() : m_history.NextUndoEffect();
    const HistoryChange change = forward ? m_history.Redo(m_template) : m_history.Undo(m_template);
    if (m_tree) ShowChange(change, forward, effect);
    return change;
}

// ---- Bringing the tree in step

void EditHistory::ShowChange(const HistoryChange& change, bool forward, const StructureEffect& effect) {
    switch (change.scope) {
    case HistoryChange::Scope::Nothing:
    case HistoryChange::Scope::Refused:
    case HistoryChange::Scope::Information: return;
    case HistoryChange::Scope::Structure:
        // Only a step recorded as Delete comes this way; a removal recorded under another kind
        // goes on to the paths below, which try to keep the rows as they are.
        if (forward && change.edit == EditKind::Delete && change.listsChanged) {
            // Done again, the delete shows what the delete command showed.
            m_tree->DeleteAllItems();
            m_tree->RebuildTree();
            m_tree->SelectItem(m_tree->GetRootItem());
            return;
        }
        if (change.edit == EditKind::Properties && !change.listsChanged && effect.kind == StructureEffect::Kind::None) {
            // A replacement in many items: only labels changed, which the
            // rows read from the items as they are painted. The selection
            // stays where it is, as the replacement left it.
            m_tree->viewport()->update();
            m_tree->OnSelChanged();
            return;
        }
        // Tried from the narrowest update to the widest: a single leaf, then a subtree in place,
        // then a rebuild. A true result means that the tree and its selection are finished, so
        // nothing further may run.
        if (!change.listsChanged && ShowLeafChange(effect, change.select)) return;
        if (ShowInPlace(effect, change.select)) return;
        {
            // Read from the tree, which still shows the template as it was.
            const TreeRowState rows = effect.kind != StructureEffect::Kind::None ? RowsAcross(effect) : TreeRowState{};
            TreeRowState::RowPath movedFrom;
            if (effect.kind == StructureEffect::Kind::Moves)
                movedFrom = m_tree->RowsOf(m_tree->FindItemByAddress(effect.address));
            ShowStructureChange(rows, effect, change.select, movedFrom);
        }
        return;
    case HistoryChange::Scope::Properties: {
        const TreeItem item = change.select ? m_tree->FindItemByAddress(*change.select) : TreeItem{};
        const TemplateItem* shown = change.select ? m_template.ItemAt(*change.select) : nullptr;
        if (!item || !shown) return;
        m_tree->SetItemText(item, TreeLabel::FromItem());
        const int image = ImageIndexFor(shown->kind, shown->choiceOne);
        m_tree->SetItemImage(item, image, image + 1);
        // An item that is already selected gets OnSelChanged() directly, so that what depends on
        // the selection takes up the restored values.
        if (m_tree->GetSelectedItem() != item)
            m_tree->SelectItem(item);
        else
            m_tree->OnSelChanged();
        return;
    }
    }
}

// Returns true once the tree is in step, even if that took a rebuild in here. Inserts and moves
// rebuild on the spot because their rows had to be saved before the attempt; for a removal or a
// swap that does not fit, false leaves the rebuild to the caller.
bool EditHistory::ShowInPlace(const StructureEffect& effect, std::optional<ItemAddress> select) {
    // Kept because the update can itself move the selection. If A was selected and its removal
    // moved the selection to B, A differs from B and B is not reported twice. If B was selected
    // all along, it is reported again, as its data or address may have changed.
    const TreeItem selectedBefore = m_tree->GetSelectedItem();
    TreeItem near;
    switch (effect.kind) {
    case StructureEffect::Kind::Inserts: {
        // Read first: a tree that does not fit may be left with its addresses moved.
        const TreeRowState rows = m_tree->SaveRowState();
        if (!(near = m_tree->ShowSubtreeInserted(effect.address))) {
            ShowStructureChange(rows, effect, select);
            return true;
        }
        break;
    }
    case StructureEffect::Kind::Removes: near = m_tree->ShowSubtreeRemoved(effect.address, select); break;
    case StructureEffect::Kind::SwapsWithNext: near = m_tree->ShowSiblingsSwapped(effect.address); break;
    case StructureEffect::Kind::Moves: {
        // The moved item is often the selected one, so that is tried before a search by address.
        const TreeItem selected = m_tree->GetSelectedItem();
        const TreeItem item = selected && m_tree->GetItemData(selected) == effect.address
                                  ? selected
                                  : m_tree->FindItemByAddress(effect.address);
        if (!item) return false;
        TreeRowState rows = m_tree->SaveRowState();
        const TreeRowState::RowPath movedFrom = m_tree->RowsOf(item);
        if (!(near = m_tree->ShowSubtreeMoved(item, effect.to))) {
            ShowStructureChange(std::move(rows), effect, select, movedFrom);
            return true;
        }
        break;
    }
    case StructureEffect::Kind::None: return false;
    }
    if (!near) return false;
    // The history names the item to select; the tree's guess is the same one
    // unless the step says otherwise.
    if (select && m_tree->GetItemData(near) != *select) near = m_tree->FindShownItem(*select);
    // The item to select may have no row to be found; the root then takes the selection.
    if (!near) near = m_tree->GetRootItem();
    // A selection that the change moved off a removed row onto this one was
    // reported then, with the data current.
    if (m_tree->GetSelectedItem() != near || selectedBefore == near) m_tree->SelectItemAfterChange(near);
    return true;
}

// Shows a new copy and selects its top item. The rows must have been saved before the template
// changed, since a failed attempt in place may already have altered the tree.
void EditHistory::ShowInserted(const TreeRowState& rows, ItemAddress top) {
    TreeItem shown = m_tree->ShowSubtreeInserted(top);
    if (shown) {
        m_tree->SelectItem(shown);
        return;
    }
    ShowStructureChange(rows, {StructureEffect::Kind::Inserts, top}, top);
}

// Handles only inserts and removals; for other kinds near stays null, and false sends the caller
// on to the next way of showing the change.
bool EditHistory::ShowLeafChange(const StructureEffect& effect, std::optional<ItemAddress> select) {
    const TreeItem selectedBefore = m_tree->GetSelectedItem();
    TreeItem near;
    if (effect.kind == StructureEffect::Kind::Inserts) near = m_tree->ShowLeafInserted(effect.address);
    if (effect.kind == StructureEffect::Kind::Removes) near = m_tree->ShowLeafRemoved(effect.address);
    if (!near) return false;
    // The history names the item to select; the tree's guess is the same one
    // unless the step says otherwise.
    if (select && m_tree->GetItemData(near) != *select) near = m_tree->FindItemByAddress(*select);
    if (!near) near = m_tree->GetRootItem();
    if (m_tree->GetSelectedItem() != near)
        m_tree->SelectItem(near);
    else if (selectedBefore == near)
        m_tree->OnSelChanged();  // the same row, perhaps at a new address
    // Otherwise the selection moved to it off the removed leaf, reported then.
    return true;
}

// Corrects the saved rows for changes whose place can be found only in the old tree: the removed
// row, or the upper of two swapped ones. The place of an insert or the goal of a move exists only
// after the rebuild, so ShowStructureChange() makes those corrections.
TreeRowState EditHistory::RowsAcross(const StructureEffect& effect) const {
    TreeRowState rows = m_tree->SaveRowState();
    const auto at = [&] { return m_tree->RowsOf(m_tree->FindItemByAddress(effect.address)); };
    if (effect.kind == StructureEffect::Kind::Removes) rows.SubtreeRemoved(at());
    if (effect.kind == StructureEffect::Kind::SwapsWithNext) rows.SiblingsSwapped(at());
    return rows;
}

// Rebuilds the tree from the template and puts the saved row state back. Tree items held by a
// caller are stale after this, which is why it takes addresses and row paths.
void EditHistory::ShowStructureChange(TreeRowState rows, const StructureEffect& effect,
                                      std::optional<ItemAddress> select, const TreeRowState::RowPath& movedFrom) {
    if (!m_tree) return;
    m_tree->DeleteAllItems();
    m_tree->RebuildTree();
    if (effect.kind == StructureEffect::Kind::Inserts)
        rows.SubtreeInserted(m_tree->RowsOf(m_tree->FindItemByAddress(effect.address)));
    // A move needs both ends: the old path read before the rebuild and the new one looked up in
    // the rebuilt tree.
    if (effect.kind == StructureEffect::Kind::Moves)
        rows.SubtreeMoved(movedFrom, m_tree->RowsOf(m_tree->FindItemByAddress(effect.to)));
    TreeItem item = select ? m_tree->FindItemByAddress(*select) : TreeItem{};
    if (!item) item = m_tree->GetRootItem();
    // Replaces the selection saved with the rows, so that restoring them selects the item this
    // step names, or the root if it is not found.
    rows.selectedRows = m_tree->RowsOf(item);
    // Selecting scrolls the item into view, wherever it went.
    m_tree->RestoreRowState(rows);
}
