#include "model/TemplateHistory.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// A flag is kept as a string of one byte, so that one FieldEdit type serves strings and flags
// alike: the value 1 becomes the single byte 0x01, not the digit.
ByteString FlagBytes(std::uint8_t value) {
    return ByteString(1, static_cast<char>(value));
}

std::uint8_t FlagValue(std::string_view bytes) {
    return bytes.empty() ? 0 : static_cast<std::uint8_t>(bytes.front());
}

// One field's value as the history keeps it; a flag is its one byte, made in
// `flag`. The texts are not copied: a step in a long field rebuilds the value
// from them.
std::string_view FieldValue(const TemplateItem& item, ItemField field, ByteString& flag) {
    switch (field) {
    case ItemField::Name: return item.name;
    case ItemField::Text: return item.text;
    case ItemField::ChoiceOne: flag = FlagBytes(item.choiceOne); break;
    case ItemField::NewLine: flag = FlagBytes(item.newLine); break;
    case ItemField::Tab: flag = FlagBytes(item.tab); break;
    }
    return flag;
}

// Writes one field through SetItemProperties, the other four as they are.
bool WriteField(Template& tmpl, ItemAddress address, ItemField field, std::string_view value) {
    const TemplateItem* item = tmpl.ItemAt(address);
    if (item == nullptr) return false;
    const auto flag = [&](ItemField which, std::uint8_t current) {
        return field == which ? FlagValue(value) : current;
    };
    return tmpl.SetItemProperties(address, field == ItemField::Name ? value : std::string_view(item->name),
                                  field == ItemField::Text ? value : std::string_view(item->text),
                                  flag(ItemField::ChoiceOne, item->choiceOne), flag(ItemField::NewLine, item->newLine),
                                  flag(ItemField::Tab, item->tab));
}

// Below this many bytes kept around a change, writing the whole new value is
// cheaper than replacing the changed bytes in place.
constexpr std::size_t kSpliceFromKeptBytes = 256;

// The item string a name or text field is kept in; nothing for a flag.
std::optional<Template::ItemString> StringField(ItemField field) {
    switch (field) {
    case ItemField::Name: return Template::ItemString::Name;
    case ItemField::Text: return Template::ItemString::Text;
    case ItemField::ChoiceOne:
    case ItemField::NewLine:
    case ItemField::Tab: break;
    }
    return std::nullopt;
}

// Turns one field into the other side of `change` (its after string when
// `toAfter`, else its before string), which it must fit. A name or text has only
// the bytes between the common ends replaced where they lie, so that a keystroke
// in a long field moves its tail instead of building and copying the whole value
// twice; a flag is written whole.
bool WriteChange(Template& tmpl, ItemAddress address, ItemField field, const TextChange& change, bool toAfter) {
    const std::string& from = toAfter ? change.Removed() : change.Inserted();
    const std::string& to = toAfter ? change.Inserted() : change.Removed();
    if (const std::optional<Template::ItemString> which = StringField(field))
        return tmpl.ReplaceInItemString(address, *which, change.Prefix(), from.size(), to);
    const TemplateItem* item = tmpl.ItemAt(address);
    if (item == nullptr) return false;
    ByteString flag;
    const std::string_view now = FieldValue(*item, field, flag);
    return WriteField(tmpl, address, field, toAfter ? change.After(now) : change.Before(now));
}

// The index that list `list` has after `removed` left the template.
std::uint32_t ListAfterRemoval(const Template::RemovedSubtree& removed, std::uint32_t list) {
    std::uint32_t below = 0;
    for (const std::uint32_t r : removed.listIndices) below += r < list ? 1 : 0;
    return list - below;
}

// Where an item that stayed stands after `removed` left the template.
ItemAddress AddressAfterRemoval(const Template::RemovedSubtree& removed, ItemAddress address) {
    std::uint32_t position = AddressPosition(address);
    if (AddressList(address) == AddressList(removed.address) && position > AddressPosition(removed.address)) --position;
    return MakeAddress(ListAfterRemoval(removed, AddressList(address)), position);
}

