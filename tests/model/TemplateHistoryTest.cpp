// Undo and redo: every state the history leads to must save to the same bytes
// as a template that only ever saw the steps still done, made by the plain
// model operations the editor's commands use.
#include "ModelTestSupport.h"
#include "model/ClipBlock.h"
#include "model/Template.h"
#include "model/TemplateHistory.h"
#include "tests/support/HistorySupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

using modeltest::SaveBytes;

namespace {

// ---- The plain operations, as the editor's commands call them ----

std::optional<ItemAddress> SlowParentOf(const Template& t, std::size_t list) {
    for (std::size_t l = 0; l < t.ListCount(); ++l)
        for (std::size_t i = 0; i < t.ItemCount(l); ++i)
            if (t.Lists()[l][i].ChildListIndex() == list)
                return MakeAddress(static_cast<std::uint32_t>(l), static_cast<std::uint32_t>(i));
    return std::nullopt;
}

// The delete command: refuses the only top-level item, deletes, and removes an
// emptied child list and its parent's link.
bool PlainDelete(Template& t, ItemAddress address) {
    const std::uint16_t list = AddressList(address);
    if (t.ItemAt(address) == nullptr || (list == 0 && t.ItemCount(0) == 1)) return false;
    // The parent is looked up before the template changes. Its address stays valid through the
    // deletion, because in a sound template child lists lie above their parent's list, so the
    // lists that go with the item are above both this list and the parent's.
    const std::optional<ItemAddress> parent = list != 0 ? SlowParentOf(t, list) : std::nullopt;
    EXPECT_TRUE(t.DeleteItem(address));
    if (parent && t.ItemCount(list) == 0) {
        t.DeleteList(list);
        t.ClearChildLink(*parent);
    }
    return true;
}

// The editor's paste: its fit check, then one InsertItem and SetItemProperties
// per node in block order; `exact` also keeps each kind byte, as a move does.
bool PlainPaste(Template& t, ItemAddress target, const ClipSubtree& subtree, ItemAddress& top, bool asChild = false,
                bool exact = false) {
    if (subtree.nodes.empty() || t.ItemAt(target) == nullptr) return false;
    // Counts the lists the paste will add. The block brings newListCount; pasting under a leaf
    // adds one more for the leaf's own children, while an existing child list just needs room for
    // another item.
    std::size_t lists = subtree.newListCount;
    if (!asChild) {
        if (t.ItemCount(AddressList(target)) >= MaxItemsPerList) return false;
    } else if (const std::uint16_t c = t.ItemAt(target)->ChildListIndex(); c != 0) {
        if (c >= t.ListCount() || t.ItemCount(c) >= MaxItemsPerList) return false;
    } else {
        ++lists;
    }
    // The min keeps the subtraction from wrapping round when the template already has more lists
    // than MaxListCount; the room left is then 0.
    if (lists > MaxListCount - std::min(t.ListCount(), MaxListCount)) return false;
    // Addresses of the inserted nodes by node index. A node goes in under created[node.parent], so
    // a parent has to come before its children in the block.
    std::vector<ItemAddress> created(subtree.nodes.size());
    for (std::size_t i = 0; i < subtree.nodes.size(); ++i) {
        const ClipNode& node = subtree.nodes[i];
        const bool isTop = node.parent == ClipNode::npos;
        bool shifted = false;
        // The kind passed here is 1 for kind 1 and 0 for anything else, so a node of kind 7 goes
        // in as 0 and gets its 7 back only when exact is set.
        if (!t.InsertItem(isTop ? target : created[node.parent], !isTop || asChild, node.item.kind == 1 ? 1 : 0,
                          created[i], shifted)) {
            // If the top cannot go in, the paste fails with nothing inserted. If a later node
            // cannot, the nodes inserted so far stay and the paste counts as done.
            if (isTop) return false;
            break;
        }
        t.SetItemProperties(created[i], node.item.name, node.item.text, node.item.choiceOne, node.item.newLine,
                            node.item.tab);
        if (exact) t.SetItemKind(created[i], node.item.kind);
    }
    top = created.front();
    return true;
}

// The rows from the top level down to the item, found by scanning for parents.
std::vector<std::uint32_t> RowsOf(const Template& t, ItemAddress address) {
    // Unlike an address, a path of rows survives the renumbering of lists, which is why
    // PlainRelocate works with it. With the links {1, 2}, {0}, {3}, {0}, the item (3, 0) has the
    // parent (2, 0), and that one the parent (0, 1), so its rows are 1, 0, 0.
    std::vector<std::uint32_t> rows;
    for (;;) {
        rows.insert(rows.begin(), AddressPosition(address));
        if (AddressList(address) == 0) return rows;
        // Dereferenced without a check, so the item must be reachable from list 0, as it is in a
        // sound template.
        address = *SlowParentOf(t, AddressList(address));
    }
}

// The way back from RowsOf, following the links of the template as it is now: rows 1, 0, 0 start
// at (0, 1) and go down through two child lists, whatever numbers these have by then. The rows
// must not be empty, and the items on the way must exist.
ItemAddress AtRows(const Template& t, const std::vector<std::uint32_t>& rows) {
    ItemAddress address = MakeAddress(0, rows.front());
    for (std::size_t i = 1; i < rows.size(); ++i) address = MakeAddress(t.ItemAt(address)->ChildListIndex(), rows[i]);
    return address;
}

// Both the writing and the parsing are taken to succeed, so the address must name an existing
// item; ApplyPlain tests that first.
ClipSubtree BlockCopy(const Template& t, ItemAddress address) {
    std::vector<std::uint8_t> block;
    EXPECT_TRUE(WriteClipBlock(t, address, block));
    return *ParseClipBlock(block);
}

// A move by rows: the subtree's block copied, the item deleted, the copy
// pasted where the target's rows then lead, every kind byte kept.
bool PlainRelocate(Template& t, ItemAddress address, ItemAddress target, bool asChild, ItemAddress& moved) {
    if (t.ItemAt(address) == nullptr || t.ItemAt(target) == nullptr) return false;
    if (AddressList(address) == 0 && t.ItemCount(0) == 1) return false;
    const std::vector<std::uint32_t> from = RowsOf(t, address);
    std::vector<std::uint32_t> to = RowsOf(t, target);
    // The index of the item's own row. When sameParentRows holds, the target's path runs through
    // the same parent, and to[level] can be compared with the item's row. From {1} to {1, 0} they
    // are equal, so the target lies inside the subtree.
    const std::size_t level = from.size() - 1;
    const bool sameParentRows = to.size() >= from.size() && std::equal(from.begin(), from.end() - 1, to.begin());
    if (sameParentRows && to.size() >= from.size() && to[level] == from[level]) return false;  // in its own subtree
    // Already in place: moving row 1 beside row 0 means the sibling it follows, as 0 + 1 == 1.
    if (!asChild && sameParentRows && to.size() == from.size() && to[level] + 1 == from[level]) return false;
    // Already in place as a child: from {0, 1} with the target {0}, the target is the parent. If
    // the item is the last of its list as well, moving it to the end would change nothing.
    if (asChild && to.size() + 1 == from.size() && std::equal(to.begin(), to.end(), from.begin()) &&
        from[level] + 1 == t.ItemCount(AddressList(address)))
        return false;
    // The subtree's lists with the item that names each, by a walk of links;
    // they go in again in their order, after every list that stays.
    const TemplateItem top = *t.ItemAt(address);
    // Keyed by list number. The walk meets the lists in stack order, but the map hands them out in
    // ascending order, and the insertion below depends on that.
    std::map<std::uint32_t, ItemAddress> parentOf;
    for (std::vector<ItemAddress> pending{address}; !pending.empty();) {
        const ItemAddress a = pending.back();
        pending.pop_back();
        const std::uint16_t child = t.ItemAt(a)->ChildListIndex();
        if (child == 0) continue;
        parentOf[child] = a;
        for (std::uint32_t i = 0; i < t.ItemCount(child); ++i) pending.push_back(MakeAddress(child, i));
    }
    // Copied now, since PlainDelete removes these lists from the template.
    std::map<std::uint32_t, ItemList> lists;
    for (const auto& [list, parent] : parentOf) lists[list] = t.Lists()[list];
    EXPECT_TRUE(PlainDelete(t, address));
    // Taking the item out moves later siblings one row up: when row 0 goes beside row 2, the
    // target is found at row 1 afterwards.
    if (sameParentRows && to[level] > from[level]) --to[level];
    std::map<ItemAddress, ItemAddress> now;  // an old address to the new one
    const auto put = [&](const TemplateItem& item, ItemAddress where, bool child) {
        ItemAddress added = 0;
        bool shifted = false;
        EXPECT_TRUE(t.InsertItem(where, child, item.kind == 1 ? 1 : 0, added, shifted));
        t.SetItemProperties(added, item.name, item.text, item.choiceOne, item.newLine, item.tab);
        t.SetItemKind(added, item.kind);
        return added;
    };
    moved = now[address] = put(top, AtRows(t, to), asChild);
    // Ascending old numbers put a parent's list before the lists of its children, so now.at finds
    // the parent already inserted. A whole list goes in before the next one starts, which appends
    // the new lists in their old order.
    for (const auto& [list, items] : lists) {
        const ItemAddress parent = now.at(parentOf.at(list));
        // The other lists come into being through their first inserted item, which an empty list
        // does not have.
        if (items.empty()) {
            // A link to an empty list moves with it.
            t.MutableLists().emplace_back();
            t.MutableLists()[AddressList(parent)][AddressPosition(parent)].childList =
                static_cast<std::int32_t>(t.ListCount() - 1);
        }
        for (std::uint32_t i = 0; i < items.size(); ++i) now[MakeAddress(list, i)] = put(items[i], parent, true);
    }
    return true;
}
// A swap written straight into the lists, by other code than the model's.
bool PlainMove(Template& t, ItemAddress address, bool up, ItemAddress& moved) {
    const std::uint16_t list = AddressList(address);
    const std::uint16_t position = AddressPosition(address);
    if (t.ItemAt(address) == nullptr) return false;
    if (up ? position == 0 : position + 1u >= t.ItemCount(list)) return false;
    const std::size_t other = up ? position - 1u : position + 1u;
    // The links move along with the items, so the subtrees follow and no list is renumbered.
    std::swap(t.MutableLists()[list][position], t.MutableLists()[list][other]);
    moved = MakeAddress(list, static_cast<std::uint32_t>(other));
    return true;
}

// The information string `field` of a template, const or not.
template <typename T>
auto& Info(T& t, InfoField field) {
    // Gives a reference into the template, so a caller can assign through it; for a const template
    // it is a const reference. Values other than Author and Organization mean the date.
    return field == InfoField::Author ? t.author : field == InfoField::Organization ? t.organization : t.date;
}

// ---- One edit of the random run, replayable on the shadow template ----

struct Edit {
    enum Type { Insert, Delete, Cut, Paste, Move, Properties, Information, Relocate, Duplicate } type = Insert;
    ItemAddress address = 0;
    ItemAddress target = 0;  // Relocate
    bool asChild = false;
    std::uint8_t kind = 1;
    ClipSubtree clip;
    bool up = false;
    ByteString name, text;
    std::uint8_t choiceOne = 1, newLine = 0, tab = 0;
    InfoField info = InfoField::Author;
    ByteString value;
    // Used on the history's side only; the plain operations know no merging.
    MergeKey key = kNoMerge;
};

// Applies the edit with the plain operations; the results go to `result` so
// that the history's own results can be compared with them.
struct EditResult {
    // The comparison covers the address too, so a refused edit has to leave it the same on both
    // sides, not just return false.
    bool ok = false;
    ItemAddress address = 0;
    bool shifted = false;
    bool operator==(const EditResult&) const = default;
};

EditResult ApplyPlain(Template& t, const Edit& e) {
    EditResult r;
    switch (e.type) {
    case Edit::Insert: r.ok = t.InsertItem(e.address, e.asChild, e.kind, r.address, r.shifted); break;
    case Edit::Delete:
    case Edit::Cut: r.ok = PlainDelete(t, e.address); break;
    case Edit::Paste: r.ok = PlainPaste(t, e.address, e.clip, r.address, e.asChild); break;
    case Edit::Relocate: r.ok = PlainRelocate(t, e.address, e.target, e.asChild, r.address); break;
    case Edit::Duplicate:
        // The address is tested first because BlockCopy needs an existing item. The last argument
        // keeps the kind bytes, which the paste above does not.
        r.ok =
            t.ItemAt(e.address) != nullptr && PlainPaste(t, e.address, BlockCopy(t, e.address), r.address, false, true);
        break;
    case Edit::Move: r.ok = PlainMove(t, e.address, e.up, r.address); break;
    case Edit::Properties: r.ok = t.SetItemProperties(e.address, e.name, e.text, e.choiceOne, e.newLine, e.tab); break;
    case Edit::Information:
        Info(t, e.info) = e.value;
        r.ok = true;
        break;
    }
    return r;
}

// The counterpart of ApplyPlain: the same edit goes through the history, and its results are put
// into the same form. SetInfo is given no result to check, so ok is simply set, as on the plain
// side.
EditResult ApplyThroughHistory(TemplateHistory& h, Template& t, const Edit& e) {
    EditResult r;
    switch (e.type) {
    case Edit::Insert: r.ok = h.InsertItem(t, e.address, e.asChild, e.kind, r.address, r.shifted); break;
    case Edit::Delete: r.ok = h.DeleteItem(t, e.address); break;
    case Edit::Cut: r.ok = h.DeleteItem(t, e.address, EditKind::Cut); break;
    case Edit::Paste: {
        PastedItems pasted;
        r.ok = h.PasteSubtree(t, e.address, e.clip, pasted, e.asChild ? PastePlace::AsChild : PastePlace::Beside);
        // A refused paste has no top to report, so the address stays 0, as PlainPaste leaves it.
        if (r.ok) r.address = pasted.created.front();
        break;
    }
    case Edit::Relocate:
        r.ok = h.MoveSubtree(t, e.address, e.target, e.asChild ? PastePlace::AsChild : PastePlace::Beside, r.address);
        break;
    case Edit::Duplicate: r.ok = h.DuplicateItem(t, e.address, r.address); break;
    case Edit::Move: r.ok = h.MoveItem(t, e.address, e.up ? MoveDirection::Up : MoveDirection::Down, r.address); break;
    case Edit::Properties:
        r.ok = h.SetItemProperties(t, e.address, e.name, e.text, e.choiceOne, e.newLine, e.tab, e.key);
        break;
    case Edit::Information:
        h.SetInfo(t, e.info, e.value, e.key);
        r.ok = true;
        break;
    }
    return r;
}

// Draws a list and then a position in it, so items of short lists come up more often. It repeats
// until it hits a list with items, so there must be one; the delete command sees to that by
// refusing the last top-level item.
ItemAddress RandomAddress(const Template& t, std::mt19937& rng) {
    for (;;) {
        const std::size_t l = rng() % t.ListCount();
        if (t.ItemCount(l) == 0) continue;
        return MakeAddress(static_cast<std::uint32_t>(l), static_cast<std::uint32_t>(rng() % t.ItemCount(l)));
    }
}

ByteString RandomBytes(std::mt19937& rng, std::size_t maxLength) {
    ByteString s(rng() % (maxLength + 1), '\0');
    // At least a quarter of the bytes are zero, to catch code that would take these strings for
    // zero-terminated ones.
    for (char& c : s) c = static_cast<char>(rng() % 4 == 0 ? 0 : rng() % 256);
    return s;
}

// Typing: one byte more or one fewer than before, anywhere in the field, so
// that the steps' kept middles lie at its start, inside and at its end.
ByteString Typed(const ByteString& before, std::mt19937& rng) {
    ByteString s = before;
    // The test for an empty string comes first, because a remainder by size 0 is undefined; an
    // empty field therefore gets an insertion.
    if (!s.empty() && rng() % 3 == 0)
        s.erase(rng() % s.size(), 1);
    else
        s.insert(s.begin() + static_cast<std::ptrdiff_t>(rng() % (s.size() + 1)), static_cast<char>(rng() % 256));
    return s;
}

// The random editor session: mostly typing runs in one field, the structural
// commands, undo runs and redo runs.
class RandomSession {
public:
    // Both references must outlive the session. The template is the one being edited, so Next
    // draws addresses that exist at that moment. The generator is shared with the caller, so that
    // one seed fixes the whole run.
    RandomSession(std::mt19937& rng, const Template& t) : m_rng(rng), m_t(t) {}

