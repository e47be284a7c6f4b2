// The in-memory template: three information strings and a tree of sections and
// parameters held as a sequence of item lists. List 0 holds the top-level items;
// an item with children names, by index, the list that holds them.
//
// Standard C++ only: this library builds, fuzzes and benchmarks without Qt.
// The class is split over Template.cpp (the items and their operations) and
// TemplateFile.cpp (the file format); the edit history support forwards to the
// subtree primitives of TemplateSubtree.h, and the index of list parents that
// the deletions keep is LinkIndex.h.
#pragma once

#include "model/FileError.h"
#include "model/LinkIndex.h"
#include "model/LinkRepair.h"
#include "model/SubtreeGraft.h"
#include "model/TemplateItem.h"
#include "model/TemplateSubtree.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct MetadataLoss;

// What Load found and did. A file whose child-list links do not form a proper
// tree is repaired on loading (see TemplateRepair.h); `repairs` then says what
// was changed, so the editor can tell the user.
struct LoadReport {
    bool ok = false;                  // signature matched and everything announced was read
    FileError error;                  // why ok is false (code None when ok)
    std::vector<LinkRepair> repairs;  // one record per repaired defect, empty for a sound file
    bool Repaired() const { return !repairs.empty(); }
};

class Template {
public:
    Template() = default;
    Template(const Template&) = default;
    Template& operator=(const Template&) = default;
    Template(Template&&) noexcept = default;
    Template& operator=(Template&&) noexcept = default;
    virtual ~Template();

    ByteString author;
    ByteString organization;
    ByteString date;

    std::size_t ListCount() const { return m_lists.size(); }
    // Number of items in `list`; 0 for a list that does not exist.
    std::size_t ItemCount(std::size_t list) const;
    // The item at `address`, or nullptr when the list or the position does not exist.
    // Read-only: items change only through the operations below, which keep the
    // deletions' index of list parents right.
    const TemplateItem* ItemAt(ItemAddress address) const;

    // Creates one default item of `kind` as the next sibling of, or as the last child
    // of, the item at `address`. False (and nothing written) when the address is
    // invalid, the target list already holds MaxItemsPerList items, or a child list
    // would have to be created while MaxListCount lists exist.
    bool InsertItem(ItemAddress address, bool asChild, std::uint8_t kind, ItemAddress& newAddress,
                    bool& siblingsShifted);
    // Removes the item with its whole subtree; false when the list or position is invalid.
    bool DeleteItem(ItemAddress address);
    // Removes list `list` and every list below its items, renumbering child links
    // in one pass over the template. False when the index is invalid.
    bool DeleteList(std::uint16_t list);
    // Assigns the five editable fields; false when the address is invalid.
    bool SetItemProperties(ItemAddress address, std::string_view name, std::string_view text, std::uint8_t choiceOne,
                           std::uint8_t newLine, std::uint8_t tab);
    // Replaces the `count` bytes at `offset` of the item's name or text with
    // `bytes`, leaving the bytes around them where they lie (CompactString::Replace):
    // how the history writes a step in a long field without copying it whole.
    // False (and nothing written) when the address is invalid or the bytes to
    // replace lie beyond the string's end.
    enum class ItemString : std::uint8_t { Name, Text };
    bool ReplaceInItemString(ItemAddress address, ItemString which, std::size_t offset, std::size_t count,
                             std::string_view bytes);
    // Sets the item's kind byte (no editing command changes a kind; tools and
    // tests give items any byte). False when the address is invalid.
    bool SetItemKind(ItemAddress address, std::uint8_t kind);
    // Sets the item's childList to 0: what the delete command does to a parent
    // after DeleteList removed its emptied child list. False when the address is invalid.
    bool ClearChildLink(ItemAddress address);