// True when `address` is `top` or lies below it: the ancestors of `address`
// are walked up, as many steps as there are lists at most.
bool IsInSubtree(Template& tmpl, ItemAddress top, ItemAddress address) {
    for (std::size_t steps = 0; steps <= tmpl.ListCount(); ++steps) {
        if (address == top) return true;
        const std::uint16_t list = AddressList(address);
        if (list == 0) return false;
        const std::optional<ItemAddress> parent = tmpl.ListParent(list);
        if (!parent) return false;
        address = *parent;
    }
    // A loop of links: treat it as inside, so that nothing moves.
    return true;
}

// Where the selection goes when an item was taken out: its next sibling, which
// now stands where it stood, else the previous one, else its parent.
ItemAddress NeighbourAfterRemoval(const Template& tmpl, const Template::RemovedSubtree& removed) {
    const auto listNow = [&](std::uint32_t list) { return ListAfterRemoval(removed, list); };
    const std::uint32_t position = AddressPosition(removed.address);
    if (!removed.parentLinkCleared) {
        const std::uint32_t list = listNow(AddressList(removed.address));
        if (position < tmpl.ItemCount(list)) return MakeAddress(list, position);
        if (position > 0) return MakeAddress(list, position - 1);
        return 0;
    }
    const ItemAddress parent = MakeAddress(listNow(AddressList(removed.parent)), AddressPosition(removed.parent));
    return tmpl.ItemAt(parent) != nullptr ? parent : 0;
}

}  // namespace

ByteString& InfoText(Template& tmpl, InfoField field) {
    switch (field) {
    case InfoField::Organization: return tmpl.organization;
    case InfoField::Date: return tmpl.date;
    case InfoField::Author: break;
    }
    return tmpl.author;
}

// ---- Commands ----

bool TemplateHistory::InsertItem(Template& tmpl, ItemAddress address, bool asChild, std::uint8_t kind,
                                 ItemAddress& newAddress, bool& siblingsShifted) {
    // Counted before the insertion, because a higher count afterwards is the only sign here that
    // the item brought a new list with it.
    const std::size_t listsBefore = tmpl.ListCount();
    ItemAddress created = 0;
    if (!tmpl.InsertItem(address, asChild, kind, created, siblingsShifted)) return false;
    newAddress = created;
    SubtreeStep step;
    step.address = created;
    step.presentWhenDone = true;
    step.selectWhenAbsent = address;
    // Taking the item out again must also take the list that came with it.
    if (tmpl.ListCount() > listsBefore) step.emptiedListParent = address;
    Record(EditKind::NewItem, std::move(step));
    return true;
}

bool TemplateHistory::DeleteItem(Template& tmpl, ItemAddress address, EditKind as) {
    if (tmpl.ItemAt(address) == nullptr) return false;
    const std::uint16_t list = AddressList(address);
    // The last top-level item is never deleted, so list 0 does not become empty through this
    // command.
    if (list == 0 && tmpl.ItemCount(0) == 1) return false;
    SubtreeStep step;
    step.address = address;
    step.presentWhenDone = false;
    // The only item of a sublist takes the list with it, so the parent whose link must be cleared
    // is looked up now, while the list is still there to ask about.
    if (list != 0 && tmpl.ItemCount(list) == 1) step.emptiedListParent = tmpl.ListParent(list);
    // The extracted subtree is kept in the step; undoing the deletion hands it back to
    // RestoreSubtree.
    step.removed = tmpl.ExtractSubtree(address, step.emptiedListParent);
    step.selectWhenAbsent = NeighbourAfterRemoval(tmpl, step.removed);
    Record(as, std::move(step));
    return true;
}