    // Turns a number from 0 to 99 into an edit. While typing is under way, 0 to 29 continue it;
    // otherwise these values fall through to the insertion, which then has 45 of the 100 values
    // instead of 15. From 30 to 44 a new property edit starts. The branches after it are tried in
    // ascending order, so each bound relies on those before it.
    Edit Next() {
        Edit e;
        const unsigned pick = static_cast<unsigned>(m_rng() % 100);
        const bool typing = m_typing && m_t.ItemAt(m_typingAt) != nullptr && pick < 30;
        if (typing || (pick >= 30 && pick < 45)) {
            e.type = Edit::Properties;
            e.address = typing ? m_typingAt : RandomAddress(m_t, m_rng);
            // The present values are copied first, so the edit changes just the fields chosen
            // below.
            const TemplateItem& item = *m_t.ItemAt(e.address);
            e.name = item.name;
            e.text = item.text;
            e.choiceOne = item.choiceOne;
            e.newLine = item.newLine;
            e.tab = item.tab;
            const unsigned field = typing ? m_typingField : static_cast<unsigned>(m_rng() % 6);
            switch (field) {
            case 0: e.name = Typed(e.name, m_rng); break;
            case 1: e.text = Typed(e.text, m_rng); break;
            case 2: e.choiceOne = static_cast<std::uint8_t>(m_rng() % 3); break;
            case 3: e.newLine = static_cast<std::uint8_t>(m_rng() % 3); break;
            case 4: e.tab = static_cast<std::uint8_t>(m_rng() % 256); break;
            default:  // several fields at once
                e.name = RandomBytes(m_rng, 6);
                e.text = RandomBytes(m_rng, 6);
                e.tab = static_cast<std::uint8_t>(m_rng() % 2);
            }
            // Remembers where a new run begins. Typing goes on only in name and text, fields 0 and
            // 1, and the fresh key keeps two runs in the same field apart. The other fields take
            // kNoMerge and do not merge.
            if (!typing) {
                m_typing = field < 2;
                m_typingAt = e.address;
                m_typingField = field;
                ++m_key;
            }
            e.key = field < 2 ? m_key : kNoMerge;
            return e;
        }
        // The edits from here on interrupt the typing; the next property edit chooses its item and
        // field anew.
        m_typing = false;
        const ItemAddress at = RandomAddress(m_t, m_rng);
        if (pick < 60) {
            e.type = Edit::Insert;
            e.address = at;
            e.asChild = m_rng() % 2 == 0;
            e.kind = static_cast<std::uint8_t>(m_rng() % 2);
        } else if (pick < 72) {
            e.type = m_rng() % 4 == 0 ? Edit::Cut : Edit::Delete;
            e.address = at;
        } else if (pick < 80) {
            e.type = Edit::Paste;
            std::vector<std::uint8_t> block;
            EXPECT_TRUE(WriteClipBlock(m_t, RandomAddress(m_t, m_rng), block));
            e.clip = *ParseClipBlock(block);
            // Dropping nodes makes newListCount stale, so RandomRun calls CountNewLists before it
            // applies a paste.
            if (e.clip.nodes.size() > 60) e.clip.nodes.resize(1);  // keep the template small
            e.address = at;
            e.asChild = m_rng() % 3 == 0;
        } else if (pick < 84) {
            // Indent, outdent and drops: anywhere, its own subtree included.
            e.type = Edit::Relocate;
            e.address = at;
            e.target = RandomAddress(m_t, m_rng);
            e.asChild = m_rng() % 2 == 0;
        } else if (pick < 86 && ClipDataSize(m_t, at) < 600) {  // keep the template small
            e.type = Edit::Duplicate;
            e.address = at;
        } else if (pick < 92) {
            e.type = Edit::Move;
            e.address = at;
            e.up = m_rng() % 2 == 0;
        } else {
            e.type = Edit::Information;
            e.info = static_cast<InfoField>(m_rng() % 3);
            e.value = Typed(Info(m_t, e.info), m_rng);
            // The keys 1000 to 1002 stay clear of the typing keys, which start at 2 and grow by at
            // most one a step, in runs of at most 400 steps.
            e.key = m_rng() % 2 == 0 ? 1000 + static_cast<MergeKey>(e.info) : kNoMerge;
        }
        return e;
    }
    // RandomRun calls this after undo, redo and BreakMerge, so that the next property edit starts
    // with a new key.
    void StopTyping() { m_typing = false; }

private:
    std::mt19937& m_rng;
    const Template& m_t;
    bool m_typing = false;
    ItemAddress m_typingAt = 0;
    unsigned m_typingField = 0;
    MergeKey m_key = 1;
};

// The number of lists that pasting `clip` creates: one per node with children.
void CountNewLists(ClipSubtree& clip) {
    std::vector<bool> parent(clip.nodes.size(), false);
    for (const ClipNode& node : clip.nodes)
        if (node.parent != ClipNode::npos) parent[node.parent] = true;
    clip.newListCount = 0;
    for (std::size_t i = 0; i < clip.nodes.size(); ++i) {
        clip.nodes[i].item.childList = parent[i] ? 1 : 0;
        clip.newListCount += parent[i] ? 1 : 0;
    }
}

// Runs `steps` random edits, undos and redos on `start`; at every point the
// history's template must save to the bytes of a shadow that replays only the
// steps still done. `dropIndex` also hands the lists out now and then, so that
// the model stops trusting its index of list parents in the middle of the run.
void RandomRun(const Template& start, std::uint32_t seed, int steps, bool dropIndex) {
    std::mt19937 rng(seed);
    Template t = start;
    Template shadow = start;
    TemplateHistory history;
    const std::vector<std::uint8_t> original = SaveBytes(start);
    // The edits behind each step of the history, merged typing included.
    std::vector<std::vector<Edit>> groups;
    RandomSession session(rng, t);

    // The plain operations have no undo, so the shadow is built anew from the start with the steps
    // that remain.
    const auto replay = [&] {
        shadow = start;
        for (std::size_t g = 0; g < history.UndoCount(); ++g)
            for (const Edit& e : groups[g]) ApplyPlain(shadow, e);
    };

    for (int step = 0; step < steps; ++step) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", step " + std::to_string(step));
        const unsigned pick = static_cast<unsigned>(rng() % 100);
        if (pick < 14) {
            const std::size_t runs = 1 + rng() % 4;
            // May be called with nothing left to undo, which must then leave the template as it
            // is.
            for (std::size_t i = 0; i < runs; ++i) history.Undo(t);
            session.StopTyping();
            replay();
        } else if (pick < 22) {
            const std::size_t runs = 1 + rng() % 3;
            for (std::size_t i = 0; i < runs && history.CanRedo(); ++i) {
                // Read before the redo raises the count: with two steps done, the step to be
                // redone is groups[2].
                const std::size_t g = history.UndoCount();
                ASSERT_NE(history.Redo(t).scope, HistoryChange::Scope::Refused);
                // Going forward needs no replay from the start; the step's edits are applied on
                // top of the shadow.
                for (const Edit& e : groups[g]) ApplyPlain(shadow, e);
            }
            session.StopTyping();
        } else if (pick < 24) {
            history.BreakMerge();
            session.StopTyping();
        } else if (dropIndex && pick < 25) {
            // The returned reference is not used; the call itself is what makes the model drop its
            // index.
            t.MutableLists();
        } else {
            Edit e = session.Next();
            // Done before either side sees the edit, so that both paste the same clip with the
            // same number of lists.
            if (e.type == Edit::Paste) CountNewLists(e.clip);
            // The change of the step count tells what the history made of the edit: from 3 to 4 is
            // a new step, from 3 to 2 a typing run that returned to its beginning, and 3 to 3
            // either a merge into the last step or an edit that recorded nothing.
            const std::size_t before = history.UndoCount();
            const EditResult expected = ApplyPlain(shadow, e);
            const EditResult got = ApplyThroughHistory(history, t, e);
            ASSERT_EQ(got, expected) << "edit type " << e.type;
            const std::size_t after = history.UndoCount();
            if (after == before + 1) {
                // Drops the groups of undone steps, which the new step puts out of reach.
                groups.resize(before);
                groups.push_back({e});
            } else if (after + 1 == before) {
                groups.resize(after);  // typing came back to where the step began
            } else if (after == before && before != 0) {
                // The count may stay the same for a merged field edit or for a refusal. A
                // structural edit that succeeded must have made a step of its own.
                ASSERT_TRUE(e.type == Edit::Properties || e.type == Edit::Information || !got.ok);
                // An edit that was refused or changed nothing is added as well; this does no harm,
                // since a replay from the same state has the same outcome.
                groups[before - 1].push_back(e);
            }
        }
        ASSERT_EQ(SaveBytes(t), SaveBytes(shadow));
        ASSERT_TRUE(modeltest::IsWellFormed(t));
    }

    const std::vector<std::uint8_t> final = SaveBytes(t);
    while (history.CanRedo()) history.Redo(t);
    // The run may stop with steps undone, so those are redone first. The full undo and the full
    // redo that follow then pass through the whole recorded history.
    const std::vector<std::uint8_t> allDone = SaveBytes(t);
    while (history.CanUndo()) ASSERT_NE(history.Undo(t).scope, HistoryChange::Scope::Refused);
    EXPECT_EQ(SaveBytes(t), original);
    EXPECT_TRUE(t == start);
    while (history.CanRedo()) ASSERT_NE(history.Redo(t).scope, HistoryChange::Scope::Refused);
    EXPECT_EQ(SaveBytes(t), allDone);
    EXPECT_GT(final.size(), 0u);
}

