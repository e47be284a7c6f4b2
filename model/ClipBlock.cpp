#include "model/ClipBlock.h"

#include "model/ByteCodec.h"
#include "model/TemplateWalk.h"

#include <algorithm>
#include <memory>

namespace {

// The depth-first order of the block, shared by sizing and writing so that both
// see the same records. The walk enters each list at most once and a link to a
// list that it does not enter becomes an empty list block, so a damaged template
// yields a finite, well-formed block. `sink` receives each record and each list
// count in block order; false from it stops the walk.
template <typename Sink>
bool WalkBlock(const Template& tmpl, ItemAddress address, Sink& sink) {
    if (tmpl.ItemAt(address) == nullptr) return false;
    return TemplateWalk(tmpl).Subtree(address, [&sink](const WalkStep& step) {
        if (!sink.Item(step.item)) return false;
        if (step.item.childList == 0) return true;
        const std::size_t children = step.children != nullptr ? step.children->size() : 0;
        if (!bytecodec::FitsIn16Bits(children)) return false;
        sink.Count(children);
        return true;
    });
}

// A record's strings are length-counted in 16 bits.
bool StringsFit(const TemplateItem& item) {
    return bytecodec::FitsIn16Bits(item.name.size()) && bytecodec::FitsIn16Bits(item.text.size());
}

struct SizeSink {
    std::size_t size = 0;
    bool Item(const TemplateItem& item) {
        if (!StringsFit(item)) return false;
        size += bytecodec::kItemRecordFixed + item.name.size() + item.text.size();
        return true;
    }
    void Count(std::size_t) { size += 2; }
};

// Collects the records in fixed chunks during the one walk, so that the final
// size is known without a sizing walk (a walk costs far more than copying the
// bytes once) and nothing is copied again while the data grow.
class ChunkSink {
public:
    bool Item(const TemplateItem& item) {
        if (!StringsFit(item)) return false;
        bytecodec::Writer w = Room(bytecodec::kItemRecordFixed + item.name.size() + item.text.size());
        w.U32(item.childList != 0 ? 1u : 0u);
        w.ItemTail(item);
        m_used = static_cast<std::size_t>(w.Position() - m_chunks.back().get());
        return true;
    }
    void Count(std::size_t n) {
        bytecodec::Writer w = Room(2);
        w.U16(static_cast<std::uint16_t>(n));
        m_used += 2;
    }
    // The block: the chunks' bytes, then zero padding up to whole kibibytes.
    void MoveTo(std::vector<std::uint8_t>& block) const {
        const std::size_t size = m_full + m_used;
        const std::size_t units = std::max<std::size_t>(1, (size + kClipBlockUnit - 1) / kClipBlockUnit);
        std::vector<std::uint8_t> out;
        out.reserve(units * kClipBlockUnit);
        for (std::size_t i = 0; i < m_chunks.size(); ++i) {
            const std::uint8_t* chunk = m_chunks[i].get();
            out.insert(out.end(), chunk, chunk + (i + 1 < m_chunks.size() ? m_sizes[i] : m_used));
        }
        out.resize(units * kClipBlockUnit, 0);
        block = std::move(out);
    }

private:
    // A chunk is larger than any record (kItemRecordFixed + 2 * MaxStringBytes).
    static constexpr std::size_t kChunk = 1 << 18;

    bytecodec::Writer Room(std::size_t n) {
        if (m_chunks.empty() || kChunk - m_used < n) {
            if (!m_chunks.empty()) {
                m_sizes.push_back(m_used);
                m_full += m_used;
            }
            m_chunks.emplace_back(new std::uint8_t[kChunk]);
            m_used = 0;
        }
        return bytecodec::Writer(m_chunks.back().get() + m_used);
    }

    std::vector<std::unique_ptr<std::uint8_t[]>> m_chunks;
    std::vector<std::size_t> m_sizes;  // bytes used in each full chunk
    std::size_t m_full = 0;
    std::size_t m_used = 0;  // bytes used in the last chunk
};

}  // namespace

std::size_t ClipDataSize(const Template& tmpl, ItemAddress address) {
    SizeSink sizing;
    return WalkBlock(tmpl, address, sizing) ? sizing.size : 0;
}

bool WriteClipBlock(const Template& tmpl, ItemAddress address, std::vector<std::uint8_t>& block) {
    // The size comes out of the one writing walk; the block is the same as one
    // grown by 1024 bytes until the data fit.
    ChunkSink writing;
    if (!WalkBlock(tmpl, address, writing)) return false;
    writing.MoveTo(block);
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