bool TemplateHistory::PasteSubtree(Template& tmpl, ItemAddress target, const ClipSubtree& subtree, PastedItems& pasted,
                                   PastePlace place, CopyKind kinds) {
    pasted = PastedItems{};
    const TemplateItem* item = tmpl.ItemAt(target);
    // Taking a paste as a child out again must also take the list that came with it.
    const bool listCreated = place == PastePlace::AsChild && item != nullptr && item->ChildListIndex() == 0;
    try {
        if (!PasteClipSubtree(tmpl, subtree, target, place, pasted, kinds)) return false;
    } catch (...) {
        // What went in stays, as in a paste that ran out of memory, and can be undone.
        if (pasted.count != 0) RecordPaste(target, place, listCreated, pasted);
        throw;
    }
    RecordPaste(target, place, listCreated, pasted);
    return true;
}

bool TemplateHistory::MayMove(Template& tmpl, ItemAddress address, ItemAddress target, PastePlace place) {
    const TemplateItem* item = tmpl.ItemAt(address);
    const TemplateItem* to = tmpl.ItemAt(target);
    if (item == nullptr || to == nullptr || IsInSubtree(tmpl, address, target)) return false;
    const std::uint16_t list = AddressList(address);
    const std::uint16_t position = AddressPosition(address);
    if (list == 0 && tmpl.ItemCount(0) == 1) return false;
    // Where it stands already: right after the target, or last under it.
    const std::uint16_t children = to->ChildListIndex();
    if (place == PastePlace::Beside && AddressList(target) == list && AddressPosition(target) + 1u == position)
        return false;
    if (place == PastePlace::Before && AddressList(target) == list && AddressPosition(target) == position + 1u)
        return false;
    if (place == PastePlace::AsChild && children != 0 && children == list && position + 1u == tmpl.ItemCount(list))
        return false;
    // The lists of the subtree go out and come in again; the item's emptied
    // list goes, the target's first child brings one.
    const bool emptiesList = list != 0 && tmpl.ItemCount(list) == 1;
    const bool bringsList = place == PastePlace::AsChild && children == 0;
    if (bringsList && !emptiesList && tmpl.ListCount() >= MaxListCount) return false;
    const std::size_t into = place != PastePlace::AsChild ? AddressList(target) : children;
    if (place == PastePlace::AsChild && children != 0 && children >= tmpl.ListCount()) return false;
    return into == list || bringsList || tmpl.ItemCount(into) < MaxItemsPerList;
}

namespace {

GraftPlace GraftPlaceOf(PastePlace place) {
    switch (place) {
    case PastePlace::AsChild: return GraftPlace::LastChild;
    case PastePlace::Before: return GraftPlace::Before;
    case PastePlace::Beside: break;
    }
    return GraftPlace::After;
}

}  // namespace

bool TemplateHistory::GraftMove(Template& tmpl, ItemAddress address, ItemAddress target, PastePlace place,
                                ItemAddress& newAddress) {
    const std::uint16_t list = AddressList(address);
    GraftStep step;
    step.from = address;
    step.place = GraftPlaceOf(place);
    if (list != 0 && tmpl.ItemCount(list) == 1) step.emptiedListParent = tmpl.ListParent(list);
    step.taken = tmpl.ExtractSubtree(address, step.emptiedListParent);
    if (!step.taken.holdsItem) return false;
    step.target = AddressAfterRemoval(step.taken, target);
    const std::optional<GraftResult> grafted = tmpl.GraftSubtree(step.taken, step.target, step.place);
    if (!grafted) {
        tmpl.RestoreSubtree(step.taken);
        return false;
    }
    step.to = grafted->address;
    step.listCreated = grafted->listCreated;
    newAddress = step.to;
    Record(EditKind::Relocate, std::move(step));
    return true;
}