// A sound template as a file from elsewhere may hold it: lists in an order the
// editor would not create (children still above their parents), a child list
// that is empty, kind bytes such as 7, flags of 2, strings with NUL bytes.
Template UnusualLoadedTemplate(std::uint32_t seed) {
    std::mt19937 rng(seed);
    Template built = modeltest::RandomTemplate(rng, 160);
    const std::vector<ItemList>& lists = built.Lists();
    // A random order in which every list comes after its parent's list.
    std::vector<std::size_t> order{0};
    // Lists that a placed list names but that have no place themselves yet.
    std::vector<std::size_t> ready;
    std::vector<std::uint32_t> newIndex(lists.size(), 0);
    // The vector grows while it is walked. Each pass reads the links of one placed list and then
    // places one of the ready lists, drawn at random, so a list gets its place only after the list
    // that names it.
    for (std::size_t done = 0; done < order.size(); ++done) {
        for (const TemplateItem& item : lists[order[done]])
            if (item.childList != 0) ready.push_back(item.ChildListIndex());
        if (!ready.empty() && order.size() < lists.size()) {
            const std::size_t pick = rng() % ready.size();
            order.push_back(ready[pick]);
            ready.erase(ready.begin() + static_cast<std::ptrdiff_t>(pick));
        }
        while (done + 1 == order.size() && !ready.empty()) {
            order.push_back(ready.back());
            ready.pop_back();
        }
    }
    // Fails if some list cannot be reached from list 0, since it would then be missing from the
    // result.
    EXPECT_EQ(order.size(), lists.size());
    // The inverse of order, needed to translate the links: the order 0, 2, 1 puts old list 2 at
    // place 1, so newIndex[2] is 1.
    for (std::size_t i = 0; i < order.size(); ++i) newIndex[order[i]] = static_cast<std::uint32_t>(i);
    Template shuffled;
    shuffled.author = ByteString("a\0b", 3);
    shuffled.organization = built.organization;
    shuffled.date = ByteString("\0", 1);
    std::vector<ItemList>& out = shuffled.MutableLists();
    for (const std::size_t old : order) {
        // The items are copied with their old links, which the loop then replaces by the new list
        // numbers. A link of 0 stays, as it means no children.
        ItemList& list = out.emplace_back(lists[old]);
        for (TemplateItem& item : list)
            if (item.childList != 0) item.childList = static_cast<std::int32_t>(newIndex[item.ChildListIndex()]);
    }
    out[0][0].kind = 7;
    out[0][0].choiceOne = 2;
    out[0][0].name = ByteString("N\0N", 3);
    // A leaf of list 0 names an empty list of its own.
    for (TemplateItem& item : out[0]) {
        if (item.childList != 0) continue;
        // The size before the append is the index the new list will get. The loop has to end right
        // after the append, because emplace_back may move the very list it is running over.
        item.childList = static_cast<std::int32_t>(out.size());
        out.emplace_back();
        break;
    }
    Template loaded;
    LoadReport report;
    EXPECT_TRUE(loaded.LoadFromBytes(SaveBytes(shuffled), &report));
    // These templates are odd but sound, so loading must not report a repair, and the runs get
    // exactly what was built here.
    EXPECT_TRUE(report.repairs.empty());
    EXPECT_TRUE(loaded == shuffled);
    return loaded;
}

}  // namespace

TEST(TemplateHistory, RandomRunOnBuiltTemplatesMatchesTheShadow) {
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        std::mt19937 rng(seed);
        // The size asked for goes from 60 to 160 for the seeds 1 to 6. RandomRun seeds a generator
        // of its own, so the draws that build the template do not shift those of the run.
        RandomRun(modeltest::RandomTemplate(rng, 40 + seed * 20), seed, 400, false);
    }
}

TEST(TemplateHistory, RandomRunOnUnusualLoadedTemplatesMatchesTheShadow) {
    for (std::uint32_t seed = 11; seed <= 16; ++seed) {
        const Template loaded = UnusualLoadedTemplate(seed);
        RandomRun(loaded, seed, 400, false);
    }
}

TEST(TemplateHistory, RandomRunStaysExactWhenTheIndexOfParentsIsDropped) {
    for (std::uint32_t seed = 21; seed <= 24; ++seed) {
        const Template loaded = UnusualLoadedTemplate(seed);
        // With the last argument set, about one step in a hundred drops the index, and what is
        // saved must not depend on that.
        RandomRun(loaded, seed, 300, true);
    }
}

namespace {

// A load gives the template the index of list parents that lists written directly do not have;
// ExtractAndRestoreAreExactInverses checks this through renumberedByIndex.
Template Reloaded(const Template& t) {
    Template loaded;
    EXPECT_TRUE(loaded.LoadFromBytes(SaveBytes(t)));
    return loaded;
}

struct ExtractCase {
    const char* name;
    // links[l][i] is the childList value of item i in list l, with 0 for no children.
    std::vector<std::vector<std::int32_t>> links;
    ItemAddress address;
    bool followUp;  // the delete command's removal of an emptied list
};

}  // namespace

