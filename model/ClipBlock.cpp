#include "model/ClipBlock.h"

#include "model/ByteCodec.h"

#include <algorithm>

namespace {

constexpr std::size_t kFits16 = 0xFFFF;

// The depth-first order of the block, shared by sizing and writing so that both
// see the same records. Each list is entered at most once and a link to a list
// that cannot be entered becomes an empty list block, so a damaged template
// yields a finite, well-formed block. `sink` receives each record and each list
// count in block order; false from it stops the walk.
template <typename Sink>
bool WalkBlock(const Template& tmpl, ItemAddress address, Sink& sink) {
    const TemplateItem* top = tmpl.ItemAt(address);
    if (top == nullptr) return false;
    const std::vector<ItemList>& lists = tmpl.Lists();
    std::vector<bool> entered(lists.size(), false);
    entered[AddressList(address)] = true;

    struct Frame {
        const ItemList* list;
        std::size_t next;
    };
    std::vector<Frame> stack;
    // Writes one record and, for an item with children, its list block count;
    // returns the list to descend into, or nullptr.
    const auto record = [&](const TemplateItem& item, const ItemList*& descend) {
        descend = nullptr;
        if (!sink.Item(item)) return false;
        if (item.childList == 0) return true;
        const std::size_t child = item.ChildListIndex();
        if (child != 0 && child < lists.size() && !entered[child]) {
            entered[child] = true;
            if (lists[child].size() > kFits16) return false;
            descend = &lists[child];
        }
        sink.Count(descend != nullptr ? descend->size() : 0);
        if (descend != nullptr && descend->empty()) descend = nullptr;
        return true;
    };

    const ItemList* descend = nullptr;
    if (!record(*top, descend)) return false;
    if (descend != nullptr) stack.push_back(Frame{descend, 0});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.list->size()) {
            stack.pop_back();
            continue;
        }
        const TemplateItem& item = (*frame.list)[frame.next++];
        if (!record(item, descend)) return false;
        if (descend != nullptr) stack.push_back(Frame{descend, 0});
    }
    return true;
}

struct SizeSink {
    std::size_t size = 0;
    bool Item(const TemplateItem& item) {
        if (item.name.size() > kFits16 || item.text.size() > kFits16) return false;
        size += bytecodec::kItemRecordFixed + item.name.size() + item.text.size();
        return true;
    }
    void Count(std::size_t) { size += 2; }
};

// Writes the records into `out`, growing it geometrically: one walk over the
// subtree instead of a sizing walk and a writing walk, since the walk's cache
// misses cost far more than copying the bytes on growth. Bytes that `out` gains
// by growing are zero and stay so past `used`.
struct WriteSink {
    std::vector<std::uint8_t>& out;
    std::size_t used = 0;

    bytecodec::Writer Room(std::size_t n) {
        if (out.size() - used < n) out.resize(std::max(out.size() * 2, used + n));
        return bytecodec::Writer(out.data() + used);
    }
    bool Item(const TemplateItem& item) {
        if (item.name.size() > kFits16 || item.text.size() > kFits16) return false;
        const std::size_t n = bytecodec::kItemRecordFixed + item.name.size() + item.text.size();
        bytecodec::Writer w = Room(n);
        w.U32(item.childList != 0 ? 1u : 0u);
        w.ItemTail(item);
        used += n;
        return true;
    }
    void Count(std::size_t n) {
        Room(2).U16(static_cast<std::uint16_t>(n));
        used += 2;
    }
};

}  // namespace

std::size_t ClipDataSize(const Template& tmpl, ItemAddress address) {
    SizeSink sizing;
    return WalkBlock(tmpl, address, sizing) ? sizing.size : 0;
}

bool WriteClipBlock(const Template& tmpl, ItemAddress address, std::vector<std::uint8_t>& block) {
    // The size comes out of the one writing walk; the block is the same as one
    // grown by 1024 bytes until the data fit.
    std::vector<std::uint8_t> out(kClipBlockUnit, 0);
    WriteSink writing{out};
    if (!WalkBlock(tmpl, address, writing)) return false;
    const std::size_t units = std::max<std::size_t>(1, (writing.used + kClipBlockUnit - 1) / kClipBlockUnit);
    out.resize(units * kClipBlockUnit);
    block = std::move(out);
    return true;
}

std::optional<ClipSubtree> ParseClipBlock(std::span<const std::uint8_t> block, std::string* error) {
    bytecodec::Reader in(block);
    ClipSubtree result;
    struct Frame {
        std::size_t parent;
        std::size_t remaining;
    };
    std::vector<Frame> stack;

    const auto fail = [&](const char* what) -> std::optional<ClipSubtree> {
        if (error != nullptr) *error = std::string("the clipboard block ends inside ") + what;
        return std::nullopt;
    };
    // Reads one record and, when it has children, its list block count.
    const auto readNode = [&](std::size_t parent) {
        ClipNode node{TemplateItem{}, parent};
        std::uint32_t hasChildren = 0;
        if (!in.U32(hasChildren) || !in.ItemTail(node.item)) return false;
        std::uint16_t count = 0;
        if (hasChildren != 0 && !in.U16(count)) return false;
        // An empty list block adds no children, so the item is pasted as a leaf.
        node.item.childList = count != 0 ? 1 : 0;
        const std::size_t index = result.nodes.size();
        result.nodes.push_back(std::move(node));
        if (count != 0) {
            ++result.newListCount;
            stack.push_back(Frame{index, count});
        }
        return true;
    };

    if (!readNode(ClipNode::npos)) return fail("the copied item");
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.remaining == 0) {
            stack.pop_back();
            continue;
        }
        --frame.remaining;
        if (!readNode(frame.parent)) return fail("a child item");
    }
    return result;
}
