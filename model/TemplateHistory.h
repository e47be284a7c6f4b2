// Undo and redo of every change to the template.
//
// The history is a list of steps, each holding only what its change touched:
// a removed subtree (its items and lists, moved out of the template, never
// copied), the bytes an edit changed in a field (not the common start and end
// of its old and new value), the two items a move swapped. Undoing every step gives a template that saves to the same
// bytes as before the first one, list indices and link values included; redoing them all gives the bytes after the
// last.
//
// How the editor uses it:
//   - Every change goes through the history's commands below instead of the
//     template's own operations: they apply the change, record one step and
//     return what the plain operation returns. A command that changes nothing
//     records nothing. There is no other way in: a change written into the
//     template behind the history's back cannot be undone.
//   - A command made of several changes (a subtree taken out here and put in
//     there, one replacement in many items) opens a StepGroup: every change
//     recorded while one lives joins one step, which undo takes back whole.
//   - Typing is one step per field: property and information edits that carry
//     the same merge key merge into the step before them while it is an edit
//     of the same item (or information string) and field, until BreakMerge.
//     Call BreakMerge when the selection or the focused field changes; any
//     other step, Undo, Redo and MarkSaved break the merge as well. A merged
//     step that ends at its first value is dropped.
//   - Undo and Redo return a HistoryChange: what kind of change it was, which
//     item to select, whether list indices moved. Both do nothing (and return
//     Scope::Nothing) when there is nothing to undo or redo.
//   - Clear when the template is replaced (New, Open, a file read): the steps
//     describe the old template only.
//   - Recording a step after undos drops the steps that could have been redone.
//   - The steps use at most ByteLimit() bytes; the oldest ones go first, the
//     newest one always stays.
//
// The history keeps no reference to the template; every call that reads or
// changes it takes it as an argument, and it must be the template that the
// recorded steps were made on. Standard C++ only.
#pragma once

#include "model/ClipBlock.h"
#include "model/SubtreePaste.h"
#include "model/Template.h"
#include "model/TextChange.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <variant>
#include <vector>

// The command behind a step, for the wording of the Undo and Redo menu items.
enum class EditKind : std::uint8_t {
    NewItem,  // a section or parameter created as sibling or child
    Delete,
    Cut,  // the delete that follows a copy; the copy changes nothing
    Paste,
    Move,         // an item swapped with its previous or next sibling
    Relocate,     // an item with its subtree moved to another place: indent, outdent, a drop
    Duplicate,    // a copy of an item with its subtree right after it
    Properties,   // name, text, choiceOne, newLine, tab of one item
    Information,  // author, organization or date
};

enum class ItemField : std::uint8_t { Name, Text, ChoiceOne, NewLine, Tab };
enum class InfoField : std::uint8_t { Author, Organization, Date };
// The template's information string `field`.
ByteString& InfoText(Template& tmpl, InfoField field);
enum class MoveDirection : std::uint8_t { Up, Down };

// Edits with the same non-zero key merge (see above); kNoMerge never merges, as
// for a check box, where every click is a step of its own.
using MergeKey = std::uint64_t;
inline constexpr MergeKey kNoMerge = 0;

// What an Undo or Redo did, for the editor to bring its tree and panes in step.
struct HistoryChange {
    enum class Scope : std::uint8_t {
        Nothing,      // nothing to undo or redo
        Structure,    // items were inserted, removed or moved
        Properties,   // fields of the item at `select` changed
        Information,  // the information string `info` changed
        // The template no longer fits the step (it was changed behind the
        // history's back): nothing was changed, and the history was cleared.
        Refused,
    };
    Scope scope = Scope::Nothing;
    EditKind edit = EditKind::NewItem;  // the step undone or redone
    // The item to select afterwards: the restored or re-created item, the item
    // a removed one stood beside (its next sibling, else the previous one, else
    // its parent), the moved item, the edited item. None for Information, which
    // leaves the selection alone.
    std::optional<ItemAddress> select;
    // Structure: true when lists were added or removed, so list indices and the
    // links that name them changed and the tree is best rebuilt; false when only
    // the items of list `list` changed their positions (a leaf inserted or
    // removed, two siblings swapped), which renumbering those siblings covers.
    bool listsChanged = false;
    std::uint16_t list = 0;
    ItemField field = ItemField::Name;   // Properties: the first field the step changed
    InfoField info = InfoField::Author;  // Information
};

// How the step that Undo or Redo would apply changes the shape of the tree of
// items, so that a view can carry what it shows across the change: the item at
// `address` goes out with its subtree (its address before the change), comes in
// (its address after the change), swaps places with its next sibling, or moves
// with its subtree from `address` (before) to `to` (after the change).
struct StructureEffect {
    enum class Kind : std::uint8_t { None, Removes, Inserts, SwapsWithNext, Moves };
    Kind kind = Kind::None;
    ItemAddress address = 0;
    ItemAddress to = 0;
};