bool TemplateHistory::MoveSubtree(Template& tmpl, ItemAddress address, ItemAddress target, PastePlace place,
                                  ItemAddress& newAddress) {
    if (!MayMove(tmpl, address, target, place)) return false;
    if (GraftMove(tmpl, address, target, place, newAddress)) return true;
    // Links that the graft cannot carry (a damaged template): the subtree is
    // taken out and an exact copy of it put in.
    const std::optional<ClipSubtree> copy = CopySubtree(tmpl, address);
    if (!copy) return false;
    bool moved = false;
    {
        StepGroup group(*this, EditKind::Relocate);
        if (!DeleteItem(tmpl, address)) return false;
        const auto& removed = std::get<SubtreeStep>(m_steps.back().parts.back()).removed;
        PastedItems pasted;
        moved = PasteSubtree(tmpl, AddressAfterRemoval(removed, target), *copy, pasted, place, CopyKind::Exact);
        if (moved) newAddress = pasted.created.front();
    }
    if (!moved) {
        // The checks above keep this from happening; should it all the same,
        // the item comes back and the step goes.
        Undo(tmpl);
        DropRedo();
    }
    return moved;
}

bool TemplateHistory::DuplicateItem(Template& tmpl, ItemAddress address, ItemAddress& newAddress) {
    const std::optional<ClipSubtree> copy = CopySubtree(tmpl, address);
    if (!copy) return false;
    StepGroup group(*this, EditKind::Duplicate);
    PastedItems pasted;
    if (!PasteSubtree(tmpl, address, *copy, pasted, PastePlace::Beside, CopyKind::Exact)) return false;
    newAddress = pasted.created.front();
    return true;
}

bool TemplateHistory::MoveItem(Template& tmpl, ItemAddress address, MoveDirection direction, ItemAddress& newAddress) {
    if (tmpl.ItemAt(address) == nullptr) return false;
    const bool up = direction == MoveDirection::Up;
    // Must come before the subtraction below: at position 0 there is no previous sibling, and
    // address - 1 would not be an address in this list.
    if (up && AddressPosition(address) == 0) return false;
    // Both directions are one swap named by its upper item. Moving position 3 up swaps 2 and 3, so
    // first is 2 and the item ends at 2; moving it down swaps 3 and 4, so first is 3 and it ends
    // at 4.
    const ItemAddress first = up ? address - 1 : address;
    if (!tmpl.SwapWithNextSibling(first)) return false;
    newAddress = up ? first : first + 1;
    Record(EditKind::Move, SwapStep{first, up});
    return true;
}

bool TemplateHistory::SetItemProperties(Template& tmpl, ItemAddress address, std::string_view name,
                                        std::string_view text, std::uint8_t choiceOne, std::uint8_t newLine,
                                        std::uint8_t tab, MergeKey key) {
    const TemplateItem* item = tmpl.ItemAt(address);
    if (item == nullptr) return false;
    std::vector<FieldEdit> edits;
    std::string_view lone;  // the value before of the last field that changes
    const auto field = [&](ItemField which, std::string_view before, std::string_view after) {
        if (before == after) return;
        edits.push_back({which, TextChange::Between(before, after)});
        lone = before;
    };
    field(ItemField::Name, item->name, name);
    field(ItemField::Text, item->text, text);
    const ByteString flags[3] = {FlagBytes(item->choiceOne), FlagBytes(item->newLine), FlagBytes(item->tab)};
    field(ItemField::ChoiceOne, flags[0], FlagBytes(choiceOne));
    field(ItemField::NewLine, flags[1], FlagBytes(newLine));
    field(ItemField::Tab, flags[2], FlagBytes(tab));
    // A merge reads the field's value before the edit, so it comes first.
    const bool merged = edits.size() == 1 && MergeProperty(address, edits.front(), lone, key);
    // A long name or text takes only the bytes its change holds, where they lie;
    // a short one is written whole, which costs less than finding the place. The
    // flags, and a spliced string as it now stands (its own bytes, which leave it
    // as it is), are then written together.
    std::string_view newName = name;
    std::string_view newText = text;
    for (const FieldEdit& edit : edits) {
        const std::optional<Template::ItemString> which = StringField(edit.field);
        if (!which || edit.change.Prefix() + edit.change.Suffix() < kSpliceFromKeptBytes) continue;
        tmpl.ReplaceInItemString(address, *which, edit.change.Prefix(), edit.change.Removed().size(),
                                 edit.change.Inserted());
        if (*which == Template::ItemString::Name)
            newName = item->name;
        else
            newText = item->text;
    }
    tmpl.SetItemProperties(address, newName, newText, choiceOne, newLine, tab);
    if (!edits.empty() && !merged) Record(EditKind::Properties, PropertyStep{address, std::move(edits), key});
    return true;
}

