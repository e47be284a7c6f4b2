#include "tree/TreeNodesBuild.h"

#include "tree/ItemRules.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <numeric>
#include <span>
#include <thread>
#include <vector>

namespace {

// Below this many items one thread builds faster than several start.
constexpr std::size_t kItemsForThreads = 50'000;
// Each further thread gets at least this many items; more than four gain
// little, since the work is bound by memory, and the editor has other threads.
constexpr std::size_t kItemsPerThread = 25'000;
constexpr unsigned kMostThreads = 4;

unsigned ThreadsFor(std::size_t items) {
    if (items < kItemsForThreads) return 1;
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t byItems = items / kItemsPerThread;
    return static_cast<unsigned>(std::min<std::size_t>({hardware, kMostThreads, byItems}));
}

// Runs work(part) for every part in [0, parts): part 0 on the calling thread,
// the others on threads of their own that all end before this returns. The
// first exception of any part is rethrown here; a thread that cannot be
// started leaves its part to the calling thread.
template <typename Work>
void OnThreads(unsigned parts, const Work& work) {
    std::vector<std::exception_ptr> failures(parts);
    const auto run = [&work, &failures](unsigned part) noexcept {
        try {
            work(part);
        } catch (...) {
            failures[part] = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(parts);
    for (unsigned part = 1; part < parts; ++part) {
        try {
            helpers.emplace_back(run, part);
        } catch (...) {
            run(part);
        }
    }
    run(0);
    for (std::thread& helper : helpers) helper.join();
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

// Splits the sequence of `count` lists into `parts` runs of about equal items
// (sizeOf(k): the items of the k-th list); run p is [bounds[p], bounds[p + 1]).
template <typename SizeOf>
std::vector<std::size_t> SplitByItems(std::size_t count, std::size_t items, unsigned parts, const SizeOf& sizeOf) {
    std::vector<std::size_t> bounds(parts + 1u, count);
    bounds[0] = 0;
    std::size_t k = 0;
    std::size_t before = 0;  // items of the lists before k
    for (unsigned p = 1; p < parts; ++p) {
        const std::size_t goal = items / parts * p;
        while (k < count && before + sizeOf(k) <= goal) before += sizeOf(k++);
        bounds[p] = k;
    }
    return bounds;
}

// A link from an item to a child list, as the walk may follow it.
struct Link {
    std::uint32_t position;
    std::uint16_t child;
};

}  // namespace

// Builds the nodes in three passes. The first (parallel, over every list)
// reads each item once: its pictures by the rule into a byte per item, its
// link to a child list into its list's links. The second (one thread, over
// the links only) walks from list 0 depth first and enters each list at most
// once, as TemplateWalk does: that decides which lists the tree shows, the
// item whose node holds each of them, and the order of their nodes. The third
// (parallel, over the lists shown) writes the nodes without reading an item
// again. A list's items get consecutive node ids, the lists follow one another
// in the order the walk entered them, so each thread fills one run of the node
// array and of the children array, touching their pages first.
class TreeNodesFill {
public:
    TreeNodesFill(const Template& tmpl, unsigned threads)
        : m_lists(tmpl.Lists()),
          m_count(std::min<std::size_t>(m_lists.size(), std::size_t{std::numeric_limits<std::uint16_t>::max()} + 1)),
          m_threads(std::max(1u, threads)) {}

    TreeNodes Build() {
        TreeNodes nodes;
        if (m_count == 0) return nodes;
        ReadItems();
        WalkLinks();
        Fill(nodes);
        return nodes;
    }

private:
    using NodeId = TreeNodes::NodeId;

    void ReadItems() {
        m_firstItem.resize(m_count + 1);
        std::size_t items = 0;
        for (std::size_t l = 0; l < m_count; ++l) {
            m_firstItem[l] = items;
            items += m_lists[l].size();
        }
        m_firstItem[m_count] = items;
        m_images.resize(items);
        const unsigned parts = m_threads;
        const std::vector<std::size_t> bounds =
            SplitByItems(m_count, items, parts, [&](std::size_t l) { return m_lists[l].size(); });
        std::vector<std::vector<Link>> found(parts);
        std::vector<std::size_t> firstLink(m_count);
        OnThreads(parts, [&](unsigned part) {
            std::vector<Link>& links = found[part];
            for (std::size_t l = bounds[part]; l < bounds[part + 1]; ++l) {
                firstLink[l] = links.size();
                const TemplateItem* list = m_lists[l].data();
                const std::size_t count = m_lists[l].size();
                std::uint8_t* images = m_images.data() + m_firstItem[l];
                for (std::size_t p = 0; p < count; ++p) {
                    images[p] = ImageIndexFor(list[p].kind, list[p].choiceOne);
                    const std::uint16_t child = list[p].ChildListIndex();
                    if (child != 0 && child < m_count) links.push_back({static_cast<std::uint32_t>(p), child});
                }
            }
        });
        m_links.resize(m_count);
        for (unsigned part = 0; part < parts; ++part)
            for (std::size_t l = bounds[part]; l < bounds[part + 1]; ++l) {
                const std::size_t end = l + 1 < bounds[part + 1] ? firstLink[l + 1] : found[part].size();
                m_links[l] = std::span<const Link>(found[part]).subspan(firstLink[l], end - firstLink[l]);
            }
        m_found = std::move(found);
    }

    void WalkLinks() {
        std::vector<bool> entered(m_count, false);
        entered[0] = true;
        m_owner.assign(m_count, 0);
        m_range.assign(m_count, 0);
        // List 0 is always range 0, the root's children; the others follow.
        m_shown.clear();
        if (!m_lists[0].empty()) m_shown.push_back(0);
        std::uint32_t ranges = 1;
        struct Frame {
            std::uint16_t list;
            std::size_t next;
        };
        std::vector<Frame> stack{{0, 0}};
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.next == m_links[top.list].size()) {
                stack.pop_back();
                continue;
            }
            const std::uint16_t list = top.list;
            const Link link = m_links[list][top.next++];
            if (entered[link.child]) continue;
            entered[link.child] = true;
            m_owner[link.child] = MakeAddress(list, link.position);
            if (!m_lists[link.child].empty()) {
                m_range[link.child] = ranges++;
                m_shown.push_back(link.child);
            }
            stack.push_back({link.child, 0});  // `top` is stale now
        }
        m_rangeCount = ranges;
        // Node ids: the root, then the lists shown in the order they were
        // entered. At most 65,536 lists of 65,535 items: below kMaxNodes.
        m_firstNode.assign(m_count, 0);
        std::size_t next = 1;
        for (const std::uint16_t l : m_shown) {
            m_firstNode[l] = static_cast<NodeId>(next);
            next += m_lists[l].size();
        }
        m_nodeCount = next;
    }

    void Fill(TreeNodes& nodes) {
        nodes.m_nodes.resize(m_nodeCount);
        nodes.m_builtChildren.resize(m_nodeCount - 1);
        nodes.m_builtRanges.resize(m_rangeCount);
        nodes.m_builtRanges[0] = {0, 0};
        nodes.m_itemCount = m_nodeCount - 1;
        if (!m_lists[0].empty()) nodes.m_nodes[TreeNodes::kRoot].childSlot = TreeNodes::kBuiltChildren;
        const unsigned parts = m_threads;
        const std::vector<std::size_t> bounds = SplitByItems(m_shown.size(), m_nodeCount - 1, parts,
                                                             [&](std::size_t k) { return m_lists[m_shown[k]].size(); });
        OnThreads(parts, [&](unsigned part) {
            for (std::size_t k = bounds[part]; k < bounds[part + 1]; ++k) FillList(nodes, m_shown[k]);
        });
    }

    void FillList(TreeNodes& nodes, std::uint16_t l) const {
        const std::size_t count = m_lists[l].size();
        const NodeId first = m_firstNode[l];
        NodeId parent = TreeNodes::kRoot;
        if (l != 0) {
            const ItemAddress owner = m_owner[l];
            parent = m_firstNode[AddressList(owner)] + AddressPosition(owner);
        }
        const std::uint8_t* images = m_images.data() + m_firstItem[l];
        const std::span<const Link> links = m_links[l];
        std::size_t nextLink = 0;
        TreeNodes::Node* out = nodes.m_nodes.data() + first;
        for (std::size_t p = 0; p < count; ++p) {
            const ItemAddress address = MakeAddress(l, static_cast<std::uint32_t>(p));
            std::uint32_t slot = 0;
            if (nextLink < links.size() && links[nextLink].position == p) {
                const std::uint16_t child = links[nextLink++].child;
                // Only the item through which the walk entered the list holds it.
                if (m_range[child] != 0 && m_owner[child] == address) slot = TreeNodes::kBuiltChildren | m_range[child];
            }
            out[p] = TreeNodes::Node{parent,
                                     static_cast<std::uint32_t>(p),
                                     address,
                                     slot,
                                     images[p],
                                     static_cast<std::uint8_t>(images[p] + 1),
                                     TreeNodes::kLive | TreeNodes::kImagesByRule};
        }
        NodeId* children = nodes.m_builtChildren.data() + (first - 1);
        std::iota(children, children + count, first);
        nodes.m_builtRanges[m_range[l]] = {first - 1, static_cast<std::uint32_t>(count)};
    }

    template <typename T>
    using Uninitialised = TreeNodes::Uninitialised<T>;

    const std::vector<ItemList>& m_lists;
    const std::size_t m_count;  // the lists that a link can name
    const unsigned m_threads;
    std::vector<std::size_t> m_firstItem;                             // each list's first item among all
    std::vector<std::uint8_t, Uninitialised<std::uint8_t>> m_images;  // each item's picture
    std::vector<std::vector<Link>> m_found;                           // the links, by thread
    std::vector<std::span<const Link>> m_links;                       // the links, by list
    std::vector<ItemAddress> m_owner;    // the item whose node holds the list, for lists entered
    std::vector<std::uint32_t> m_range;  // each shown list's BuiltRange; 0 for list 0 and for none
    std::vector<std::uint16_t> m_shown;  // the non-empty lists entered, in the order entered
    std::vector<NodeId> m_firstNode;     // the id of each shown list's first node
    std::uint32_t m_rangeCount = 1;
    std::size_t m_nodeCount = 1;
};

TreeNodes BuildTreeNodes(const Template& tmpl) {
    std::size_t items = 0;
    for (const ItemList& list : tmpl.Lists()) items += list.size();
    return BuildTreeNodes(tmpl, ThreadsFor(items));
}

TreeNodes BuildTreeNodes(const Template& tmpl, unsigned threads) {
    return TreeNodesFill(tmpl, threads).Build();
}
