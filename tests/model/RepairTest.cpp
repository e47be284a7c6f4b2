// Damaged files: links that do not form a tree are repaired on loading, and the
// result is safe for every later operation.
#include "ModelTestSupport.h"
#include "model/ClipBlock.h"
#include "model/Template.h"
#include "model/TemplateRepair.h"
#include "model/TemplateWalk.h"

#include <gtest/gtest.h>

using modeltest::FromLinks;
using modeltest::Links;
using modeltest::Names;
using Links2 = std::vector<std::vector<std::int32_t>>;
using Names2 = std::vector<std::vector<std::string>>;

namespace {

struct DamagedCase {
    const char* what;
    Links2 file;             // the childList values as stored in the file
    Links2 links;            // after the repair
    Names2 names;            // which items ended up where
    LinkRepair::Kind first;  // what the report names first
    std::size_t list;        // and where: the item's list (the removed list when unreached)
    std::size_t child;       // the list the link named (0 for an unreached list)
};

using K = LinkRepair::Kind;

const DamagedCase kDamaged[] = {
    {"link beyond the last list", {{5}}, {{0}}, {{"L0I0"}}, K::MissingList, 0, 5},
    {"low 16 bits name list 0", {{0x10000}}, {{0}}, {{"L0I0"}}, K::TopLevelLink, 0, 0},
    {"high bits over a valid link", {{0x30001}, {0}}, {{1}, {0}}, {{"L0I0"}, {"L1I0"}}, K::HighBitsNormalised, 0, 1},
    {"negative link", {{-1}, {0}}, {{0}}, {{"L0I0"}}, K::MissingList, 0, 65535},
    {"list named twice", {{1, 1}, {0}}, {{1, 0}, {0}}, {{"L0I0", "L0I1"}, {"L1I0"}}, K::SharedList, 0, 1},
    {"cycle", {{1}, {2}, {1}}, {{1}, {2}, {0}}, {{"L0I0"}, {"L1I0"}, {"L2I0"}}, K::Cycle, 2, 1},
    {"list names itself", {{1}, {1}}, {{1}, {0}}, {{"L0I0"}, {"L1I0"}}, K::Cycle, 1, 1},
    {"child list below its parent's list",
     {{2}, {0}, {1}},
     {{1}, {2}, {0}},
     {{"L0I0"}, {"L2I0"}, {"L1I0"}},
     K::Renumbered,
     2,
     1},
    {"unreached list", {{0}, {0}, {0}}, {{0}}, {{"L0I0"}}, K::UnreachedList, 1, 0},
    {"unreached lists between reached ones",
     {{2}, {0}, {3}, {0}},
     {{1}, {2}, {0}},
     {{"L0I0"}, {"L2I0"}, {"L3I0"}},
     K::UnreachedList,
     1,
     0},
    {"unreached lists dropped while the rest is renumbered, moving down only",
     {{4, 0}, {0}, {0}, {0}, {5, 3}, {0}, {0}},
     {{1, 0}, {2, 3}, {0}, {0}},
     {{"L0I0", "L0I1"}, {"L4I0", "L4I1"}, {"L5I0"}, {"L3I0"}},
     K::UnreachedList,
     1,
     0},
    {"unreached lists dropped while the rest is renumbered, one list moving up",
     {{2, 0}, {0}, {1, 0}, {0}},
     {{1, 0}, {2, 0}, {0}},
     {{"L0I0", "L0I1"}, {"L2I0", "L2I1"}, {"L1I0"}},
     K::Renumbered,
     2,
     1},
    {"everything at once",
     {{3, 9, 3}, {0}, {0x10001}, {2}},
     {{1, 0, 0}, {2}, {3}, {0}},
     {{"L0I0", "L0I1", "L0I2"}, {"L3I0"}, {"L2I0"}, {"L1I0"}},
     K::MissingList,
     0,
     9},
};

std::vector<std::uint8_t> FileBytes(const Links2& links) {
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(FromLinks(links).SaveToBytes(bytes));
    return bytes;
}

const LinkRepair* Find(const std::vector<LinkRepair>& repairs, LinkRepair::Kind kind) {
    for (const LinkRepair& r : repairs)
        if (r.kind == kind) return &r;
    return nullptr;
}

// Runs the operations that follow links over a template, whatever its shape;
// they must end and stay within bounds (the sanitizer build checks the latter).
void ExerciseEverything(Template t) {
    std::vector<std::uint8_t> bytes;
    (void)t.SaveToBytes(bytes);
    (void)ComputeStats(t);
    std::size_t visited = 0;
    VisitList(t, 0, [&](ItemAddress, const TemplateItem&, std::size_t) { ++visited; });
    for (std::size_t l = 0; l < t.ListCount(); ++l) {
        for (std::size_t p = 0; p < t.ItemCount(l); ++p) {
            const ItemAddress address = MakeAddress(static_cast<std::uint32_t>(l), static_cast<std::uint32_t>(p));
            VisitSubtree(t, address, [&](ItemAddress, const TemplateItem&, std::size_t) { ++visited; });
            std::vector<std::uint8_t> block;
            if (WriteClipBlock(t, address, block)) {
                EXPECT_TRUE(ParseClipBlock(block).has_value());
            }
            Template copy = t;
            ItemAddress created = 0;
            bool shifted = false;
            (void)copy.InsertItem(address, true, ItemKind::Section, created, shifted);
            (void)copy.InsertItem(address, false, ItemKind::Parameter, created, shifted);
            (void)copy.DeleteItem(address);
        }
        Template copy = t;
        (void)copy.DeleteList(static_cast<std::uint16_t>(l));
    }
    while (t.ListCount() > 0 && t.ItemCount(0) > 0) ASSERT_TRUE(t.DeleteItem(0));
}

}  // namespace