// ExtractSubtree leaves what the delete command leaves, RestoreSubtree gives
// back the template as it was, and the index of list parents stays right
// through both (a second extraction gives the same again). Each sound case
// runs on lists written directly (no trusted index) and loaded from bytes.
TEST(TemplateHistory, ExtractAndRestoreAreExactInverses) {
    // In the first case {1, 2}, {0}, {3}, {0} loses the item (0, 0) and with it list 1, so lists 2
    // and 3 become 1 and 2 and the links left are {1}, {2}, {0}. In the second the only item of
    // list 1 goes, then the list and the link to it, which leaves {0, 0}.
    const std::vector<ExtractCase> cases = {
        {"renumbering later lists", {{1, 2}, {0}, {3}, {0}}, MakeAddress(0, 0), true},
        {"an emptied child list and its link",
         {
             {1, 0},
             {0},
         },
         MakeAddress(1, 0),
         true},
        {"an emptied child list between others", {{1, 2, 3}, {0}, {0}, {4}, {0}}, MakeAddress(2, 0), true},
        {"an emptied list kept without follow-up", {{1, 0}, {0}}, MakeAddress(1, 0), false},
        {"lists in an unusual order", {{3, 1}, {2}, {0}, {0}}, MakeAddress(0, 1), true},
        {"a deep subtree below a later sibling", {{0, 4, 1}, {2, 0}, {3}, {0}, {5}, {0}}, MakeAddress(0, 2), true},
        {"a leaf among siblings", {{1, 0, 2}, {0}, {0}}, MakeAddress(0, 1), true},
        {"an empty child list below the item", {{1, 2}, {}, {0}}, MakeAddress(0, 0), true},
        // Damaged links (written directly, never loaded): the pass road.
        {"damaged: a link down to a lower list", {{2}, {0}, {1}}, MakeAddress(2, 0), false},
        {"damaged: a list named twice", {{2, 2}, {0}, {0}}, MakeAddress(0, 0), false},
        {"damaged: a link to a missing list", {{7, 1}, {0}}, MakeAddress(0, 1), true},
        {"damaged: a link with high bits", {{0x30002, 1}, {0}, {0}}, MakeAddress(0, 1), true},
        {"damaged: a cycle", {{1}, {2}, {1}}, MakeAddress(0, 0), false},
    };
    for (const ExtractCase& c : cases) {
        for (const bool loaded : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (loaded ? ", loaded" : ", lists written directly"));
            Template t = modeltest::FromLinks(c.links);
            if (loaded) {
                // Damaged cases run on lists written directly only. The name is tested as well as
                // the links, so that a sound case which turned out malformed would not be skipped
                // unnoticed.
                if (!modeltest::IsWellFormed(t) && std::string(c.name).rfind("damaged", 0) == 0) continue;
                t = Reloaded(t);
            }
            const Template original = t;
            const std::uint16_t list = AddressList(c.address);
            // For an item of list 0 this finds some leaf, whose link is 0 too. List 0 has other
            // items in these cases, so it is not emptied and no link has to be cleared.
            const std::optional<ItemAddress> parent = c.followUp ? SlowParentOf(t, list) : std::nullopt;
            // The delete command, or the bare DeleteItem without the follow-up, runs on a copy and
            // gives the result the extraction must match.
            Template plain = t;
            if (c.followUp)
                ASSERT_TRUE(PlainDelete(plain, c.address));
            else
                ASSERT_TRUE(plain.DeleteItem(c.address));

            Template::RemovedSubtree removed = t.ExtractSubtree(c.address, parent);
            ASSERT_TRUE(removed.holdsItem);
            EXPECT_EQ(modeltest::Links(t), modeltest::Links(plain));
            EXPECT_EQ(modeltest::Names(t), modeltest::Names(plain));
            // Tells which road was taken: by the index for a loaded template, by a pass over the
            // links for lists written directly.
            EXPECT_EQ(removed.renumberedByIndex, loaded);
            ASSERT_TRUE(t.RestoreSubtree(removed));
            // The item has gone back into the template, so the same removed subtree cannot be put
            // in a second time.
            EXPECT_FALSE(removed.holdsItem);
            EXPECT_EQ(modeltest::Links(t), modeltest::Links(original));
            EXPECT_EQ(modeltest::Names(t), modeltest::Names(original));

            removed = t.ExtractSubtree(c.address, parent);
            EXPECT_EQ(modeltest::Links(t), modeltest::Links(plain));
            ASSERT_TRUE(t.RestoreSubtree(removed));
            EXPECT_TRUE(t == original);
        }
    }
}

TEST(TemplateHistory, ExtractRefusesAnInvalidAddressAndRestoreANonFittingTemplate) {
    Template t = modeltest::FromLinks({{1, 0}, {0}});
    // List 0 has the positions 0 and 1, and the template has the lists 0 and 1, so both addresses
    // are one past the end.
    EXPECT_FALSE(t.ExtractSubtree(MakeAddress(0, 2)).holdsItem);
    EXPECT_FALSE(t.ExtractSubtree(MakeAddress(2, 0)).holdsItem);
    Template::RemovedSubtree removed = t.ExtractSubtree(MakeAddress(0, 1));
    ASSERT_TRUE(removed.holdsItem);
    // Another template, too small for the item's old position.
    Template other = modeltest::FromLinks({{}});
    EXPECT_FALSE(other.RestoreSubtree(removed));
    // After a refusal the subtree stays with the caller; the last line of the test still puts it
    // back into its own template.
    EXPECT_TRUE(removed.holdsItem);
    EXPECT_EQ(modeltest::Links(other), (std::vector<std::vector<std::int32_t>>{{}}));
    Template none;
    EXPECT_FALSE(none.RestoreSubtree(removed));
    EXPECT_TRUE(t.RestoreSubtree(removed));
}

TEST(TemplateHistory, SwappingSiblingsKeepsTheirSubtreesAndTheIndex) {
    // 0: A->1 B->2    1: A1    2: B1->3    3: B11
    Template t = Reloaded(modeltest::FromLinks({{1, 2}, {0}, {3}, {0}}));
    // The items change places together with their links: {1, 2} becomes {2, 1}, while lists 1 to 3
    // keep their numbers.
    ASSERT_TRUE(t.SwapWithNextSibling(MakeAddress(0, 0)));
    EXPECT_EQ(modeltest::Names(t)[0], (std::vector<std::string>{"L0I1", "L0I0"}));
    EXPECT_EQ(modeltest::Links(t)[0], (std::vector<std::int32_t>{2, 1}));
    // Neither item has a next sibling: the first is the last of two, the second is alone in its
    // list.
    EXPECT_FALSE(t.SwapWithNextSibling(MakeAddress(0, 1)));
    EXPECT_FALSE(t.SwapWithNextSibling(MakeAddress(3, 0)));
    // The index names the swapped parents: deleting B1's list's parent (now at
    // position 0) renumbers as the slow road does.
    Template slow = t;
    // Asking for the mutable lists makes the copy give up its index, so the two deletions below
    // renumber in different ways.
    slow.MutableLists();
    ASSERT_TRUE(t.DeleteItem(MakeAddress(0, 0)));
    ASSERT_TRUE(slow.DeleteItem(MakeAddress(0, 0)));
    EXPECT_EQ(modeltest::Links(t), modeltest::Links(slow));
    // L0I1 took lists 2 and 3 with it, and L0I0 still names list 1.
    EXPECT_EQ(modeltest::Links(t), (std::vector<std::vector<std::int32_t>>{{1}, {0}}));
}

// A 100-item subtree deleted out of a 200,000-item template: its step holds the
// subtree, not the template.
TEST(TemplateHistory, DeletingASmallSubtreeOfALargeTemplateStoresOnlyThatSubtree) {
    // 0: S->1 T->11; lists 1..10 the subtree of S (list 1 names 2..10, ten items
    // each), list 11 names 200 lists of 1,000 items each, all renumbered later.
    Template built;
    std::vector<ItemList>& lists = built.MutableLists();
    const ByteString longText(40, 'x');  // beyond the in-place strings
    const auto item = [&](std::int32_t child) {
        TemplateItem it;
        it.childList = child;
        it.text = longText;
        return it;
    };
    // S and T are the two top-level items. Below S, list 1 has ten items, nine of which name the
    // lists 2 to 10 with ten items each. That is 10 + 90 = 100 items, or 101 with S itself.
    lists.push_back({item(1), item(11)});
    lists.emplace_back();
    for (std::int32_t c = 2; c <= 10; ++c) lists[1].push_back(item(c));
    lists[1].push_back(item(0));
    for (int l = 2; l <= 10; ++l) lists.emplace_back(10, item(0));
    lists.emplace_back();
    // The links 12 to 211 name 200 lists. With lists 0 to 11 the template has 212 lists, and 202
    // once the ten below S are gone.
    for (std::int32_t c = 12; c < 212; ++c) lists[11].push_back(item(c));
    for (int l = 12; l < 212; ++l) lists.emplace_back(1000, item(0));
    Template t = Reloaded(built);
    const std::vector<std::uint8_t> before = SaveBytes(t);

    TemplateHistory history;
    ASSERT_TRUE(history.DeleteItem(t, MakeAddress(0, 0)));
    ASSERT_EQ(t.ListCount(), 202u);
    // What one item costs: the struct itself, and its text on the heap with the closing zero.
    const std::size_t perItem = sizeof(TemplateItem) + longText.size() + 1;
    EXPECT_GE(history.StepBytes(), 100 * perItem);
    // Room for the 101 items, the ten list objects and 1024 bytes of bookkeeping. Keeping just one
    // of the lists of 1,000 items as well would go far beyond it.
    EXPECT_LE(history.StepBytes(), 101 * perItem + 10 * sizeof(ItemList) + 1024);
    EXPECT_EQ(history.TotalBytes(), history.StepBytes());

    history.Undo(t);
    EXPECT_EQ(SaveBytes(t), before);
    // Undone, the step holds nothing of the template: the subtree is back in it.
    ASSERT_TRUE(history.CanRedo());
    EXPECT_LE(history.TotalBytes(), 1024u);
}

