// Making a loaded template safe to work on when its child-list links do not form
// a proper tree. Files written by this editor never need it; damaged or foreign
// ones must not make any later operation crash, loop or recurse without end.
#pragma once

#include "model/Template.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Decides in one pass, in any item order, whether links are sound: every list
// but 0 is named by exactly one item of a list with a smaller index. Such links
// form a tree that list 0 reaches completely, so no repair walk is needed.
class SoundLinkCheck {
public:
    explicit SoundLinkCheck(std::size_t listCount) : m_named(listCount, false) {}
    void Add(std::size_t list, std::int32_t childList) {
        if (childList == 0) return;
        const auto child = static_cast<std::size_t>(childList);
        if (childList < 0 || child <= list || child >= m_named.size() || m_named[child]) {
            m_sound = false;
            return;
        }
        m_named[child] = true;
        ++m_namedCount;
    }
    bool Sound() const { return m_sound && m_namedCount + 1 >= m_named.size(); }

private:
    std::vector<bool> m_named;
    std::size_t m_namedCount = 0;
    bool m_sound = true;
};

// Repairs the links in place and appends one record per change to `repairs`.
// True when anything was changed; a sound template is left untouched.
bool RepairTemplate(Template& tmpl, std::vector<LinkRepair>& repairs);