class TemplateHistory {
public:
    // 256 MiB of steps by default.
    static constexpr std::size_t kDefaultByteLimit = std::size_t{256} << 20;

    // ---- Commands: each applies its change to `tmpl` and records one step ----

    // Template::InsertItem: a new section (kind 1) or parameter next to, or as
    // the last child of, the item at `address`. The MaxListCount rule of the
    // create commands is theirs to check before.
    bool InsertItem(Template& tmpl, ItemAddress address, bool asChild, std::uint8_t kind, ItemAddress& newAddress,
                    bool& siblingsShifted);
    // The delete command's model part: Template::DeleteItem, and when the item's
    // list is left empty, the removal of that list and the clearing of its
    // parent's link. Refuses (false) an invalid address and the only item of
    // list 0. `as` is EditKind::Cut for the delete of a cut.
    bool DeleteItem(Template& tmpl, ItemAddress address, EditKind as = EditKind::Delete);
    // The paste: PasteClipSubtree (SubtreePaste.h) at `place` of `target`.
    // Refused (false, nothing changed) when the subtree does not fit there.
    // `pasted` receives the new items' addresses, `pasted.created.front()` the
    // top item's; an exception half-way records what went in as the step and
    // passes on, with `pasted` saying what that was.
    bool PasteSubtree(Template& tmpl, ItemAddress target, const ClipSubtree& subtree, PastedItems& pasted,
                      PastePlace place = PastePlace::Beside, CopyKind kinds = CopyKind::EditorKinds);
    // The item at `address` with its subtree goes to `place` of `target`: one
    // step (EditKind::Relocate) that takes it out and grafts it in again
    // (model/SubtreeGraft.h), every kind byte and field kept; a subtree whose
    // links the graft cannot carry goes as an exact copy. Refused (false, nothing changed) when the
    // target is the item or lies in its subtree, when the item would land where
    // it stands, when it is the only top-level item, when the target's list is
    // full, or when the move would need one list more than MaxListCount allows.
    // `newAddress` receives the item's address afterwards. The other items keep
    // their bytes, only the child-list links that the removal of the item's
    // lists renumbers change, as in a delete.
    bool MoveSubtree(Template& tmpl, ItemAddress address, ItemAddress target, PastePlace place,
                     ItemAddress& newAddress);
    // A copy of the item at `address` with its subtree as its next sibling, every
    // kind byte kept: one step (EditKind::Duplicate). Refused like a paste beside it.
    bool DuplicateItem(Template& tmpl, ItemAddress address, ItemAddress& newAddress);
    // Swaps the item at `address`, with its subtree, with its previous (Up) or
    // next (Down) sibling. False when there is no such sibling. `newAddress`
    // receives the item's address afterwards.
    bool MoveItem(Template& tmpl, ItemAddress address, MoveDirection direction, ItemAddress& newAddress);
    // Template::SetItemProperties; every field that changes is recorded. A call
    // that changes one field merges as described above.
    bool SetItemProperties(Template& tmpl, ItemAddress address, std::string_view name, std::string_view text,
                           std::uint8_t choiceOne, std::uint8_t newLine, std::uint8_t tab, MergeKey key = kNoMerge);
    void SetInfo(Template& tmpl, InfoField field, const ByteString& value, MergeKey key = kNoMerge);

    // ---- Several commands as one step ----

    // While a group lives, the commands' changes join one step of kind `edit`
    // (none is recorded when they change nothing); merging is off meanwhile.
    // Groups nest: an inner one joins the outermost. A group that ends by an
    // exception keeps what its commands changed, so that undo takes it back.
    class StepGroup {
    public:
        StepGroup(TemplateHistory& history, EditKind edit);
        ~StepGroup();
        StepGroup(const StepGroup&) = delete;
        StepGroup& operator=(const StepGroup&) = delete;

    private:
        TemplateHistory& m_history;
    };

    // The next edit starts a step of its own.
    void BreakMerge() { m_mergeOpen = false; }

    // ---- Undo and redo ----

    bool CanUndo() const { return m_done != 0; }
    bool CanRedo() const { return m_done < m_steps.size(); }
    std::size_t UndoCount() const { return m_done; }
    std::size_t RedoCount() const { return m_steps.size() - m_done; }
    // The command that Undo or Redo would take back or do again.
    std::optional<EditKind> NextUndo() const;
    std::optional<EditKind> NextRedo() const;
    StructureEffect NextUndoEffect() const;
    StructureEffect NextRedoEffect() const;
    HistoryChange Undo(Template& tmpl);
    HistoryChange Redo(Template& tmpl);
    void Clear();

    // ---- The saved state, for the modified flag ----

    // The template as it is now is the one on disk (after a save, or after a
    // New or Open followed by Clear).
    void MarkSaved();
    // True when undo and redo have led back to the state MarkSaved saw.
    bool IsAtSavedState() const;
    // Tells the template's states apart as the history knows them: it changes
    // with every step recorded, undone or redone and with Clear, so a caller
    // sees whether a command that failed half-way changed anything.
    std::uint64_t StateId() const { return CurrentId(); }
    // Goes up with every change that a step, a merge, an undo or a redo made
    // and when the history is cleared: while it stands still, so does the
    // template (those who keep a copy of it need not look at it).
    std::uint64_t ChangeCount() const { return m_changes; }