namespace {

struct MergeAction {
    enum Kind { Name, Text, Tab, RecordedName, Author, Date, Break, Insert, Undo } kind;
    ItemAddress at;
    ByteString value;
    MergeKey key;
    // Not explicit and with defaults, so that a table row can be as short as {A::Break}. Address 0
    // must name an item even then, because RunAction reads the item at the address before it looks
    // at the kind.
    MergeAction(Kind k, ItemAddress a = 0, ByteString v = {}, MergeKey m = kNoMerge)
        : kind(k), at(a), value(std::move(v)), key(m) {}
};

struct MergeCase {
    const char* name;
    std::vector<MergeAction> actions;
    // Counted after the last action. The two fields below hold for one further Undo; where no step
    // was recorded, that Undo changes nothing and the start values are expected.
    std::size_t steps;
    ByteString nameAfterOneUndo;  // of the item at address 0
    ByteString authorAfterOneUndo;
};

void RunAction(TemplateHistory& history, Template& t, const MergeAction& a) {
    // A copy, because RecordedName writes the model first and still needs the old name for the
    // record afterwards. The other fields are passed back as they were, so an action changes a
    // single field.
    const TemplateItem item = *t.ItemAt(a.at);
    switch (a.kind) {
    case MergeAction::Name:
        history.SetItemProperties(t, a.at, a.value, item.text, item.choiceOne, item.newLine, item.tab, a.key);
        break;
    case MergeAction::Text:
        history.SetItemProperties(t, a.at, item.name, a.value, item.choiceOne, item.newLine, item.tab, a.key);
        break;
    case MergeAction::Tab:
        // The new tab byte is the first character of value; at() throws if a row gave none.
        history.SetItemProperties(t, a.at, item.name, item.text, item.choiceOne, item.newLine,
                                  static_cast<std::uint8_t>(a.value.at(0)), a.key);
        break;
    case MergeAction::RecordedName:  // the caller writes the model, then records
        t.SetItemProperties(a.at, a.value, item.text, item.choiceOne, item.newLine, item.tab);
        historytest::RecordPropertyEdit(history, t, a.at, ItemField::Name, item.name, a.value, a.key);
        break;
    case MergeAction::Author: history.SetInfo(t, InfoField::Author, a.value, a.key); break;
    case MergeAction::Date: history.SetInfo(t, InfoField::Date, a.value, a.key); break;
    case MergeAction::Break: history.BreakMerge(); break;
    case MergeAction::Insert: {
        ItemAddress added = 0;
        bool shifted = false;
        history.InsertItem(t, a.at, true, 0, added, shifted);
        break;
    }
    case MergeAction::Undo: history.Undo(t); break;
    }
}

}  // namespace

TEST(TemplateHistory, PropertyAndInformationEditsMergeWhileTheyTypeIntoOneField) {
    using A = MergeAction;
    const ByteString start = "S0";
    const ByteString author = "au";
    // Several rows repeat one key on purpose, to show that the key alone does not decide: field,
    // item and steps in between count too. In the second row key 7 writes "a" to the name, "t" to
    // the text and "ab" to the name. That makes three steps, and one undo brings the name back to
    // "a".
    const std::vector<MergeCase> cases = {
        {"typing in one field is one step",
         {{A::Name, 0, "S0a", 7}, {A::Name, 0, "S0ab", 7}, {A::Name, 0, "S0abc", 7}},
         1,
         start,
         author},
        {"another field starts a step",
         {{A::Name, 0, "a", 7}, {A::Text, 0, "t", 7}, {A::Name, 0, "ab", 7}},
         3,
         "a",
         author},
        {"another item starts a step",
         {{A::Name, 0, "a", 7}, {A::Name, 1, "b", 7}, {A::Name, 0, "ab", 7}},
         3,
         "a",
         author},
        {"BreakMerge starts a step", {{A::Name, 0, "a", 7}, {A::Break}, {A::Name, 0, "ab", 7}}, 2, "a", author},
        {"another key starts a step", {{A::Name, 0, "a", 7}, {A::Name, 0, "ab", 8}}, 2, "a", author},
        {"no merge key never merges", {{A::Name, 0, "a", kNoMerge}, {A::Name, 0, "ab", kNoMerge}}, 2, "a", author},
        {"a structural step between", {{A::Name, 0, "a", 7}, {A::Insert, 1}, {A::Name, 0, "ab", 7}}, 3, "a", author},
        {"an undo closes the merge and the new step drops the redo",
         {{A::Name, 0, "a", 7}, {A::Name, 0, "ab", 7}, {A::Undo}, {A::Name, 0, "x", 7}},
         1,
         start,
         author},
        {"typing back to the start leaves no step", {{A::Name, 0, "S0x", 7}, {A::Name, 0, "S0", 7}}, 0, start, author},
        {"recorded edits merge like applied ones",
         {{A::RecordedName, 0, "r", 9}, {A::Name, 0, "rs", 9}, {A::RecordedName, 0, "rst", 9}},
         1,
         start,
         author},
        {"check box clicks are steps of their own",
         {{A::Tab, 0, "\1", kNoMerge}, {A::Tab, 0, std::string(1, '\0'), kNoMerge}},
         2,
         start,
         author},
        {"information strings merge per string",
         {{A::Author, 0, "a", 5}, {A::Author, 0, "ab", 5}, {A::Date, 0, "d", 5}, {A::Author, 0, "abc", 5}},
         3,
         start,
         "ab"},
        {"information and item edits break each other",
         {{A::Author, 0, "a", 5}, {A::Name, 0, "n", 5}, {A::Author, 0, "ab", 5}},
         3,
         "n",
         "a"},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Template t = modeltest::FromLinks({{0, 0}});
        t.author = author;
        // Written to the model directly, so the start values are not a step and cannot be undone.
        ASSERT_TRUE(t.SetItemProperties(0, start, "T0", 1, 0, 0));
        TemplateHistory history;
        for (const MergeAction& a : c.actions) RunAction(history, t, a);
        EXPECT_EQ(history.UndoCount(), c.steps);
        history.Undo(t);
        EXPECT_EQ(t.ItemAt(0)->name, c.nameAfterOneUndo);
        EXPECT_EQ(t.author, c.authorAfterOneUndo);
    }
}

namespace {

struct ChangeCase {
    const char* name;
    std::function<bool(TemplateHistory&, Template&)> edit;
    EditKind kind;
    HistoryChange::Scope scope;
    // Without a value for an information edit, as there is no item to select.
    std::optional<ItemAddress> selectAfterUndo, selectAfterRedo;
    bool listsChanged;
    std::uint16_t list;
};

void ExpectChange(const HistoryChange& change, const ChangeCase& c, std::optional<ItemAddress> select) {
    EXPECT_EQ(change.scope, c.scope);
    EXPECT_EQ(change.edit, c.kind);
    EXPECT_EQ(change.select, select);
    // The list values are compared for structural changes only; in the other rows of the table
    // they are mere fillers.
    if (c.scope != HistoryChange::Scope::Structure) return;
    EXPECT_EQ(change.listsChanged, c.listsChanged);
    EXPECT_EQ(change.list, c.list);
}

}  // namespace

// What Undo and Redo report, for the editor to select and rebuild by.
TEST(TemplateHistory, UndoAndRedoReportWhatToSelectAndWhetherListsMoved) {
    // 0: A->1 B->2 C    1: A1 A2    2: B1
    const Template start = Reloaded(modeltest::FromLinks({{1, 2, 0}, {0, 0}, {0}}));
    const auto insert = [](ItemAddress at, bool asChild) {
        // Captured by value, since the parameters at and asChild are gone by the time the table's
        // function is called.
        return [=](TemplateHistory& h, Template& t) {
            ItemAddress added = 0;
            bool shifted = false;
            return h.InsertItem(t, at, asChild, 1, added, shifted);
        };
    };
    const auto remove = [](ItemAddress at, EditKind as = EditKind::Delete) {
        return [=](TemplateHistory& h, Template& t) { return h.DeleteItem(t, at, as); };
    };
    const auto move = [](ItemAddress at, MoveDirection d) {
        return [=](TemplateHistory& h, Template& t) {
            ItemAddress moved = 0;
            return h.MoveItem(t, at, d, moved);
        };
    };
    using S = HistoryChange::Scope;
    // After a deletion is redone, the selection goes to the item that moved into the place, so (1,
    // 0) stays (1, 0). Without a later sibling it goes to the one before, from (0, 2) to (0, 1),
    // and for an only child to the parent, from (2, 0) to (0, 1).
    const std::vector<ChangeCase> cases = {
        {"delete a leaf", remove(MakeAddress(0, 2)), EditKind::Delete, S::Structure, MakeAddress(0, 2),
         MakeAddress(0, 1), false, 0},
        {"delete a leaf with a later sibling", remove(MakeAddress(1, 0)), EditKind::Delete, S::Structure,
         MakeAddress(1, 0), MakeAddress(1, 0), false, 1},
        {"cut a last child", remove(MakeAddress(1, 1), EditKind::Cut), EditKind::Cut, S::Structure, MakeAddress(1, 1),
         MakeAddress(1, 0), false, 1},
        {"delete an item with children", remove(MakeAddress(0, 0)), EditKind::Delete, S::Structure, MakeAddress(0, 0),
         MakeAddress(0, 0), true, 0},
        {"delete an only child", remove(MakeAddress(2, 0)), EditKind::Delete, S::Structure, MakeAddress(2, 0),
         MakeAddress(0, 1), true, 2},
        {"new first child", insert(MakeAddress(0, 2), true), EditKind::NewItem, S::Structure, MakeAddress(0, 2),
         MakeAddress(3, 0), true, 3},
        {"new sibling", insert(MakeAddress(1, 0), false), EditKind::NewItem, S::Structure, MakeAddress(1, 0),
         MakeAddress(1, 1), false, 1},
        {"move up", move(MakeAddress(0, 2), MoveDirection::Up), EditKind::Move, S::Structure, MakeAddress(0, 2),
         MakeAddress(0, 1), false, 0},
        {"move down", move(MakeAddress(1, 0), MoveDirection::Down), EditKind::Move, S::Structure, MakeAddress(1, 0),
         MakeAddress(1, 1), false, 1},
        {"paste a subtree",
         [](TemplateHistory& h, Template& t) {
             // The block is written from the template given to the edit. The copy of A lands
             // behind C at (0, 3), and its two children get the new list 3, which is why the lists
             // count as changed.
             std::vector<std::uint8_t> block;
             WriteClipBlock(t, MakeAddress(0, 0), block);
             ItemAddress top = 0;
             return historytest::PasteSubtree(h, t, MakeAddress(0, 2), *ParseClipBlock(block), top);
         },
         EditKind::Paste, S::Structure, MakeAddress(0, 2), MakeAddress(0, 3), true, 0},
        {"edit a text",
         [](TemplateHistory& h, Template& t) { return h.SetItemProperties(t, MakeAddress(1, 1), "", "x", 1, 0, 0); },
         EditKind::Properties, S::Properties, MakeAddress(1, 1), MakeAddress(1, 1), false, 0},
        {"edit the date",
         [](TemplateHistory& h, Template& t) {
             h.SetInfo(t, InfoField::Date, "2024");
             return true;
         },
         EditKind::Information, S::Information, std::nullopt, std::nullopt, false, 0},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Template t = start;
        TemplateHistory history;
        ASSERT_TRUE(c.edit(history, t));
        // Taken before the undo, as these are the bytes the redo must reproduce.
        const std::vector<std::uint8_t> done = SaveBytes(t);
        EXPECT_EQ(history.NextUndo(), c.kind);
        ExpectChange(history.Undo(t), c, c.selectAfterUndo);
        EXPECT_TRUE(t == start);
        EXPECT_EQ(history.NextRedo(), c.kind);
        ExpectChange(history.Redo(t), c, c.selectAfterRedo);
        EXPECT_EQ(SaveBytes(t), done);
        EXPECT_EQ(history.Redo(t).scope, S::Nothing);
    }
}

