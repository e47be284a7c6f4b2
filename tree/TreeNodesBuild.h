// The nodes that the tree shows for a whole template, built apart from any
// view: standard C++ only, no globals, so that a worker thread can build them
// while the window is being made, and the tree adopts them afterwards
// (CTemplateTree::AdoptNodes).
#pragma once

#include "model/Template.h"
#include "tree/TreeNodes.h"

// Every item reachable from list 0, each list entered at most once and by the
// first item that names it in a depth-first walk (as TemplateWalk enters
// them), with the pictures of the rule. A large template is built on a few
// threads, all of them ended when this returns. Throws std::bad_alloc when
// memory runs out, on whichever thread it ran out; `tmpl` must not change
// meanwhile. Node ids follow the lists, not the tree's order.
TreeNodes BuildTreeNodes(const Template& tmpl);
// The same on `threads` threads (1: the caller's alone), whatever the size.
TreeNodes BuildTreeNodes(const Template& tmpl, unsigned threads);
