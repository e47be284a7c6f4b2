// Loading a large file on several threads gives what the sequential read gives:
// the same lists byte for byte, the same report for every cut, the same repair,
// the same exception when memory runs out. The settings that choose the path
// are set per case, so that files of a few MiB take either path with many
// buffers and tasks.
//
// This program replaces operator new (below) to make one allocation fail, so it
// is a suite of its own.
#include "model/ListWorkers.h"
#include "model/Template.h"
#include "tests/support/FileTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

// An allocation of exactly this many bytes fails (0: none does).
std::atomic<std::size_t> failingAllocation{0};

}  // namespace

void* operator new(std::size_t size) {
    if (size != 0 && size == failingAllocation.load(std::memory_order_relaxed)) throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

enum class Path { Sequential, Parallel };

// The item count of the list whose reservation fails: 40-byte items, an
// allocation size nothing else of a load asks for.
constexpr std::size_t kFailingItems = 777;

// A sound template of `listCount` lists: each list but 0 is the child of a
// random item of an earlier list. Items carry every flag value and strings of
// 0 to 300 bytes, now and then 3,000; list `hugeList` holds 40 items of 8,000
// bytes (more than one buffer of the file's read), list `oddList` kFailingItems.
Template ManyLists(std::size_t listCount, std::size_t hugeList, std::size_t oddList) {
    std::mt19937 random(20270102);
    Template t;
    t.author = "author";
    t.organization.assign(300, 'o');
    t.date = "2027-01-02";
    auto& lists = t.MutableLists();
    lists.resize(listCount);
    const auto bytes = [&](std::size_t most) {
        ByteString s(random() % (most + 1), '\0');
        for (char& c : s) c = static_cast<char>(random() % 256);
        return s;
    };
    std::vector<ItemAddress> childless;
    for (std::size_t l = 0; l < listCount; ++l) {
        if (l > 0) {
            const std::size_t pick = random() % childless.size();
            const ItemAddress parent = childless[pick];
            childless.erase(childless.begin() + static_cast<std::ptrdiff_t>(pick));
            lists[AddressList(parent)][AddressPosition(parent)].childList = static_cast<std::int32_t>(l);
        }
        std::size_t count = random() % 24 + (l < 8 ? 2 : 0);  // parents enough for the lists after
        if (l == hugeList) count = 40;
        if (l == oddList) count = kFailingItems;
        for (std::size_t i = 0; i < count; ++i) {
            TemplateItem item;
            item.kind = static_cast<std::uint8_t>(random() % 256);
            item.choiceOne = static_cast<std::uint8_t>(random() % 256);
            item.newLine = static_cast<std::uint8_t>(random() % 256);
            item.tab = static_cast<std::uint8_t>(random() % 256);
            item.name = bytes(random() % 50 == 0 ? 3000 : 40);
            item.text = l == hugeList ? ByteString(8000, static_cast<char>(0xC0 + i)) : bytes(300);
            lists[l].push_back(std::move(item));
            childless.push_back(MakeAddress(static_cast<std::uint32_t>(l), static_cast<std::uint32_t>(i)));
        }
    }
    return t;
}

// Where each list and each item record starts in the saved bytes.
struct Layout {
    std::vector<std::size_t> listStart;
    std::vector<std::vector<std::size_t>> itemStart;
    std::size_t end = 0;
};
Layout LayoutOf(const Template& t) {
    Layout layout;
    std::size_t at = 1 + 2 + t.author.size() + 2 + t.organization.size() + 2 + t.date.size() + 2;
    for (const ItemList& list : t.Lists()) {
        layout.listStart.push_back(at);
        at += 2;
        layout.itemStart.emplace_back();
        for (const TemplateItem& item : list) {
            layout.itemStart.back().push_back(at);
            at += 12 + item.name.size() + item.text.size();
        }
    }
    layout.end = at;
    return layout;
}

// What one load gave, to be compared whole.
struct Outcome {
    bool loaded = false;
    bool outOfMemory = false;
    LoadReport report;
    std::size_t listCount = 0;
    std::vector<std::uint8_t> saved;
};

void ExpectSame(const Outcome& parallel, const Outcome& sequential) {
    EXPECT_EQ(parallel.loaded, sequential.loaded);
    EXPECT_EQ(parallel.outOfMemory, sequential.outOfMemory);
    EXPECT_EQ(parallel.report.ok, sequential.report.ok);
    EXPECT_EQ(parallel.report.error.code, sequential.report.error.code);
    EXPECT_EQ(parallel.report.error.path, sequential.report.error.path);
    EXPECT_EQ(parallel.report.error.part, sequential.report.error.part);
    EXPECT_EQ(parallel.report.error.list, sequential.report.error.list);
    EXPECT_EQ(parallel.report.error.position, sequential.report.error.position);
    EXPECT_EQ(parallel.report.error.offset, sequential.report.error.offset);
    EXPECT_EQ(parallel.report.repairs, sequential.report.repairs);
    EXPECT_EQ(parallel.listCount, sequential.listCount);
    EXPECT_TRUE(parallel.saved == sequential.saved) << "the loaded templates differ";
}

class ParallelLoad : public iotest::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        m_saved = ParallelLoadTuning();
    }
    void TearDown() override {
        failingAllocation = 0;
        ParallelLoadTuning() = m_saved;
        TempDirTest::TearDown();
    }

    // Chooses the path for every load from here on; `chunk` is the bytes per
    // task (and per buffer of a file, at least twice the longest record).
    static void Use(Path path, std::size_t chunk = 4096) {
        ParallelLoadSettings& settings = ParallelLoadTuning();
        settings.minBytes = path == Path::Parallel ? 0 : SIZE_MAX;
        settings.chunkBytes = chunk;
        settings.workers = 3;
    }

    static Outcome FromBytes(std::span<const std::uint8_t> bytes) {
        return Loaded([&](Template& t, LoadReport& report) { return t.LoadFromBytes(bytes, &report); });
    }
    Outcome FromFile(std::span<const std::uint8_t> bytes) const {
        const std::string path =
            Write("t.tlv", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        return Loaded([&](Template& t, LoadReport& report) { return t.Load(path, &report); });
    }
    // Both reads of `bytes`, the parallel one in tasks of `chunk` bytes, compared.
    void ExpectBothPathsAgree(std::span<const std::uint8_t> bytes, std::size_t chunk) const {
        {
            SCOPED_TRACE("from bytes");
            Use(Path::Sequential);
            const Outcome sequential = FromBytes(bytes);
            Use(Path::Parallel, chunk);
            ExpectSame(FromBytes(bytes), sequential);
        }
        {
            SCOPED_TRACE("from a file");
            Use(Path::Sequential);
            const Outcome sequential = FromFile(bytes);
            Use(Path::Parallel, chunk);
            ExpectSame(FromFile(bytes), sequential);
        }
    }

private:
    // What `load` makes of a template that held something before.
    template <typename Load>
    static Outcome Loaded(const Load& load) {
        Outcome o;
        Template t;
        t.author = "before";
        try {
            o.loaded = load(t, o.report);
        } catch (const std::bad_alloc&) {
            o.outOfMemory = true;
        }
        o.listCount = t.ListCount();
        const std::size_t failing = failingAllocation.exchange(0);
        EXPECT_TRUE(t.SaveToBytes(o.saved));
        failingAllocation = failing;
        return o;
    }

    ParallelLoadSettings m_saved;
};