TEST(TemplateHistory, CommandsThatChangeNothingRecordNothing) {
    Template t = Reloaded(modeltest::FromLinks({{1}, {0}}));
    TemplateHistory history;
    ItemAddress out = 0;
    bool shifted = false;
    EXPECT_FALSE(history.DeleteItem(t, MakeAddress(0, 0)));  // the only top-level item
    EXPECT_FALSE(history.DeleteItem(t, MakeAddress(0, 1)));
    EXPECT_FALSE(history.InsertItem(t, MakeAddress(3, 0), false, 1, out, shifted));
    EXPECT_FALSE(history.MoveItem(t, MakeAddress(0, 0), MoveDirection::Up, out));
    EXPECT_FALSE(history.MoveItem(t, MakeAddress(1, 0), MoveDirection::Down, out));
    EXPECT_FALSE(historytest::PasteSubtree(history, t, MakeAddress(0, 0), ClipSubtree{}, out));
    const TemplateItem item = *t.ItemAt(0);
    // Setting the values an item already has succeeds, but is not a step.
    EXPECT_TRUE(history.SetItemProperties(t, 0, item.name, item.text, item.choiceOne, item.newLine, item.tab, 3));
    history.SetInfo(t, InfoField::Author, t.author);
    // The values do not suit the field: strings for the tab byte here, numbers for the name in the
    // next call. Both records are refused.
    EXPECT_FALSE(historytest::RecordPropertyEdit(history, t, 0, ItemField::Tab, "a", "b", 1));
    EXPECT_FALSE(historytest::RecordPropertyEdit(history, t, 0, ItemField::Name, 1, 0, 1));
    // One check for the whole series: a step recorded by one of the calls above would show here.
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(history.Undo(t).scope, HistoryChange::Scope::Nothing);
}

TEST(TemplateHistory, TheSavedStateIsFoundAgainByUndoAndRedo) {
    Template t = Reloaded(modeltest::FromLinks({{0}}));
    TemplateHistory history;
    // The state without steps can be the saved one too.
    history.MarkSaved();
    EXPECT_TRUE(history.IsAtSavedState());
    history.SetInfo(t, InfoField::Author, "a", 1);
    EXPECT_FALSE(history.IsAtSavedState());
    history.MarkSaved();
    history.SetInfo(t, InfoField::Author, "ab", 1);  // a save breaks the merge
    EXPECT_EQ(history.UndoCount(), 2u);
    history.Undo(t);
    EXPECT_TRUE(history.IsAtSavedState());
    EXPECT_EQ(t.author, "a");
    history.Undo(t);
    EXPECT_FALSE(history.IsAtSavedState());
    history.Redo(t);
    EXPECT_TRUE(history.IsAtSavedState());
    // A new step after undoing past the save: the saved state cannot come back.
    history.Undo(t);
    history.SetInfo(t, InfoField::Date, "d");
    // No step is done now, as at the start, but the save was made after one step, and that step
    // was dropped when the date was set.
    history.Undo(t);
    EXPECT_FALSE(history.IsAtSavedState());
    // After Clear the state counts as unsaved until MarkSaved is called again.
    history.Clear();
    EXPECT_FALSE(history.IsAtSavedState());
    history.MarkSaved();
    EXPECT_TRUE(history.IsAtSavedState());
}

TEST(TemplateHistory, TheOldestStepsGoWhenTheLimitIsReached) {
    Template t = Reloaded(modeltest::FromLinks({{0}}));
    TemplateHistory history;
    const auto text = [](char c) { return ByteString(1000, c); };
    for (char c = 'a'; c <= 'e'; ++c) history.SetItemProperties(t, 0, "", text(c), 1, 0, 0);
    ASSERT_EQ(history.UndoCount(), 5u);
    const std::size_t step = history.StepBytes();
    history.MarkSaved();
    // Room for two and a half steps of this size, so two of the five stay, those that set d and e.
    // The limit takes effect at once, and undoing both leads back to c and no further.
    history.SetByteLimit(2 * step + step / 2);
    EXPECT_EQ(history.UndoCount(), 2u);
    EXPECT_LE(history.TotalBytes(), history.ByteLimit());
    // The save was made after the newest step; dropping older steps must not lose track of it.
    EXPECT_TRUE(history.IsAtSavedState());
    while (history.CanUndo()) history.Undo(t);
    EXPECT_EQ(t.ItemAt(0)->text, text('c'));
    // A step larger than the limit stays, alone.
    history.SetByteLimit(10);
    history.SetItemProperties(t, 0, "", text('z'), 1, 0, 0);
    EXPECT_EQ(history.UndoCount(), 1u);
    EXPECT_EQ(history.RedoCount(), 0u);
    history.Undo(t);
    EXPECT_EQ(t.ItemAt(0)->text, text('c'));
}

TEST(TemplateHistory, AStepThatNoLongerFitsTheTemplateIsRefusedAndClearsTheHistory) {
    Template t = Reloaded(modeltest::FromLinks({{0, 0, 0}}));
    TemplateHistory history;
    ASSERT_TRUE(history.DeleteItem(t, MakeAddress(0, 2)));
    ASSERT_TRUE(history.SetItemProperties(t, MakeAddress(0, 1), "n", "", 1, 0, 0));
    // Behind the history's back: a New.
    t.ClearLists();
    t.AddInitialSection();
    const Template renewed = t;
    const HistoryChange change = history.Undo(t);
    EXPECT_EQ(change.scope, HistoryChange::Scope::Refused);
    // The properties step lies on top, so it is the one tried and reported. The deletion below it
    // goes when the history is cleared.
    EXPECT_EQ(change.edit, EditKind::Properties);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    EXPECT_TRUE(t == renewed);
}

// Templates written directly may hold any links; the history must undo and
// redo exactly there too, by the pass road and its record of changed links.
TEST(TemplateHistory, UndoIsExactOnDamagedLinks) {
    std::mt19937 rng(909);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Template t = modeltest::RandomTemplate(rng, 60);
        std::vector<ItemList>& lists = t.MutableLists();
        for (int k = 0; k < 4; ++k) {
            ItemList& list = lists[rng() % lists.size()];
            if (list.empty()) continue;
            // Four sorts of links: a number from 0 to size + 2, which may name a missing list,
            // name a list twice or close a cycle; -1; a valid number with 0x10000 added; and 0,
            // which cuts a child list off.
            const std::int32_t values[] = {static_cast<std::int32_t>(rng() % (lists.size() + 3)), -1,
                                           static_cast<std::int32_t>(0x10000 + rng() % lists.size()), 0};
            list[rng() % list.size()].childList = values[rng() % 4];
        }
        // Copied after the damage, as undo has to return to the damaged links and not to repaired
        // ones.
        const Template start = t;
        TemplateHistory history;
        for (int step = 0; step < 50; ++step) {
            const ItemAddress at = RandomAddress(t, rng);
            ItemAddress out = 0;
            bool shifted = false;
            switch (rng() % 6) {
            case 0: history.InsertItem(t, at, rng() % 2 == 0, 1, out, shifted); break;
            case 1:
            case 2: history.DeleteItem(t, at); break;
            case 3: history.MoveItem(t, at, MoveDirection::Down, out); break;
            case 4: history.SetItemProperties(t, at, "x", RandomBytes(rng, 4), 0, 1, 2); break;
            // Undo and redo are mixed in, so that new steps also replace undone ones.
            default:
                if (rng() % 2 == 0)
                    history.Undo(t);
                else
                    history.Redo(t);
            }
        }
        while (history.CanRedo()) history.Redo(t);
        // What was still undone has been redone by now, so the way back to start and forward again
        // covers the whole history and must meet both ends.
        const Template final = t;
        while (history.CanUndo()) ASSERT_NE(history.Undo(t).scope, HistoryChange::Scope::Refused);
        ASSERT_TRUE(t == start);
        while (history.CanRedo()) ASSERT_NE(history.Redo(t).scope, HistoryChange::Scope::Refused);
        ASSERT_TRUE(t == final);
    }
}