void TemplateHistory::SetInfo(Template& tmpl, InfoField field, const ByteString& value, MergeKey key) {
    ByteString& current = InfoText(tmpl, field);
    if (current == value) return;
    TextChange change = TextChange::Between(current, value);
    const bool merged = MergeInfo(field, change, current, key);
    current = value;
    if (!merged) Record(EditKind::Information, InfoStep{field, std::move(change), key});
}

// ---- Groups ----

TemplateHistory::StepGroup::StepGroup(TemplateHistory& history, EditKind edit) : m_history(history) {
    if (m_history.m_groupDepth++ == 0) {
        m_history.m_groupEdit = edit;
        m_history.m_groupRecorded = false;
        m_history.m_mergeOpen = false;
    }
}

TemplateHistory::StepGroup::~StepGroup() {
    if (--m_history.m_groupDepth != 0) return;
    m_history.m_groupEdit.reset();
    m_history.m_groupRecorded = false;
    m_history.m_mergeOpen = false;
}

// ---- Recording ----

void TemplateHistory::RecordPaste(ItemAddress target, PastePlace place, bool listCreated, const PastedItems& pasted) {
    SubtreeStep step;
    step.address = pasted.created.front();
    step.presentWhenDone = true;
    step.selectWhenAbsent = target;
    if (place == PastePlace::AsChild && listCreated) step.emptiedListParent = target;
    Record(EditKind::Paste, std::move(step));
}

bool TemplateHistory::MergeProperty(ItemAddress address, const FieldEdit& edit, std::string_view current,
                                    MergeKey key) {
    if (!m_mergeOpen || key == kNoMerge || m_done == 0 || m_done != m_steps.size()) return false;
    Step& last = m_steps.back();
    PropertyStep* step = last.parts.size() == 1 ? std::get_if<PropertyStep>(&last.parts.front()) : nullptr;
    if (step == nullptr || step->key != key || step->address != address || step->edits.size() != 1 ||
        step->edits.front().field != edit.field)
        return false;
    if (last.id == m_savedId) m_savedReachable = false;
    TextChange& merged = step->edits.front().change;
    merged.Then(edit.change, current);
    if (merged.Empty())
        DropLastStep();
    else
        Recount(last);
    ++m_changes;
    return true;
}

bool TemplateHistory::MergeInfo(InfoField field, const TextChange& change, std::string_view current, MergeKey key) {
    if (!m_mergeOpen || key == kNoMerge || m_done == 0 || m_done != m_steps.size()) return false;
    Step& last = m_steps.back();
    InfoStep* step = last.parts.size() == 1 ? std::get_if<InfoStep>(&last.parts.front()) : nullptr;
    if (step == nullptr || step->key != key || step->field != field) return false;
    if (last.id == m_savedId) m_savedReachable = false;
    step->change.Then(change, current);
    if (step->change.Empty())
        DropLastStep();
    else
        Recount(last);
    ++m_changes;
    return true;
}

