// The nodes that the tree shows for a whole template, built apart from any
// view: standard C++ only, no globals, so that a worker thread can build them
// while the window is being made, and the tree adopts them afterwards
// (CTemplateTree::AdoptNodes).
#pragma once

#include "model/Template.h"
#include "tree/TreeNodes.h"

// Every item reachable from list 0, depth first, each list entered at most
// once (as TemplateWalk enters them), with the pictures of the rule and the
// children of each parent reserved at once. Throws std::bad_alloc when memory
// runs out; `tmpl` must not change meanwhile.
TreeNodes BuildTreeNodes(const Template& tmpl);