// A command of several changes is one step: undo takes all of them back to the
// bytes before, redo gives the bytes after, whatever the changes were.
TEST(TemplateHistory, ChangesInAStepGroupAreOneStep) {
    Template t = Reloaded(modeltest::FromLinks({{1, 0, 0}, {2, 0}, {0}}));
    TemplateHistory history;
    // A step before the group, to see that one undo takes back the group and no more.
    history.SetInfo(t, InfoField::Author, "before");
    const std::vector<std::uint8_t> start = SaveBytes(t);
    ClipSubtree copy;
    {
        std::vector<std::uint8_t> block;
        ASSERT_TRUE(WriteClipBlock(t, MakeAddress(1, 0), block));
        // Parsed into a copy of its own before the deletion below, so it does not depend on the
        // item staying in the template.
        copy = *ParseClipBlock(block);
    }
    {
        // A subtree taken out and put in elsewhere, two fields edited, the
        // information changed: the shape of a move or of a replace in many items.
        TemplateHistory::StepGroup group(history, EditKind::Move);
        ASSERT_TRUE(history.DeleteItem(t, MakeAddress(1, 0)));
        PastedItems pasted;
        // The target (0, 2) is a leaf, so the paste brings one list for the pasted item and
        // another for the child below it.
        ASSERT_TRUE(history.PasteSubtree(t, MakeAddress(0, 2), copy, pasted, PastePlace::AsChild));
        const TemplateItem first = *t.ItemAt(0);
        ASSERT_TRUE(history.SetItemProperties(t, 0, "first", first.text, first.choiceOne, first.newLine, first.tab, 7));
        const TemplateItem second = *t.ItemAt(1);
        ASSERT_TRUE(history.SetItemProperties(t, 1, second.name, "second", 0, 1, 1, 7));
        history.SetInfo(t, InfoField::Date, "after", 3);
        {
            // The kind given here has no effect on the result: NextUndo still reports Move below.
            TemplateHistory::StepGroup inner(history, EditKind::Paste);  // joins the outer step
            history.SetInfo(t, InfoField::Organization, "inner", 3);
        }
    }
    const std::vector<std::uint8_t> done = SaveBytes(t);
    ASSERT_NE(done, start);
    EXPECT_TRUE(modeltest::IsWellFormed(t));
    EXPECT_EQ(history.UndoCount(), 2u);
    EXPECT_EQ(history.NextUndo(), EditKind::Move);

    const HistoryChange undone = history.Undo(t);
    EXPECT_EQ(undone.scope, HistoryChange::Scope::Structure);
    EXPECT_EQ(undone.edit, EditKind::Move);
    EXPECT_EQ(undone.select, MakeAddress(1, 0)) << "the item taken out is back";
    EXPECT_EQ(SaveBytes(t), start);
    const HistoryChange redone = history.Redo(t);
    EXPECT_EQ(redone.scope, HistoryChange::Scope::Structure);
    EXPECT_EQ(SaveBytes(t), done);

    // Typing after the group starts a step of its own, and an empty group records nothing.
    history.SetInfo(t, InfoField::Date, "afterwards", 3);
    EXPECT_EQ(history.UndoCount(), 3u);
    { TemplateHistory::StepGroup empty(history, EditKind::Move); }
    EXPECT_EQ(history.UndoCount(), 3u);
    // The three undos take back the typed date, the group and the author, in this order.
    history.Undo(t);
    history.Undo(t);
    history.Undo(t);
    EXPECT_EQ(t.author, "");
}