void TemplateHistory::Record(EditKind edit, Part part) {
    if (m_groupEdit && m_groupRecorded) {
        // The open group's step is the last one and is applied.
        Step& step = m_steps.back();
        if (step.id == m_savedId) m_savedReachable = false;
        try {
            step.parts.push_back(std::move(part));
        } catch (...) {
            Clear();
            throw;
        }
        Recount(step);
        EnforceLimit(step.id);
        ++m_changes;
        return;
    }
    // The steps that could have been redone describe a future that is gone.
    DropRedo();
    const PropertyStep* property = std::get_if<PropertyStep>(&part);
    const InfoStep* info = std::get_if<InfoStep>(&part);
    const bool mergeable =
        !m_groupEdit && ((property != nullptr && property->key != kNoMerge && property->edits.size() == 1) ||
                         (info != nullptr && info->key != kNoMerge));
    try {
        Step step{m_groupEdit.value_or(edit), m_nextId++, 0, {}};
        step.parts.push_back(std::move(part));
        m_steps.push_back(std::move(step));
    } catch (...) {
        // The template changed and the history cannot say how: it must not
        // undo anything any more.
        Clear();
        throw;
    }
    ++m_done;
    m_groupRecorded = m_groupEdit.has_value();
    Recount(m_steps.back());
    m_mergeOpen = mergeable;
    EnforceLimit(m_steps.back().id);
    ++m_changes;
}

void TemplateHistory::DropRedo() {
    while (m_steps.size() > m_done) {
        if (m_steps.back().id == m_savedId) m_savedReachable = false;
        m_totalBytes -= m_steps.back().bytes;
        m_steps.pop_back();
    }
}

// Only valid when no steps wait for redo, so that the last step is also the last applied one; both
// merge methods check this first.
void TemplateHistory::DropLastStep() {
    m_totalBytes -= m_steps.back().bytes;
    m_steps.pop_back();
    --m_done;
}

// ---- Undo and redo ----

std::optional<EditKind> TemplateHistory::NextUndo() const {
    if (!CanUndo()) return std::nullopt;
    return m_steps[m_done - 1].edit;
}

std::optional<EditKind> TemplateHistory::NextRedo() const {
    if (!CanRedo()) return std::nullopt;
    return m_steps[m_done].edit;
}

StructureEffect TemplateHistory::NextUndoEffect() const {
    return CanUndo() ? EffectOf(m_steps[m_done - 1], false) : StructureEffect{};
}

StructureEffect TemplateHistory::NextRedoEffect() const {
    return CanRedo() ? EffectOf(m_steps[m_done], true) : StructureEffect{};
}

StructureEffect TemplateHistory::EffectOf(const Step& step, bool forward) const {
    if (step.parts.size() == 1)
        if (const GraftStep* g = std::get_if<GraftStep>(&step.parts.front()))
            return forward ? StructureEffect{StructureEffect::Kind::Moves, g->from, g->to}
                           : StructureEffect{StructureEffect::Kind::Moves, g->to, g->from};
    // A move is its delete and its paste: the item goes from one place to the other.
    if (step.edit == EditKind::Relocate && step.parts.size() == 2) {
        const SubtreeStep* out = std::get_if<SubtreeStep>(&step.parts.front());
        const SubtreeStep* in = std::get_if<SubtreeStep>(&step.parts.back());
        if (out && in) {
            if (forward) return {StructureEffect::Kind::Moves, out->address, in->address};
            return {StructureEffect::Kind::Moves, in->address, out->address};
        }
    }
    // Any other step of several changes has no one effect that a view could follow.
    if (step.parts.size() != 1) return {};
    const Part& part = step.parts.front();
    if (const SubtreeStep* s = std::get_if<SubtreeStep>(&part)) {
        const bool inserts = forward == s->presentWhenDone;
        return {inserts ? StructureEffect::Kind::Inserts : StructureEffect::Kind::Removes, s->address};
    }
    if (const SwapStep* s = std::get_if<SwapStep>(&part)) return {StructureEffect::Kind::SwapsWithNext, s->first};
    return {};
}

HistoryChange TemplateHistory::Undo(Template& tmpl) {
    return Travel(tmpl, false);
}

HistoryChange TemplateHistory::Redo(Template& tmpl) {
    return Travel(tmpl, true);
}

