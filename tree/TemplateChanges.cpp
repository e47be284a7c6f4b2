#include "tree/TemplateChanges.h"

bool DirectTemplateChanges::InsertItem(Template& tmpl, ItemAddress address, bool asChild, std::uint8_t kind,
                                       ItemAddress& newAddress, bool& siblingsShifted) {
    return tmpl.InsertItem(address, asChild, kind, newAddress, siblingsShifted);
}

void DirectTemplateChanges::DeleteItem(Template& tmpl, ItemAddress address,
                                       std::optional<ItemAddress> emptiedListParent) {
    tmpl.DeleteItem(address);
    if (!emptiedListParent) return;
    // The parent's list lies below its child list, so removing that list leaves
    // the parent where its address says.
    tmpl.DeleteList(AddressList(address));
    tmpl.ClearChildLink(*emptiedListParent);
}
