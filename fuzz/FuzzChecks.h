// Checks shared by the fuzz targets: a failed check is a finding, so it traps
// instead of returning, in the replay driver as much as under libFuzzer.
#pragma once

#include "model/Template.h"

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (false)

namespace fuzzcheck {

// Every list but 0 is the child list of exactly one item above it, every link is
// in range: what Load promises after its repair and what deletions keep.
inline bool IsWellFormed(const Template& tmpl) {
    const auto& lists = tmpl.Lists();
    std::vector<unsigned char> owners(lists.size(), 0);
    for (std::size_t l = 0; l < lists.size(); ++l) {
        for (const TemplateItem& item : lists[l]) {
            if (item.childList == 0) continue;
            if (item.childList < 0 || static_cast<std::size_t>(item.childList) >= lists.size()) return false;
            if (static_cast<std::size_t>(item.childList) <= l) return false;
            if (owners[static_cast<std::size_t>(item.childList)]++ != 0) return false;
        }
    }
    for (std::size_t l = 1; l < lists.size(); ++l)
        if (owners[l] != 1) return false;
    return true;
}

}  // namespace fuzzcheck