HistoryChange TemplateHistory::Travel(Template& tmpl, bool forward) {
    m_mergeOpen = false;
    HistoryChange change;
    if (forward ? !CanRedo() : !CanUndo()) return change;
    Step& step = m_steps[forward ? m_done : m_done - 1];
    if (!Apply(step, tmpl, forward, change)) {
        const EditKind edit = step.edit;
        Clear();
        change = HistoryChange{};
        change.scope = HistoryChange::Scope::Refused;
        change.edit = edit;
        return change;
    }
    m_done = forward ? m_done + 1 : m_done - 1;
    Recount(step);
    EnforceLimit(step.id);
    ++m_changes;
    return change;
}

bool TemplateHistory::Apply(Step& step, Template& tmpl, bool done, HistoryChange& change) {
    change.edit = step.edit;
    // A group's changes are done in their order and undone in the reverse one;
    // the last change applied says what to select.
    // Several changes may touch several items and lists: the view shows the
    // template anew, as after any structural change.
    bool listsChanged = false;
    for (std::size_t i = 0; i < step.parts.size(); ++i) {
        Part& part = step.parts[done ? i : step.parts.size() - 1 - i];
        if (!ApplyPart(part, tmpl, done, change)) return false;
        listsChanged = listsChanged || change.listsChanged;
    }
    if (step.parts.size() > 1) {
        change.scope = HistoryChange::Scope::Structure;
        change.listsChanged = listsChanged;
    }
    return true;
}

bool TemplateHistory::ApplyPart(Part& part, Template& tmpl, bool done, HistoryChange& change) {
    change.listsChanged = false;
    if (SubtreeStep* s = std::get_if<SubtreeStep>(&part)) {
        change.scope = HistoryChange::Scope::Structure;
        change.list = AddressList(s->address);
        if (done == s->presentWhenDone) {
            change.listsChanged = !s->removed.listIndices.empty();
            if (!tmpl.RestoreSubtree(s->removed)) return false;
            change.select = s->address;
        } else {
            // Taking back a creation or paste leaves every other link as the
            // creation found it.
            Template::RemovedSubtree removed =
                tmpl.ExtractSubtree(s->address, s->emptiedListParent, s->presentWhenDone);
            if (!removed.holdsItem) return false;
            change.listsChanged = !removed.listIndices.empty();
            s->removed = std::move(removed);
            change.select = s->selectWhenAbsent;
        }
        return true;
    }
    if (GraftStep* g = std::get_if<GraftStep>(&part)) {
        change.scope = HistoryChange::Scope::Structure;
        change.listsChanged = true;
        if (done) {
            g->taken = tmpl.ExtractSubtree(g->from, g->emptiedListParent);
            if (!g->taken.holdsItem) return false;
            const std::optional<GraftResult> grafted = tmpl.GraftSubtree(g->taken, g->target, g->place);
            if (!grafted || grafted->address != g->to || grafted->listCreated != g->listCreated) return false;
            change.select = g->to;
        } else {
            const std::optional<ItemAddress> created =
                g->listCreated ? std::optional<ItemAddress>(g->target) : std::nullopt;
            if (!tmpl.UngraftSubtree(g->taken, g->to, created) || !tmpl.RestoreSubtree(g->taken)) return false;
            change.select = g->from;
        }
        change.list = AddressList(*change.select);
        return true;
    }
    if (const SwapStep* s = std::get_if<SwapStep>(&part)) {
        if (!tmpl.SwapWithNextSibling(s->first)) return false;
        change.scope = HistoryChange::Scope::Structure;
        change.list = AddressList(s->first);
        // Done, the moved item stands where it went; undone, where it was.
        change.select = (done == s->movedUp) ? s->first : s->first + 1;
        return true;
    }
    if (const PropertyStep* s = std::get_if<PropertyStep>(&part)) {
        const TemplateItem* item = tmpl.ItemAt(s->address);
        if (item == nullptr || s->edits.empty()) return false;
        // Each edit rebuilds its field from the value it stands at, so every
        // one must fit before any is written.
        ByteString flag;
        for (const FieldEdit& edit : s->edits) {
            const std::string_view now = FieldValue(*item, edit.field, flag);
            if (!(done ? edit.change.FitsBefore(now) : edit.change.FitsAfter(now))) return false;
        }
        for (const FieldEdit& edit : s->edits) WriteChange(tmpl, s->address, edit.field, edit.change, done);
        change.scope = HistoryChange::Scope::Properties;
        change.select = s->address;
        change.field = s->edits.front().field;
        return true;
    }
    const InfoStep& s = std::get<InfoStep>(part);
    ByteString& text = InfoText(tmpl, s.field);
    if (!(done ? s.change.FitsBefore(text) : s.change.FitsAfter(text))) return false;
    text = done ? s.change.After(text) : s.change.Before(text);
    change.scope = HistoryChange::Scope::Information;
    change.info = s.field;
    return true;
}

