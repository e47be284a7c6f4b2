/*
 * Builds one-node subtrees and replays edits through the history. Both RecordPropertyEdit
 * overloads check that the field's kind fits the values, then meet in Record, which takes texts
 * and flags alike as bytes. Record calls WithField twice, for the state before and the state
 * after, keeping the item's other fields.
 */
#include "tests/support/HistorySupport.h"

namespace historytest {

namespace {

bool IsFlag(ItemField field) {
    return field == ItemField::ChoiceOne || field == ItemField::NewLine || field == ItemField::Tab;
}

// The item with `field` set to `value` (a flag as its one byte).
TemplateItem WithField(TemplateItem item, ItemField field, std::string_view value) {
    // No bytes mean 0; otherwise the first byte is the flag, so a single byte 1 gives 1.
    const auto flag = [&] { return value.empty() ? std::uint8_t{0} : static_cast<std::uint8_t>(value.front()); };
    switch (field) {
    case ItemField::Name: item.name = value; break;
    case ItemField::Text: item.text = value; break;
    case ItemField::ChoiceOne: item.choiceOne = flag(); break;
    case ItemField::NewLine: item.newLine = flag(); break;
    case ItemField::Tab: item.tab = flag(); break;
    }
    return item;
}

bool Record(TemplateHistory& history, Template& tmpl, ItemAddress address, ItemField field, std::string_view before,
            std::string_view after, MergeKey key) {
    const TemplateItem* item = tmpl.ItemAt(address);
    if (item == nullptr) return false;
    const TemplateItem was = WithField(*item, field, before);
    // Goes straight to the template, past the history: for a name changed from "A" to "B", "A" is
    // put back here, so the history's own step starts from "A".
    tmpl.SetItemProperties(address, was.name, was.text, was.choiceOne, was.newLine, was.tab);
    const TemplateItem now = WithField(was, field, after);
    return history.SetItemProperties(tmpl, address, now.name, now.text, now.choiceOne, now.newLine, now.tab, key);
}

}  // namespace

ClipSubtree OneItem(const TemplateItem& item) {
    ClipSubtree subtree;
    subtree.nodes.push_back(ClipNode{item, ClipNode::npos});
    // The copied number refers to a list of the source template, which this lone node does not
    // bring along.
    subtree.nodes.front().item.childList = 0;
    return subtree;
}

bool PasteSubtree(TemplateHistory& history, Template& tmpl, ItemAddress target, const ClipSubtree& subtree,
                  ItemAddress& top) {
    PastedItems pasted;
    if (!history.PasteSubtree(tmpl, target, subtree, pasted)) return false;
    // Reached only after a successful paste; on failure the caller's address stays as it was.
    top = pasted.created.front();
    return true;
}

bool RecordPropertyEdit(TemplateHistory& history, Template& tmpl, ItemAddress address, ItemField field,
                        std::string_view before, std::string_view after, MergeKey key) {
    if (IsFlag(field)) return false;
    return Record(history, tmpl, address, field, before, after, key);
}

bool RecordPropertyEdit(TemplateHistory& history, Template& tmpl, ItemAddress address, ItemField field,
                        std::uint8_t before, std::uint8_t after, MergeKey key) {
    if (!IsFlag(field)) return false;
    return Record(history, tmpl, address, field, ByteString(1, static_cast<char>(before)),
                  ByteString(1, static_cast<char>(after)), key);
}

}  // namespace historytest
