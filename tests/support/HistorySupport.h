// Shorthands over the history's and the tree's paste and edit commands, so that
// the cases that speak of a single copied item, of the top item's address or of
// an edit already made can say so in one line.
#pragma once

#include "model/ClipBlock.h"
#include "model/SubtreePaste.h"
#include "model/Template.h"
#include "model/TemplateHistory.h"

namespace historytest {

// A subtree of one item: `item` without its children.
ClipSubtree OneItem(const TemplateItem& item);

// TemplateHistory::PasteSubtree beside `target`; `top` receives the pasted item's address.
bool PasteSubtree(TemplateHistory& history, Template& tmpl, ItemAddress target, const ClipSubtree& subtree,
                  ItemAddress& top);

// An edit of one field that the caller has already written into the template,
// recorded as the history's SetItemProperties would: the field is set back to
// `before` and changed to `after` through the history. False (nothing changed)
// for a flag field given texts, or a text field given a flag, or an item that
// does not exist.
bool RecordPropertyEdit(TemplateHistory& history, Template& tmpl, ItemAddress address, ItemField field,
                        std::string_view before, std::string_view after, MergeKey key);
bool RecordPropertyEdit(TemplateHistory& history, Template& tmpl, ItemAddress address, ItemField field,
                        std::uint8_t before, std::uint8_t after, MergeKey key);

}  // namespace historytest