constexpr std::size_t kLists = 1500;
constexpr std::size_t kHugeList = 700;
constexpr std::size_t kOddList = 900;

const Template& Big() {
    static const Template t = ManyLists(kLists, kHugeList, kOddList);
    return t;
}

const std::vector<std::uint8_t>& BigBytes() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> b;
        Big().SaveToBytes(b);
        return b;
    }();
    return bytes;
}

}  // namespace

// The whole file, read in tasks of one list each, of a few lists, of many, and
// from a file in buffers of the least size and of several times that: the
// template saves to the very bytes read, with a clean report.
TEST_F(ParallelLoad, ManyListsLoadAsTheirBytes) {
    const std::vector<std::uint8_t>& bytes = BigBytes();
    ASSERT_GT(bytes.size(), std::size_t{3} << 20);
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{4096}, std::size_t{300000}, std::size_t{1} << 20}) {
        SCOPED_TRACE(chunk);
        Use(Path::Parallel, chunk);
        for (const bool fromFile : {false, true}) {
            SCOPED_TRACE(fromFile ? "from a file" : "from bytes");
            const Outcome o = fromFile ? FromFile(bytes) : FromBytes(bytes);
            EXPECT_TRUE(o.loaded);
            EXPECT_TRUE(o.report.ok);
            EXPECT_EQ(o.report.error.code, FileErrc::None);
            EXPECT_TRUE(o.report.repairs.empty());
            EXPECT_EQ(o.listCount, kLists);
            EXPECT_TRUE(o.saved == bytes) << "the loaded template saves to other bytes";
        }
    }
    // The deletions trust the index of list parents that the workers' links
    // filled: deleting through it leaves what a template without it leaves.
    Use(Path::Parallel);
    Template loaded;
    ASSERT_TRUE(loaded.LoadFromBytes(bytes));
    Template plain = Big();
    for (const ItemAddress gone : {MakeAddress(0, 1), MakeAddress(kHugeList, 3), MakeAddress(3, 0)}) {
        EXPECT_EQ(loaded.DeleteItem(gone), plain.DeleteItem(gone));
        EXPECT_TRUE(loaded == plain);
    }
}

