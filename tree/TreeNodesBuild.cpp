#include "tree/TreeNodesBuild.h"

#include "model/TemplateWalk.h"
#include "tree/ItemRules.h"

#include <vector>

TreeNodes BuildTreeNodes(const Template& tmpl) {
    TreeNodes nodes;
    if (tmpl.ListCount() == 0) return nodes;
    std::size_t items = 0;
    for (const ItemList& list : tmpl.Lists()) items += list.size();
    nodes.ReserveNodes(items);
    nodes.ReserveChildren(TreeNodes::kRoot, tmpl.ItemCount(0));
    // The node last added at each depth: the walk is pre-order, so the parent
    // of an item at depth d is the one last added at depth d - 1.
    std::vector<TreeNodes::NodeId> lastAtDepth;
    VisitList(tmpl, 0, [&](ItemAddress address, const TemplateItem& item, std::size_t depth) {
        const TreeNodes::NodeId parent = depth == 0 ? TreeNodes::kRoot : lastAtDepth[depth - 1];
        const std::uint8_t image = ImageIndexFor(item.kind, item.choiceOne);
        const TreeNodes::NodeId node = nodes.Append(parent, address, image, static_cast<std::uint8_t>(image + 1));
        if (lastAtDepth.size() <= depth) lastAtDepth.resize(depth + 1);
        lastAtDepth[depth] = node;
        if (const std::uint16_t child = item.ChildListIndex(); child != 0)
            if (const std::size_t children = tmpl.ItemCount(child); children != 0)
                nodes.ReserveChildren(node, children);
    });
    return nodes;
}
