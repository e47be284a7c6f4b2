#include "ImportedTreeCheck.h"

#include "ToolMessages.h"
#include "model/TemplateRepair.h"

#include <vector>

bool CheckImportedTree(const Template& tmpl, std::string& error) {
    Template repaired = tmpl;
    std::vector<LinkRepair> repairs;
    if (!RepairTemplate(repaired, repairs)) return true;
    error = RepairInMirrorTerms(repairs.front());
    return false;
}