// Cut anywhere, the file gives the sequential report and keeps what the
// sequential read keeps, whichever task or buffer the cut falls in.
TEST_F(ParallelLoad, CutFilesReportAsTheSequentialRead) {
    const std::vector<std::uint8_t>& bytes = BigBytes();
    const Layout at = LayoutOf(Big());
    ASSERT_EQ(at.end, bytes.size());
    const std::size_t last = kLists - 1;
    ASSERT_GT(at.itemStart[last].size(), 1u);
    const std::size_t cuts[] = {
        at.listStart[0] + 1,                                                           // inside the first list count
        at.listStart[1],                                                               // at the first list boundary
        at.listStart[400] + 1,                                                         // inside a list count
        at.listStart[401],                                                             // at a list boundary
        at.itemStart[401].empty() ? at.listStart[402] + 7 : at.itemStart[401][0] + 3,  // inside an item's leading field
        at.itemStart[kHugeList][0] + 9,                  // inside the flags of the huge list's first item
        at.itemStart[kHugeList][20] + 5000,              // inside a text of the huge list
        at.listStart[kHugeList + 1],                     // right after the huge list
        at.itemStart[kOddList][kFailingItems / 2] + 11,  // inside a name length
        at.listStart[last],                              // at the last list
        at.listStart[last] + 1,                          // inside the last list count
        at.itemStart[last][1] + 13,                      // inside an item of the last list
        bytes.size() - 1,                                // one byte short
        262200,
        262201,
        300000,
        600001,  // around the buffers' edges
    };
    for (const std::size_t cut : cuts) {
        SCOPED_TRACE(cut);
        ExpectBothPathsAgree(std::span(bytes).first(cut), 4096);
    }
    // Every cut above is a cut, with a report that says where.
    Use(Path::Parallel);
    const Outcome o = FromBytes(std::span(bytes).first(at.itemStart[last][1] + 13));
    EXPECT_EQ(o.report.error.code, FileErrc::Truncated);
    EXPECT_EQ(o.report.error.part, FilePart::Item);
    EXPECT_EQ(o.report.error.list, last);
    EXPECT_EQ(o.report.error.position, 1u);
    EXPECT_EQ(o.listCount, kLists);
}

// Links that do not form a tree are repaired as the sequential read repairs
// them: the same records, the same lists.
TEST_F(ParallelLoad, UnsoundLinksAreRepairedAsInOrder) {
    Template damaged = Big();
    auto& lists = damaged.MutableLists();
    lists[2].push_back(lists[5].empty() ? TemplateItem{} : lists[5].front());
    lists[2].back().childList = static_cast<std::int32_t>(kHugeList);  // a second parent
    for (std::size_t l = 100; l < 110; ++l)
        for (TemplateItem& item : lists[l]) item.childList = 0;       // their child lists unreached
    for (TemplateItem& item : lists[kLists - 1]) item.childList = 3;  // back up the tree
    lists[600].push_back(TemplateItem{});
    lists[600].back().childList = 0x10005;  // bits above the low 16
    lists[601].push_back(TemplateItem{});
    lists[601].back().childList = 70000;  // a missing list
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(damaged.SaveToBytes(bytes));

    Use(Path::Parallel);
    const Outcome o = FromBytes(bytes);
    EXPECT_TRUE(o.report.ok);
    EXPECT_GT(o.report.repairs.size(), 5u);
    ExpectBothPathsAgree(bytes, 4096);
    ExpectBothPathsAgree(std::span(bytes).first(bytes.size() / 2), 4096);
}

// Memory running out on a worker throws out of the load as it does in order,
// with no list left; a cut before that list is reported instead, and one
// after it is never reached.
TEST_F(ParallelLoad, OutOfMemoryOnAWorkerIsThrownAsInOrder) {
    const std::vector<std::uint8_t>& bytes = BigBytes();
    const Layout at = LayoutOf(Big());
    const std::size_t lengths[] = {bytes.size(), at.listStart[kOddList + 300] + 1, at.listStart[kOddList - 100] + 3};
    for (const std::size_t length : lengths) {
        SCOPED_TRACE(length);
        failingAllocation = kFailingItems * sizeof(TemplateItem);
        ExpectBothPathsAgree(std::span(bytes).first(length), 4096);
    }
    failingAllocation = kFailingItems * sizeof(TemplateItem);
    Use(Path::Parallel);
    const Outcome o = FromFile(bytes);
    EXPECT_TRUE(o.outOfMemory);
    EXPECT_EQ(o.listCount, 0u);
}

// Small inputs keep to the calling thread; large ones use the workers unless
// the machine has a single core or the settings say otherwise.
TEST_F(ParallelLoad, OnlyLargeInputsUseWorkers) {
    ParallelLoadTuning() = ParallelLoadSettings{};
    EXPECT_EQ(ParallelLoadWorkers(100000), 0u);
    EXPECT_EQ(ParallelLoadWorkers(ParallelLoadTuning().minBytes - 1), 0u);
    EXPECT_LE(ParallelLoadWorkers(std::size_t{33} << 20), 3u);
    ParallelLoadTuning().workers = 5;
    EXPECT_EQ(ParallelLoadWorkers(std::size_t{33} << 20), 5u);
}
