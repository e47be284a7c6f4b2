// Who names each list of a template, so that a deletion renumbers the links of
// the lists that moved instead of visiting every item of the template.
//
// Trusted only while the links are known sound (every list but 0 named by
// exactly one item of a lower list, nothing else naming any list) and every
// write since went through the template's own operations, which keep it right
// by themselves: it needs no check of its entries, only a scan after an
// operation that could not keep it (a damaged template, a parent left naming a
// removed list), and no trust at all once the lists were handed out.
#pragma once

#include "model/TemplateItem.h"

#include <cstddef>
#include <vector>

class ListRenumbering;

class LinkIndex {
public:
    // True when the index may be used for `lists`; rebuilds it by a scan first
    // when an operation could not keep it and the lists were never handed out.
    bool Ready(const std::vector<ItemList>& lists);
    bool Known() const { return m_known; }
    // Scans every link; trusted afterwards when the links are sound.
    void Rebuild(const std::vector<ItemList>& lists);
    // An operation could not keep the index: the next Ready scans again.
    void Forget() { m_known = false; }
    // Raw writes to the lists may follow at any time, so no scan makes the
    // links trusted again; only a fresh index (a template started afresh) is.
    void HandOut() {
        m_known = false;
        m_listsHandedOut = true;
    }

    // Loading fills the index while the links go by: Start, one Note per link
    // that names an existing list, then Finish with whether they were sound.
    void StartLoading(std::size_t listCount) {
        *this = LinkIndex{};
        m_parentOf.assign(listCount, 0);
    }
    void Note(std::size_t child, ItemAddress parent) { m_parentOf[child] = parent; }
    void FinishLoading(bool sound) { m_known = sound; }

    // Entries read and written by the operations that keep the index right.
    std::size_t Size() const { return m_parentOf.size(); }
    ItemAddress ParentOf(std::size_t list) const { return m_parentOf[list]; }
    void SetParentOf(std::size_t list, ItemAddress parent) { m_parentOf[list] = parent; }
    void Reserve(std::size_t count) { m_parentOf.reserve(count); }
    void Resize(std::size_t count) { m_parentOf.resize(count, 0); }
    void Append(ItemAddress parent) { m_parentOf.push_back(parent); }

    // The children of the items at and after `from` in `list` moved with them.
    void ReparentFrom(const std::vector<ItemList>& lists, std::size_t list, std::size_t from) {
        ReparentRange(lists, list, from, lists[list].size());
    }
    // The same for the items from `from` up to `to`, `to` excluded.
    void ReparentRange(const std::vector<ItemList>& lists, std::size_t list, std::size_t from, std::size_t to);

    // Takes the marked lists out, rewriting only the link of each moved list's
    // parent. Only for an index that is Ready and lists whose removed ones all
    // lie above every parent that stays.
    void RemoveLists(std::vector<ItemList>& lists, const ListRenumbering& renumbering);

    // DeleteList leaves the parent of the removed list naming it until the
    // caller clears the link; until then that item is no parent of anything.
    void ParentLeftDangling(ItemAddress parent) {
        m_danglingPending = true;
        m_dangling = parent;
    }
    // An operation that may move the dangling parent: a scan sorts it out later.
    void ForgetDangling() {
        if (!m_danglingPending) return;
        m_known = false;
        m_danglingPending = false;
    }
    // The link of the item at `address` is cleared; `hadLink` when it named a list.
    void LinkCleared(ItemAddress address, bool hadLink);
    // The index is no longer trusted, and no parent is pending any more.
    void ForgetAll() {
        m_known = false;
        m_danglingPending = false;
    }

private:
    std::vector<ItemAddress> m_parentOf;  // m_parentOf[c]: the item naming list c
    bool m_known = false;
    bool m_listsHandedOut = false;
    bool m_danglingPending = false;
    ItemAddress m_dangling = 0;
};