void TemplateHistory::Clear() {
    m_steps.clear();
    m_done = 0;
    m_totalBytes = 0;
    m_mergeOpen = false;
    // The state now is none that a step led to.
    m_baseId = m_nextId++;
    m_savedReachable = false;
    ++m_changes;
}

// ---- Saved state ----

void TemplateHistory::MarkSaved() {
    m_savedId = CurrentId();
    m_savedReachable = true;
    // Typing on after a save is a new step, so that undo comes back to the save.
    m_mergeOpen = false;
}

bool TemplateHistory::IsAtSavedState() const {
    // The id alone is not enough: a merge changes what a step leads to without changing its id.
    return m_savedReachable && CurrentId() == m_savedId;
}

// ---- Memory ----

std::size_t TemplateHistory::StepBytes() const {
    return m_done != 0 ? m_steps[m_done - 1].bytes : 0;
}

void TemplateHistory::SetByteLimit(std::size_t bytes) {
    m_byteLimit = bytes;
    // A lower limit takes effect at once. The last applied step is spared or, when none is
    // applied, the first one to redo.
    if (!m_steps.empty()) EnforceLimit(m_done != 0 ? m_steps[m_done - 1].id : m_steps.front().id);
}

void TemplateHistory::Recount(Step& step) {
    std::size_t bytes = sizeof(Step) + step.parts.capacity() * sizeof(Part);
    for (const Part& part : step.parts) {
        if (const GraftStep* g = std::get_if<GraftStep>(&part)) {
            bytes += g->taken.Bytes() - sizeof(Template::RemovedSubtree);
        } else if (const SubtreeStep* s = std::get_if<SubtreeStep>(&part)) {
            bytes += s->removed.Bytes() - sizeof(Template::RemovedSubtree);
        } else if (const PropertyStep* p = std::get_if<PropertyStep>(&part)) {
            bytes += p->edits.capacity() * sizeof(FieldEdit);
            for (const FieldEdit& edit : p->edits) bytes += edit.change.HeapBytes();
        } else if (const InfoStep* i = std::get_if<InfoStep>(&part)) {
            bytes += i->change.HeapBytes();
        }
    }
    m_totalBytes = m_totalBytes - step.bytes + bytes;
    step.bytes = bytes;
}

// The oldest applied steps go first, then the farthest steps to redo; the step
// `keepId` (the one just recorded, undone or redone) always stays.
void TemplateHistory::EnforceLimit(std::uint64_t keepId) {
    // Stops at the kept step, so one large step may leave the total above the limit. m_done falls
    // with each removal, because the remaining steps move forward by one index.
    while (m_totalBytes > m_byteLimit && m_done != 0 && m_steps.front().id != keepId) {
        // The oldest step's result becomes the state the history starts from.
        if (m_savedId == m_baseId) m_savedReachable = false;
        m_baseId = m_steps.front().id;
        m_totalBytes -= m_steps.front().bytes;
        m_steps.pop_front();
        --m_done;
    }
    // Steps to redo are dropped from the far end, since each one builds on the result of those
    // before it.
    while (m_totalBytes > m_byteLimit && m_steps.size() > m_done && m_steps.back().id != keepId) {
        if (m_steps.back().id == m_savedId) m_savedReachable = false;
        m_totalBytes -= m_steps.back().bytes;
        m_steps.pop_back();
    }
}