TEST(Repair, DamagedFilesAreRepairedAsDescribed) {
    for (const DamagedCase& c : kDamaged) {
        SCOPED_TRACE(c.what);
        Template t;
        LoadReport report;
        ASSERT_TRUE(t.LoadFromBytes(FileBytes(c.file), &report));
        EXPECT_TRUE(report.ok);
        EXPECT_TRUE(report.Repaired());
        const LinkRepair* named = Find(report.repairs, c.first);
        ASSERT_NE(named, nullptr);
        EXPECT_EQ(named->list, c.list);
        EXPECT_EQ(named->child, c.child);
        EXPECT_EQ(Links(t), c.links);
        EXPECT_EQ(Names(t), c.names);
        EXPECT_TRUE(modeltest::IsWellFormed(t));
        // Repairing again finds nothing left to do.
        std::vector<LinkRepair> again;
        EXPECT_FALSE(RepairTemplate(t, again));
        EXPECT_TRUE(again.empty());
        ExerciseEverything(t);
    }
}

// The operations guard themselves too, for templates that were damaged in
// memory and never went through Load.
TEST(Repair, UnrepairedDamageIsSafeForEveryOperation) {
    for (const DamagedCase& c : kDamaged) {
        SCOPED_TRACE(c.what);
        ExerciseEverything(FromLinks(c.file));
    }
    ExerciseEverything(FromLinks({{1, 2}, {2, 0}, {1, 0}}));
    ExerciseEverything(FromLinks({{0}, {0}, {1}}));
}

TEST(Repair, TruncatedDamagedFileIsRepairedToo) {
    std::vector<std::uint8_t> bytes = FileBytes({{1, 2}, {0}, {0}});
    bytes.resize(bytes.size() - 20);  // list 2 is lost, its parent's link dangles
    Template t;
    LoadReport report;
    EXPECT_FALSE(t.LoadFromBytes(bytes, &report));
    EXPECT_TRUE(report.Repaired());
    EXPECT_TRUE(modeltest::IsWellFormed(t));
    ExerciseEverything(t);
}

TEST(Repair, SoundTemplatesAreLeftUntouched) {
    for (const Links2& links : {Links2{}, Links2{{}}, Links2{{0}}, Links2{{1, 3}, {2}, {0}, {0, 0}}}) {
        Template t = FromLinks(links);
        const Template before = t;
        std::vector<LinkRepair> repairs;
        EXPECT_FALSE(RepairTemplate(t, repairs));
        EXPECT_TRUE(repairs.empty());
        EXPECT_EQ(t, before);
    }
}

TEST(Repair, RandomByteFlipsNeverLeaveAnUnsafeTemplate) {
    std::mt19937 rng(99);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::uint8_t> bytes = modeltest::SaveBytes(modeltest::RandomTemplate(rng, 40));
        // Flip bytes only in the records, so that most files still load fully.
        for (int k = 0; k < 3; ++k)
            bytes[13 + rng() % (bytes.size() - 13)] ^= static_cast<std::uint8_t>(1 + rng() % 255);
        Template t;
        LoadReport report;
        (void)t.LoadFromBytes(bytes, &report);
        ASSERT_TRUE(modeltest::IsWellFormed(t)) << "round " << round;
        ExerciseEverything(t);
    }
}