// A paste as a child goes last into the target's child list, or brings the
// list; both come back out whole, and the fit rule counts that list.
TEST(TemplateHistory, APasteAsChildIsUndoneToTheSameBytes) {
    const Template start = Reloaded(modeltest::FromLinks({{1, 0}, {0, 0}}));
    ClipSubtree subtree;
    {
        std::vector<std::uint8_t> block;
        ASSERT_TRUE(WriteClipBlock(start, MakeAddress(0, 0), block));
        subtree = *ParseClipBlock(block);
    }
    // The copied item has two children and they share one list. A list for the copied item itself,
    // needed when the target is a leaf, is not in this number.
    ASSERT_EQ(subtree.newListCount, 1u);
    // Under (0, 0) the copy becomes the third item of list 1 and its children get list 2, which
    // makes three lists. Under the leaf (0, 1), list 2 is created for the copy and list 3 for its
    // children, which makes four.
    const struct {
        const char* what;
        ItemAddress target;
        ItemAddress top;
        std::size_t lists;
    } cases[] = {
        {"into an existing child list", MakeAddress(0, 0), MakeAddress(1, 2), 3},
        {"as the first child", MakeAddress(0, 1), MakeAddress(2, 0), 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Template t = start;
        TemplateHistory history;
        PastedItems pasted;
        ASSERT_TRUE(history.PasteSubtree(t, c.target, subtree, pasted, PastePlace::AsChild));
        EXPECT_EQ(pasted.count, 3u);
        EXPECT_EQ(pasted.created.front(), c.top);
        EXPECT_EQ(t.ListCount(), c.lists);
        EXPECT_TRUE(modeltest::IsWellFormed(t));
        const std::vector<std::uint8_t> done = SaveBytes(t);
        EXPECT_EQ(history.Undo(t).select, c.target);
        EXPECT_EQ(SaveBytes(t), SaveBytes(start));
        history.Redo(t);
        EXPECT_EQ(SaveBytes(t), done);
    }

    Template nearlyFull = start;
    // Leaves room for a single new list: enough for the children of the copy, but not for the
    // first child list of a leaf as well.
    nearlyFull.MutableLists().resize(MaxListCount - 1);
    EXPECT_TRUE(SubtreeFits(nearlyFull, MakeAddress(0, 0), PastePlace::AsChild, subtree)) << "one new list";
    EXPECT_FALSE(SubtreeFits(nearlyFull, MakeAddress(0, 1), PastePlace::AsChild, subtree)) << "two new lists";
    EXPECT_TRUE(SubtreeFits(nearlyFull, MakeAddress(0, 1), PastePlace::Beside, subtree));
    Template fullChildren = start;
    fullChildren.MutableLists()[1].resize(MaxItemsPerList);
    // The full list matters only when the copy would go into it; beside the target the copy goes
    // into list 0.
    EXPECT_FALSE(SubtreeFits(fullChildren, MakeAddress(0, 0), PastePlace::AsChild, subtree));
    EXPECT_TRUE(SubtreeFits(fullChildren, MakeAddress(0, 0), PastePlace::Beside, subtree));
}

// Typing in long fields: 5,000 one-letter steps, each its own step, in the
// texts of 50 items of 4,000 bytes; undoing them all gives the bytes before
// the first, redoing them all the bytes after the last.
TEST(TemplateHistory, OneLetterStepsInLongFieldsStoreAboutTheLettersNotTheFields) {
    constexpr std::size_t kItems = 50;
    constexpr std::size_t kSteps = 5000;
    std::vector<std::int32_t> top(kItems, 0);
    Template t = Reloaded(modeltest::FromLinks({top}));
    for (std::size_t i = 0; i < kItems; ++i) {
        ByteString text(4000, '\0');
        // Neighbouring items get different texts, so a step applied to the wrong one of them would
        // show in the bytes.
        for (std::size_t b = 0; b < text.size(); ++b) text[b] = static_cast<char>('a' + (i + b / 7) % 26);
        t.MutableLists()[0][i].text = std::move(text);
    }
    // Writing through MutableLists cost the template its index of parents; loading it again gives
    // it a new one.
    t = Reloaded(t);
    const std::vector<std::uint8_t> before = SaveBytes(t);
    TemplateHistory history;
    for (std::size_t k = 0; k < kSteps; ++k) {
        // Goes round the 50 items and passes no merge key below, so the 5,000 edits stay separate
        // steps.
        const ItemAddress at = MakeAddress(0, static_cast<std::uint32_t>(k % kItems));
        const TemplateItem& item = *t.ItemAt(at);
        // A copy, because item refers into the template that the edit is about to change.
        ByteString text(item.text);
        // The place moves on by 37 bytes a step and wraps at the end of the text, so insertions
        // fall near its start, in the middle and near its end.
        text.insert(text.begin() + static_cast<std::ptrdiff_t>((k * 37) % text.size()),
                    static_cast<char>('0' + k % 10));
        ASSERT_TRUE(history.SetItemProperties(t, at, item.name, text, item.choiceOne, item.newLine, item.tab));
    }
    ASSERT_EQ(history.UndoCount(), kSteps);
    // Each step's record and its bookkeeping, never the field: the whole run
    // stays within 2 MiB, where keeping every field twice took 40 MB.
    EXPECT_LT(history.StepBytes(), 1024u);
    // 2 MiB over 5,000 steps is about 419 bytes a step, far less than one field of 4,000 bytes.
    EXPECT_LT(history.TotalBytes(), std::size_t{2} << 20);
    const std::vector<std::uint8_t> after = SaveBytes(t);
    while (history.CanUndo()) ASSERT_EQ(history.Undo(t).scope, HistoryChange::Scope::Properties);
    EXPECT_EQ(SaveBytes(t), before);
    while (history.CanRedo()) ASSERT_EQ(history.Redo(t).scope, HistoryChange::Scope::Properties);
    EXPECT_EQ(SaveBytes(t), after);
}

// A field or information string that changed length behind the history's back
// cannot be rebuilt from the step's middle: the step is refused, nothing is
// written, and the history is cleared.
TEST(TemplateHistory, AFieldChangedBehindTheHistorysBackRefusesItsStep) {
    for (const bool info : {false, true}) {
        SCOPED_TRACE(info ? "information" : "item text");
        Template t = Reloaded(modeltest::FromLinks({{0}}));
        TemplateHistory history;
        if (info)
            history.SetInfo(t, InfoField::Date, "2027-01-02");
        else
            ASSERT_TRUE(history.SetItemProperties(t, 0, "", "typed text", 1, 0, 0));
        // The item and the date still exist, so an address check would not notice anything. What
        // gives the change away is the length: the step wrote ten characters and now finds five.
        if (info)
            t.date = "short";
        else
            t.MutableLists()[0][0].text = "short";
        const Template behind = t;
        EXPECT_EQ(history.Undo(t).scope, HistoryChange::Scope::Refused);
        EXPECT_TRUE(t == behind);
        EXPECT_FALSE(history.CanUndo());
    }
}

// Indent, outdent and drops are one step that moves the subtree with every
// byte of its items; what would land where it stands, in its own subtree or
// past a limit is refused and changes nothing.
TEST(TemplateHistory, AMovedSubtreeKeepsItsBytesAndComesBackWhole) {
    // L0: A (children L1), B, C (children L2); L1: A1, A2; L2: C1.
    Template start = Reloaded(modeltest::FromLinks({{1, 0, 2}, {0, 0}, {0}}));
    // Kind 7 and the flag 2 set next lie beyond 0 and 1, so a move that rebuilt the item from
    // plain choices would lose them.
    start.SetItemKind(MakeAddress(1, 1), 7);
    start.SetItemProperties(MakeAddress(1, 1), "L1I1", "text of A2", 0, 1, 2);
    using Names = std::vector<std::vector<std::string>>;
    // In the third row list 2 vanishes with its only item, and the new list of the leaf gets the
    // number 2 again. In the fourth, A leaves together with list 1, C's list 2 becomes list 1, and
    // A's children are added behind it as list 2.
    const struct {
        const char* what;
        ItemAddress item;
        ItemAddress target;
        PastePlace place;
        ItemAddress moved;
        Names after;
    } moves[] = {
        {"indent: last child of the previous sibling",
         MakeAddress(0, 1),
         MakeAddress(0, 0),
         PastePlace::AsChild,
         MakeAddress(1, 2),
         {{"L0I0", "L0I2"}, {"L1I0", "L1I1", "L0I1"}, {"L2I0"}}},
        {"outdent: next sibling of the parent",
         MakeAddress(1, 1),
         MakeAddress(0, 0),
         PastePlace::Beside,
         MakeAddress(0, 1),
         {{"L0I0", "L1I1", "L0I1", "L0I2"}, {"L1I0"}, {"L2I0"}}},
        {"an only child onto a leaf: its list goes, the leaf's comes",
         MakeAddress(2, 0),
         MakeAddress(0, 1),
         PastePlace::AsChild,
         MakeAddress(2, 0),
         {{"L0I0", "L0I1", "L0I2"}, {"L1I0", "L1I1"}, {"L2I0"}}},
        {"a subtree before an earlier sibling's place",
         MakeAddress(0, 0),
         MakeAddress(0, 2),
         PastePlace::Beside,
         MakeAddress(0, 2),
         {{"L0I1", "L0I2", "L0I0"}, {"L2I0"}, {"L1I0", "L1I1"}}},
        {"the last top-level item under a leaf",
         MakeAddress(0, 2),
         MakeAddress(0, 1),
         PastePlace::AsChild,
         MakeAddress(2, 0),
         {{"L0I0", "L0I1"}, {"L1I0", "L1I1"}, {"L0I2"}, {"L2I0"}}},
        {"onto a parameter as parent, as the model allows",
         MakeAddress(1, 0),
         MakeAddress(1, 1),
         PastePlace::AsChild,
         MakeAddress(3, 0),
         {{"L0I0", "L0I1", "L0I2"}, {"L1I1"}, {"L2I0"}, {"L1I0"}}},
    };
    for (const auto& c : moves) {
        SCOPED_TRACE(c.what);
        Template t = start;
        TemplateHistory history;
        ItemAddress moved = 0;
        const TemplateItem item = *t.ItemAt(c.item);
        ASSERT_TRUE(history.MoveSubtree(t, c.item, c.target, c.place, moved));
        EXPECT_EQ(moved, c.moved);
        EXPECT_EQ(modeltest::Names(t), c.after);
        EXPECT_TRUE(modeltest::IsWellFormed(t));
        // The number of the child list may change with the move, so the old link is put into this
        // copy before the comparison; the rest must be equal.
        TemplateItem landed = *t.ItemAt(moved);
        landed.childList = item.childList;
        EXPECT_EQ(landed, item) << "every field and the kind byte";
        EXPECT_EQ(history.UndoCount(), 1u);
        EXPECT_EQ(history.NextUndo(), EditKind::Relocate);
        const std::vector<std::uint8_t> done = SaveBytes(t);
        const HistoryChange undone = history.Undo(t);
        EXPECT_EQ(undone.select, c.item);
        EXPECT_EQ(SaveBytes(t), SaveBytes(start));
        EXPECT_EQ(history.Redo(t).select, c.moved);
        EXPECT_EQ(SaveBytes(t), done);
    }

    Template lone = Reloaded(modeltest::FromLinks({{1}, {0}}));
    Template full = start;
    // Fills up with empty lists that no item names; they count towards the limit all the same.
    full.MutableLists().resize(MaxListCount);
    Template fullList = start;
    fullList.MutableLists()[1].resize(MaxItemsPerList);
    const struct {
        const char* what;
        // Refers to the templates above, which therefore must not change while the table is in
        // use; each row also compares with them after its refusal.
        const Template& tmpl;
        ItemAddress item;
        ItemAddress target;
        PastePlace place;
    } refused[] = {
        {"into its own subtree", start, MakeAddress(0, 0), MakeAddress(1, 0), PastePlace::AsChild},
        {"onto itself", start, MakeAddress(0, 0), MakeAddress(0, 0), PastePlace::AsChild},
        {"beside itself", start, MakeAddress(0, 1), MakeAddress(0, 1), PastePlace::Beside},
        {"after the sibling it follows", start, MakeAddress(0, 1), MakeAddress(0, 0), PastePlace::Beside},
        {"last under the parent it is last under", start, MakeAddress(1, 1), MakeAddress(0, 0), PastePlace::AsChild},
        {"the only top-level item", lone, MakeAddress(0, 0), MakeAddress(1, 0), PastePlace::Beside},
        {"a new list past MaxListCount", full, MakeAddress(1, 0), MakeAddress(0, 1), PastePlace::AsChild},
        {"into a full list", fullList, MakeAddress(0, 1), MakeAddress(0, 0), PastePlace::AsChild},
        {"no such item", start, MakeAddress(5, 0), MakeAddress(0, 0), PastePlace::Beside},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        Template t = c.tmpl;
        TemplateHistory history;
        // A value that differs from the addresses used here, to show that a refusal leaves the
        // output alone.
        ItemAddress moved = 99;
        EXPECT_FALSE(history.MoveSubtree(t, c.item, c.target, c.place, moved));
        EXPECT_EQ(moved, 99u);
        EXPECT_TRUE(t == c.tmpl);
        EXPECT_FALSE(history.CanUndo());
    }
    // At MaxListCount an only child may still go under a leaf: its emptied list makes room.
    Template t = full;
    ItemAddress moved = 0;
    TemplateHistory history;
    EXPECT_TRUE(history.MoveSubtree(t, MakeAddress(2, 0), MakeAddress(0, 1), PastePlace::AsChild, moved));
    EXPECT_EQ(t.ListCount(), MaxListCount);
}

TEST(TemplateHistory, ADuplicateIsAnExactCopyRightAfterTheItemInOneStep) {
    Template start = Reloaded(modeltest::FromLinks({{1, 0}, {2, 0}, {0}}));
    start.SetItemKind(MakeAddress(1, 0), 9);
    Template t = start;
    TemplateHistory history;
    ItemAddress copy = 0;
    // The copy takes position 1 of list 1 and moves L1I1 to position 2. Its child cannot share
    // list 2 with the original, so it gets a new list 3.
    ASSERT_TRUE(history.DuplicateItem(t, MakeAddress(1, 0), copy));
    EXPECT_EQ(copy, MakeAddress(1, 1));
    EXPECT_EQ(modeltest::Names(t),
              (std::vector<std::vector<std::string>>{{"L0I0", "L0I1"}, {"L1I0", "L1I0", "L1I1"}, {"L2I0"}, {"L2I0"}}));
    EXPECT_EQ(t.ItemAt(copy)->kind, 9);
    EXPECT_EQ(history.UndoCount(), 1u);
    EXPECT_EQ(history.NextUndo(), EditKind::Duplicate);
    EXPECT_EQ(history.Undo(t).select, MakeAddress(1, 0));
    EXPECT_EQ(SaveBytes(t), SaveBytes(start));
    Template fullList = start;
    fullList.MutableLists()[0].resize(MaxItemsPerList);
    // List 0 is full, so there is no room for a copy beside (0, 1).
    EXPECT_FALSE(history.DuplicateItem(fullList, MakeAddress(0, 1), copy));
}

// A drop above an item puts the subtree right before it, also before a first
// item; the paste and the move alike, each one step.
TEST(TemplateHistory, APlaceBeforeAnItemTakesTheSubtreeRightThere) {
    const Template start = Reloaded(modeltest::FromLinks({{1, 0, 2}, {0, 0}, {0}}));
    {
        Template t = start;
        TemplateHistory history;
        ItemAddress moved = 0;
        // L2I0 is the only item of list 2, so that list goes and three lists become two. The item
        // takes position 0 of list 1, and the former first item moves to 1.
        ASSERT_TRUE(history.MoveSubtree(t, MakeAddress(2, 0), MakeAddress(1, 0), PastePlace::Before, moved));
        EXPECT_EQ(moved, MakeAddress(1, 0));
        EXPECT_EQ(modeltest::Names(t),
                  (std::vector<std::vector<std::string>>{{"L0I0", "L0I1", "L0I2"}, {"L2I0", "L1I0", "L1I1"}}));
        EXPECT_TRUE(modeltest::IsWellFormed(t));
        history.Undo(t);
        EXPECT_EQ(SaveBytes(t), SaveBytes(start));
        ItemAddress out = 0;
        // A already stands directly before B, so this move would change nothing.
        EXPECT_FALSE(history.MoveSubtree(t, MakeAddress(0, 0), MakeAddress(0, 1), PastePlace::Before, out))
            << "where it stands";
    }
    Template t = start;
    TemplateHistory history;
    PastedItems pasted;
    std::vector<std::uint8_t> block;
    ASSERT_TRUE(WriteClipBlock(t, MakeAddress(0, 0), block));
    // The source is its own target: the copy takes position 0 and the original moves to position
    // 1, still naming list 1, while the copy's children get a list of their own.
    ASSERT_TRUE(history.PasteSubtree(t, MakeAddress(0, 0), *ParseClipBlock(block), pasted, PastePlace::Before));
    EXPECT_EQ(pasted.created.front(), MakeAddress(0, 0));
    EXPECT_EQ(modeltest::Names(t)[0], (std::vector<std::string>{"L0I0", "L0I0", "L0I1", "L0I2"}));
    EXPECT_TRUE(modeltest::IsWellFormed(t));
    history.Undo(t);
    EXPECT_EQ(SaveBytes(t), SaveBytes(start));
}

// A link inside the moved subtree that names a list outside it (a damaged file
// read without repair) cannot be renumbered: the move takes a copy instead, and
// its undo still gives the very bytes back.
TEST(TemplateHistory, AMoveOfADamagedSubtreeGoesByACopyAndComesBackWhole) {
    // L0: A (children L1), B (children L2); L1: A1 naming list 9, which does not exist, A2; L2: B1.
    Template start = modeltest::FromLinks({{1, 2}, {9, 0}, {0}});
    Template t = start;
    TemplateHistory history;
    ItemAddress moved = 0;
    ASSERT_TRUE(history.MoveSubtree(t, MakeAddress(0, 0), MakeAddress(0, 1), PastePlace::Beside, moved));
    // Taking the copy and removing the original count as a single step, as in a move without
    // damage.
    EXPECT_EQ(history.UndoCount(), 1u);
    EXPECT_EQ(t.ItemAt(moved)->name, "L0I0");
    history.Undo(t);
    EXPECT_EQ(SaveBytes(t), SaveBytes(start));
    // The redo must put the subtree where the move first put it, so the address returned then is
    // still the right one.
    history.Redo(t);
    EXPECT_EQ(t.ItemAt(moved)->name, "L0I0");
}
