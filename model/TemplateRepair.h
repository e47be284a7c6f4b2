// Making a loaded template safe to work on when its child-list links do not form
// a proper tree. Files written by this editor never need it; damaged or foreign
// ones must not make any later operation crash, loop or recurse without end.
#pragma once

#include "model/Template.h"

#include <string>
#include <vector>

// Repairs the links in place and appends one English line per change to
// `repairs`. True when anything was changed; a sound template is left untouched.
bool RepairTemplate(Template& tmpl, std::vector<std::string>& repairs);