    // ---- Memory ----

    // Bytes held by the step that Undo would take back (0 when there is none).
    std::size_t StepBytes() const;
    std::size_t TotalBytes() const { return m_totalBytes; }
    std::size_t ByteLimit() const { return m_byteLimit; }
    void SetByteLimit(std::size_t bytes);

private:
    // A flag's value is its one byte; a long field's step keeps only the bytes
    // that changed (TextChange), and undo and redo replace those bytes in the
    // item's field as it stands.
    struct FieldEdit {
        ItemField field;
        TextChange change;
    };
    // A created, pasted or deleted item with its subtree. `removed` holds the
    // subtree while the item is out of the template, and nothing while it is in.
    struct SubtreeStep {
        ItemAddress address = 0;                       // the item's address while it is in
        bool presentWhenDone = true;                   // true for a creation or paste, false for a delete
        std::optional<ItemAddress> emptiedListParent;  // the follow-up of the removal
        ItemAddress selectWhenAbsent = 0;
        Template::RemovedSubtree removed;
    };
    // An item with its subtree moved without a copy: taken out at `from`,
    // grafted at `place` of `target` (its address once it was taken out),
    // standing at `to` afterwards. `taken` holds the items and lists while
    // the move is undone, and what putting them back needs always.
    struct GraftStep {
        ItemAddress from = 0;
        std::optional<ItemAddress> emptiedListParent;
        ItemAddress target = 0;
        GraftPlace place = GraftPlace::After;
        ItemAddress to = 0;
        bool listCreated = false;
        Template::RemovedSubtree taken;
    };
    struct SwapStep {
        ItemAddress first = 0;  // the upper of the two swapped items
        bool movedUp = false;   // the item moved was the lower one
    };
    struct PropertyStep {
        ItemAddress address = 0;
        std::vector<FieldEdit> edits;
        MergeKey key = kNoMerge;
    };
    struct InfoStep {
        InfoField field = InfoField::Author;
        TextChange change;
        MergeKey key = kNoMerge;
    };
    // One change of a step; a step of a group holds several, applied in order.
    using Part = std::variant<SubtreeStep, SwapStep, PropertyStep, InfoStep, GraftStep>;
    struct Step {
        EditKind edit = EditKind::NewItem;
        std::uint64_t id = 0;  // tells the saved state's step apart from others
        std::size_t bytes = 0;
        std::vector<Part> parts;  // never empty
    };

    void Record(EditKind edit, Part part);
    void RecordPaste(ItemAddress target, PastePlace place, bool listCreated, const PastedItems& pasted);
    StructureEffect EffectOf(const Step& step, bool forward) const;
    // Merges a one-field edit into the last step when it may; true when it did.
    // `current` is the field's value before the edit.
    bool MergeProperty(ItemAddress address, const FieldEdit& edit, std::string_view current, MergeKey key);
    bool MergeInfo(InfoField field, const TextChange& change, std::string_view current, MergeKey key);
    void DropLastStep();
    // Drops the steps that could be redone.
    void DropRedo();
    // MoveSubtree's checks before anything changes.
    static bool MayMove(Template& tmpl, ItemAddress address, ItemAddress target, PastePlace place);
    // The move as a taken-out subtree put in again elsewhere; false, nothing
    // changed, when the graft cannot carry the subtree's links.
    bool GraftMove(Template& tmpl, ItemAddress address, ItemAddress target, PastePlace place, ItemAddress& newAddress);
    // Undo (forward = false) or Redo.
    HistoryChange Travel(Template& tmpl, bool forward);
    // Undoes (done = false) or redoes a step; false when the template does not fit it.
    bool Apply(Step& step, Template& tmpl, bool done, HistoryChange& change);
    static bool ApplyPart(Part& part, Template& tmpl, bool done, HistoryChange& change);
    void Recount(Step& step);
    // Drops steps while over the limit; the step `keepId` always stays.
    void EnforceLimit(std::uint64_t keepId);
    std::uint64_t CurrentId() const { return m_done != 0 ? m_steps[m_done - 1].id : m_baseId; }

    std::deque<Step> m_steps;
    std::size_t m_done = 0;  // steps [0, m_done) are applied
    bool m_mergeOpen = false;
    std::size_t m_totalBytes = 0;
    std::size_t m_byteLimit = kDefaultByteLimit;
    std::uint64_t m_nextId = 1;
    std::uint64_t m_baseId = 0;  // the state before the first kept step
    std::uint64_t m_savedId = 0;
    bool m_savedReachable = false;
    int m_groupDepth = 0;
    std::optional<EditKind> m_groupEdit;  // the open group's kind
    bool m_groupRecorded = false;         // the open group's step exists (the last one)
    std::uint64_t m_changes = 0;
};
