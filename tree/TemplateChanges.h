// How the tree's editing commands change the template. The commands call these
// instead of the template's own operations, so that an editor can record each
// change on its way in (for undo); DirectTemplateChanges applies them as they are.
#pragma once

#include "model/ClipBlock.h"
#include "model/SubtreePaste.h"
#include "model/Template.h"

#include <cstdint>
#include <optional>

class TemplateChanges {
public:
    virtual ~TemplateChanges() = default;
    // Template::InsertItem.
    virtual bool InsertItem(Template& tmpl, ItemAddress address, bool asChild, std::uint8_t kind,
                            ItemAddress& newAddress, bool& siblingsShifted) = 0;
    // Template::DeleteItem; when that leaves the item's child list empty, also
    // the removal of that list and the clearing of the link of its parent, the
    // item at `emptiedListParent`.
    virtual void DeleteItem(Template& tmpl, ItemAddress address, std::optional<ItemAddress> emptiedListParent) = 0;
    // Template::SetItemProperties.
    virtual bool SetItemProperties(Template& tmpl, ItemAddress address, const ByteString& name, const ByteString& text,
                                   std::uint8_t choiceOne, std::uint8_t newLine, std::uint8_t tab) = 0;
    // PasteClipSubtree (model/SubtreePaste.h): `pasted` says what went in, also
    // when an exception passes through.
    virtual bool PasteSubtree(Template& tmpl, ItemAddress target, PastePlace place, const ClipSubtree& subtree,
                              PastedItems& pasted) = 0;
};

class DirectTemplateChanges final : public TemplateChanges {
public:
    bool InsertItem(Template& tmpl, ItemAddress address, bool asChild, std::uint8_t kind, ItemAddress& newAddress,
                    bool& siblingsShifted) override;
    void DeleteItem(Template& tmpl, ItemAddress address, std::optional<ItemAddress> emptiedListParent) override;
    bool SetItemProperties(Template& tmpl, ItemAddress address, const ByteString& name, const ByteString& text,
                           std::uint8_t choiceOne, std::uint8_t newLine, std::uint8_t tab) override;
    bool PasteSubtree(Template& tmpl, ItemAddress target, PastePlace place, const ClipSubtree& subtree,
                      PastedItems& pasted) override;
};
