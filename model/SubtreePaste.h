// How a copied subtree goes into a template: the one rule for whether it fits
// and the one order in which its items go in. The paste, the paste as a child
// and every later command that inserts a parsed or copied subtree use these, so
// that the template ends the same whoever inserts.
#pragma once

#include "model/ClipBlock.h"
#include "model/Template.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

// Where the subtree's top item goes: right after the target item, as the last
// item of the target's child list (which is created when it has none), or
// right before the target (a drop above an item).
enum class PastePlace : std::uint8_t { Beside, AsChild, Before };

// Whether `subtree` may go in at `place` of the item at `target`: the item
// exists, the list that takes the top item has room for one more, and the
// child lists that the paste creates keep the template within MaxListCount.
// Checked before the first insertion, so that a refused paste changes nothing.
// The children of the subtree always find room in their fresh lists, since a
// list block counts at most 65535 of them.
bool SubtreeFits(const Template& tmpl, ItemAddress target, PastePlace place, const ClipSubtree& subtree);

// Which kind byte a pasted item gets: a section (kind 1) or a parameter for
// every other byte, as the paste of a clipboard block makes them; or the
// copied item's own byte, as a move or a duplicate keeps every byte.
enum class CopyKind : std::uint8_t { EditorKinds, Exact };

// The item at `address` with its subtree as a paste takes it: every item with
// its kind byte and five fields, parents before children, siblings in order.
// Each list is entered once, as the walks do, so a damaged link copies no loop.
// Nothing for an invalid address.
std::optional<ClipSubtree> CopySubtree(const Template& tmpl, ItemAddress address);

// Puts one item in: the top one at `place` of `where`, every other one as the
// last child of `where`. Returns its address, or nothing when it was refused.
using InsertClipNode = std::function<std::optional<ItemAddress>(const TemplateItem& item, ItemAddress where,
                                                                PastePlace place, bool& siblingsShifted)>;

// What a paste put in so far: the address of each node that went in, in block
// order (`created[i]` for `subtree.nodes[i]`, the first `count` of them), and
// whether the top item moved its later siblings. Kept current while an
// exception from the insertion passes through, so that the caller can show
// and record what went in.
struct PastedItems {
    std::vector<ItemAddress> created;
    std::size_t count = 0;
    bool siblingsShifted = false;
};

// Inserts the subtree in block order without recursion: the top item at
// `place` of `target`, every other node as the last child of its parent's new
// item. Stops at the first refused item. The addresses of the items that went
// in stay valid to the end: later items only append to lists.
void InsertClipSubtree(const ClipSubtree& subtree, ItemAddress target, PastePlace place, const InsertClipNode& insert,
                       PastedItems& pasted);

// The insertion of one copied item into `tmpl`: Template::InsertItem of its
// kind (a section, or a parameter for every other kind byte), then its five
// editable fields; with CopyKind::Exact then its own kind byte.
std::optional<ItemAddress> InsertCopiedItem(Template& tmpl, const TemplateItem& item, ItemAddress where,
                                            PastePlace place, bool& siblingsShifted,
                                            CopyKind kinds = CopyKind::EditorKinds);

// Both together: the checked paste into `tmpl`. False (nothing changed) when
// the subtree does not fit.
bool PasteClipSubtree(Template& tmpl, const ClipSubtree& subtree, ItemAddress target, PastePlace place,
                      PastedItems& pasted, CopyKind kinds = CopyKind::EditorKinds);
