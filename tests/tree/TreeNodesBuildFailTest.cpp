// Memory that runs out during a parallel build, at each allocation in turn,
// on the calling thread or on a helper: the caller gets the std::bad_alloc
// once every thread has ended (a thread left running would end the program),
// and the next build succeeds. A program of its
// own, since it replaces the global operator new.
#include "tree/TreeNodesBuild.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

namespace {

enum class Where { Nowhere, CallingThread, HelperThreads };

std::atomic<Where> g_where{Where::Nowhere};
std::atomic<long> g_allocations{0};  // made on the threads that g_where names
std::atomic<long> g_failAt{-1};      // the number of the one that fails
const std::thread::id g_callingThread = std::this_thread::get_id();

bool Refuses() {
    const Where where = g_where.load();
    if (where == Where::Nowhere) return false;
    if ((std::this_thread::get_id() == g_callingThread) != (where == Where::CallingThread)) return false;
    return g_allocations++ == g_failAt.load();
}

// 10 chains of 200 lists of 10 items, one below each top-level item.
Template Large() {
    Template t;
    auto& lists = t.MutableLists();
    lists.resize(2001);
    for (std::size_t l = 0; l < lists.size(); ++l)
        for (std::size_t p = 0; p < 10; ++p) {
            TemplateItem& item = lists[l].emplace_back();
            if (l == 0) item.childList = static_cast<std::int32_t>(1 + p * 200);
        }
    for (std::size_t l = 1; l < lists.size(); ++l)
        if (l % 200 != 0) lists[l][0].childList = static_cast<std::int32_t>(l + 1);
    return t;
}

// The items reached from the root through the children, each checked for its parent.
std::size_t Reached(const TreeNodes& nodes) {
    std::size_t reached = 0;
    std::vector<TreeNodes::NodeId> pending{TreeNodes::kRoot};
    while (!pending.empty()) {
        const TreeNodes::NodeId node = pending.back();
        pending.pop_back();
        for (const TreeNodes::NodeId child : nodes.Children(node)) {
            EXPECT_EQ(nodes.Parent(child), node);
            pending.push_back(child);
            ++reached;
        }
    }
    EXPECT_EQ(reached, nodes.ItemCount());
    return reached;
}

long CountAllocations(const Template& tmpl, Where where) {
    g_allocations = 0;
    g_where = where;
    const TreeNodes nodes = BuildTreeNodes(tmpl, 4);
    g_where = Where::Nowhere;
    const std::size_t items = Reached(nodes);
    EXPECT_EQ(items, 20'010u);
    return g_allocations.load();
}

class NodesBuildOutOfMemory : public ::testing::TestWithParam<Where> {};

TEST_P(NodesBuildOutOfMemory, AtAnyAllocationReachesTheCaller) {
    const Template tmpl = Large();
    const long allocations = CountAllocations(tmpl, GetParam());
    ASSERT_GT(allocations, 10);
    // A thread that cannot be started leaves its part to the caller, so an
    // allocation for one ends in a whole build; every other one fails it.
    long refusals = 0;
    for (long k = 0; k < allocations; ++k) {
        g_allocations = 0;
        g_failAt = k;
        g_where = GetParam();
        std::size_t built = 0;
        bool refused = false;
        try {
            const TreeNodes nodes = BuildTreeNodes(tmpl, 4);
            g_where = Where::Nowhere;
            built = Reached(nodes);
        } catch (const std::bad_alloc&) {
            refused = true;
        }
        g_where = Where::Nowhere;
        g_failAt = -1;
        EXPECT_TRUE(refused || built == 20'010u) << "allocation " << k;
        refusals += refused ? 1 : 0;
    }
    EXPECT_GE(refusals, allocations - 6);
    EXPECT_EQ(Reached(BuildTreeNodes(tmpl, 4)), 20'010u);
}

INSTANTIATE_TEST_SUITE_P(On, NodesBuildOutOfMemory, ::testing::Values(Where::CallingThread, Where::HelperThreads),
                         [](const ::testing::TestParamInfo<Where>& where) {
                             return where.param == Where::CallingThread ? "CallingThread" : "HelperThreads";
                         });

}  // namespace

// The library's operator delete frees with std::free, which fits.
void* operator new(std::size_t size) {
    if (Refuses()) throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
