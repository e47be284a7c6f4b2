/*
 * Carries out the tree's edits directly on the template; three operations pass straight through,
 * and only deletion may add steps of its own.
 */
#include "tree/TemplateChanges.h"

bool DirectTemplateChanges::InsertItem(Template& tmpl, ItemAddress address, bool asChild, std::uint8_t kind,
                                       ItemAddress& newAddress, bool& siblingsShifted) {
    return tmpl.InsertItem(address, asChild, kind, newAddress, siblingsShifted);
}

// The caller decides whether the child list is now empty; nothing here checks it. Deleting the
// only item of list 5, with its parent in list 2, removes the item, then list 5, then the link in
// list 2.
void DirectTemplateChanges::DeleteItem(Template& tmpl, ItemAddress address,
                                       std::optional<ItemAddress> emptiedListParent) {
    tmpl.DeleteItem(address);
    if (!emptiedListParent) return;
    // The parent's list lies below its child list, so removing that list leaves
    // the parent where its address says.
    tmpl.DeleteList(AddressList(address));
    // Left in place, the link would still name the index of the removed list.
    tmpl.ClearChildLink(*emptiedListParent);
}

bool DirectTemplateChanges::SetItemProperties(Template& tmpl, ItemAddress address, const ByteString& name,
                                              const ByteString& text, std::uint8_t choiceOne, std::uint8_t newLine,
                                              std::uint8_t tab) {
    return tmpl.SetItemProperties(address, name, text, choiceOne, newLine, tab);
}

bool DirectTemplateChanges::PasteSubtree(Template& tmpl, ItemAddress target, PastePlace place,
                                         const ClipSubtree& subtree, PastedItems& pasted) {
    return PasteClipSubtree(tmpl, subtree, target, place, pasted);
}
