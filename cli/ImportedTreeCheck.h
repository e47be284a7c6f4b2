// Whether an imported template's child-list links form a tree. The verdict is
// the model's own: a template passes exactly when loading it from a file would
// need no repair, so import never writes a file that the editor would change
// on opening. Empty lists are left alone, as loading leaves them.
#pragma once

#include "model/Template.h"

#include <string>

// False with `error` naming the first bad link in the mirror's terms, e.g.
//   "lists[1][0].childList: child list 7 does not exist".
bool CheckImportedTree(const Template& tmpl, std::string& error);
