#include "ImportedTreeCheck.h"

#include "model/TemplateRepair.h"

#include <regex>
#include <vector>

namespace {

std::string ItemPath(std::size_t list, std::size_t position) {
    return "lists[" + std::to_string(list) + "][" + std::to_string(position) + "]";
}

// With the links otherwise sound, the repair only renumbers lists when some link
// points at or before its own list; the first such link is the one to name.
std::string FirstBackwardLink(const Template& tmpl) {
    const std::vector<ItemList>& lists = tmpl.Lists();
    for (std::size_t l = 0; l < lists.size(); ++l)
        for (std::size_t p = 0; p < lists[l].size(); ++p) {
            const std::size_t child = lists[l][p].ChildListIndex();
            if (child != 0 && child <= l)
                return ItemPath(l, p) + ".childList: child list " + std::to_string(child) +
                       " does not stand after list " + std::to_string(l) + ", which holds the item";
        }
    return "a child list stands before its parent's list";
}

// The repair speaks of what it changed ("list 2, item 5: ..., link dropped");
// the import changes nothing and refuses, so the line is told in the mirror's
// paths, without the remedy.
std::string InMirrorTerms(const std::string& repair, const Template& tmpl) {
    static const std::regex link(R"(^list (\d+), item (\d+): (.*?)(, link dropped|, normalised to \d+)?$)");
    static const std::regex unreached(R"(^list (\d+) is not reached from the top level\b.*$)");
    static const std::regex reordered(R"(^lists renumbered\b.*$)");
    static const std::regex otherItem(R"(list (\d+), item (\d+))");
    std::smatch m;
    if (std::regex_match(repair, m, link))
        return ItemPath(std::stoul(m[1]), std::stoul(m[2])) + ".childList: " +
               std::regex_replace(m[3].str(), otherItem, "lists[$1][$2]");
    if (std::regex_match(repair, m, unreached))
        return "lists[" + m[1].str() + "]: no childList link leads to this list from the top level";
    if (std::regex_match(repair, reordered)) return FirstBackwardLink(tmpl);
    return repair;
}

}  // namespace

bool CheckImportedTree(const Template& tmpl, std::string& error) {
    Template repaired = tmpl;
    std::vector<std::string> repairs;
    if (!RepairTemplate(repaired, repairs)) return true;
    error = InMirrorTerms(repairs.front(), tmpl);
    return false;
}
