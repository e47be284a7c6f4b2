#include "ImportedTreeCheck.h"

#include "ToolMessages.h"
#include "model/TemplateRepair.h"

#include <vector>

bool CheckImportedTree(const Template& tmpl, std::string& error) {
    // The one-pass check settles a sound template without copying it; only a
    // faulty one is repaired on a copy, to learn what the first fault is.
    SoundLinkCheck links(tmpl.ListCount());
    for (std::size_t l = 0; l < tmpl.ListCount(); ++l)
        for (const TemplateItem& item : tmpl.Lists()[l]) links.Add(l, item.childList);
    if (links.Sound()) return true;

    Template repaired = tmpl;
    std::vector<LinkRepair> repairs;
    if (!RepairTemplate(repaired, repairs)) return true;
    error = RepairInMirrorTerms(repairs.front());
    return false;
}
