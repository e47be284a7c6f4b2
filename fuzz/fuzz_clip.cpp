// Any byte string as a clipboard block: parsing must stay inside the block, and
// a parsed subtree must paste into a template and copy back to the same subtree.
#include "FuzzChecks.h"
#include "model/ClipBlock.h"
#include "model/Template.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace {

// What pasting keeps of a copied item: kind only as section or parameter.
TemplateItem AsPasted(TemplateItem item) {
    item.kind = item.kind == 1 ? 1 : 0;
    return item;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto parsed = ParseClipBlock(std::span<const std::uint8_t>(data, size), &error);
    if (!parsed) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    const std::vector<ClipNode>& nodes = parsed->nodes;
    FUZZ_CHECK(!nodes.empty() && nodes[0].parent == ClipNode::npos);
    std::size_t withChildren = 0;
    for (std::size_t i = 1; i < nodes.size(); ++i) FUZZ_CHECK(nodes[i].parent < i);
    for (const ClipNode& node : nodes) withChildren += node.item.childList != 0 ? 1 : 0;
    FUZZ_CHECK(withChildren == parsed->newListCount);

    // Paste after the only top-level item, the way the editor's paste does.
    Template t;
    t.AddInitialSection();
    if (t.ListCount() + parsed->newListCount > MaxListCount) return 0;
    std::vector<ItemAddress> placed(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const ClipNode& node = nodes[i];
        const bool asChild = node.parent != ClipNode::npos;
        bool shifted = false;
        FUZZ_CHECK(
            t.InsertItem(asChild ? placed[node.parent] : 0, asChild, node.item.kind == 1 ? 1 : 0, placed[i], shifted));
        FUZZ_CHECK(!shifted);
        const TemplateItem& source = node.item;
        FUZZ_CHECK(t.ItemAt(placed[i]) != nullptr);
        FUZZ_CHECK(
            t.SetItemProperties(placed[i], source.name, source.text, source.choiceOne, source.newLine, source.tab));
    }
    FUZZ_CHECK(t.ListCount() == 1 + parsed->newListCount);
    FUZZ_CHECK(fuzzcheck::IsWellFormed(t));

    std::vector<std::uint8_t> block;
    FUZZ_CHECK(WriteClipBlock(t, 1, block));
    FUZZ_CHECK(block.size() % kClipBlockUnit == 0 && block.size() >= ClipDataSize(t, 1));
    const auto copied = ParseClipBlock(block);
    FUZZ_CHECK(copied.has_value() && copied->nodes.size() == nodes.size());
    FUZZ_CHECK(copied->newListCount == parsed->newListCount);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        FUZZ_CHECK(copied->nodes[i].parent == nodes[i].parent);
        FUZZ_CHECK(copied->nodes[i].item == AsPasted(nodes[i].item));
    }
    return 0;
}