    // ---- Edit history support (TemplateHistory.h builds undo and redo on these) ----
    // What ExtractSubtree took out of the template (model/TemplateSubtree.h).
    using RemovedSubtree = ::RemovedSubtree;
    // Removes the item at `address` with its whole subtree, as DeleteItem does.
    // With `emptiedListParent`, also the delete command's follow-up: when the
    // item's list (not list 0) is left empty, it goes too and the link of that
    // parent, which must name it, is cleared. Nothing changes (holdsItem false)
    // when the address is invalid. `keepOtherLinks` takes back an insertion,
    // whose lists are the last ones: the other items' links keep their values,
    // even those (damaged) that name lists past the end, as they were before
    // the insertion; it is ignored when a remaining list would move.
    RemovedSubtree ExtractSubtree(ItemAddress address, std::optional<ItemAddress> emptiedListParent = std::nullopt,
                                  bool keepOtherLinks = false);
    // The exact inverse of the ExtractSubtree that produced `removed`, on the
    // template that it left. False, with nothing changed, when the template's
    // shape no longer allows it (it was changed in between by other means); on
    // success the lists are moved back and `removed` is left empty.
    bool RestoreSubtree(RemovedSubtree& removed);
    // Moves what ExtractSubtree took out (`taken`) in again at `place` of
    // `target`, its lists appended at the end (model/SubtreeGraft.h): a move
    // without a copy. UngraftSubtree takes it out again into `taken`, which
    // RestoreSubtree then puts back where it was.
    std::optional<GraftResult> GraftSubtree(RemovedSubtree& taken, ItemAddress target, GraftPlace place);
    bool UngraftSubtree(RemovedSubtree& taken, ItemAddress at, std::optional<ItemAddress> createdListParent);
    // The item whose link names `list`: from the index of list parents while the
    // links are sound, otherwise the first such item in list order. None for
    // list 0 or a list that nothing names.
    std::optional<ItemAddress> ListParent(std::uint16_t list);
    // Swaps the item at `address` with the next item of its list; each keeps its
    // child list, so its subtree moves with it. Its own inverse. False when
    // either item does not exist.
    bool SwapWithNextSibling(ItemAddress address);
    // ---- end of edit history support ----

    void ClearLists() {
        m_lists.clear();
        m_linkIndex = LinkIndex{};
    }
    // Expects a template without lists: list 0 with one section "Новый раздел".
    void AddInitialSection();

    // Direct access for the file and clipboard formats, tests and tools.
    const std::vector<ItemList>& Lists() const { return m_lists; }
    // Writes through these lists bypass the operations above and may come at any
    // later time, so from this call on the deletions no longer trust their index
    // and renumber by a pass over every item, until ClearLists, a Load or an
    // assignment starts the template afresh. A reference kept from here must not
    // be written through after any of those.
    std::vector<ItemList>& MutableLists() {
        m_linkIndex.HandOut();
        return m_lists;
    }

    // Template file (.tlv). Save writes to a temporary file beside the target and
    // replaces the target only when everything was written; on failure the old
    // file stays whole. `error` receives the reason when it is given.
    // What the new file could not be given of the old one's metadata goes to
    // `lost` (model/io/FileWrite.h).
    bool Save(const std::string& path, FileError* error = nullptr, MetadataLoss* lost = nullptr) const;
    // Expects a template without lists (ClearLists first).
    bool Load(const std::string& path, LoadReport* report = nullptr);

    // The same format on memory buffers. SaveToBytes fails (out untouched) when a
    // count or a string length does not fit 16 bits.
    bool SaveToBytes(std::vector<std::uint8_t>& out, FileError* error = nullptr) const;
    bool LoadFromBytes(std::span<const std::uint8_t> bytes, LoadReport* report = nullptr);

    bool operator==(const Template& other) const;

private:
    TemplateItem* MutableItemAt(ItemAddress address);
    // Reads the file format from the whole bytes or from a file as it streams
    // in (model/TemplateFile.cpp).
    template <typename Source>
    bool LoadFrom(Source& source, LoadReport& report);

    std::vector<ItemList> m_lists;
    LinkIndex m_linkIndex;  // who names each list; see model/LinkIndex.h
};

// "Новый раздел" and "Новый параметр" in Windows-1251.
extern const ByteString kNewSectionName;
extern const ByteString kNewParameterText;
