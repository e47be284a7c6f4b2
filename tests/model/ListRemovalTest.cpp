// Removing several lists at once from a template whose links are not trusted
// (written directly, so the removal takes the pass over every item): each
// remaining link shifts by the number of removed lists below the list it names.
#include "ModelTestSupport.h"
#include "model/Template.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using modeltest::FromLinks;
using modeltest::Links;
using modeltest::Names;

namespace {

using Links2 = std::vector<std::vector<std::int32_t>>;
using Names2 = std::vector<std::vector<std::string>>;

// Seven lists with links below, between and above the lists that go, links
// that name a removed list, links to the list count and beyond it, and a
// negative one:
//   0: 1 4 6    1: 2    2: 3 5    3: -    4: 9 7    5: -    6: -5 0 5
// List 5 is named twice (by list 2 and by list 6, whose link leads down).
const Links2 kSevenLists = {{1, 4, 6}, {2}, {3, 5}, {0}, {9, 7}, {0}, {-5, 0, 5}};

struct RemovalCase {
    const char* what;
    bool deleteList;  // DeleteList(list) instead of DeleteItem(address)
    std::uint16_t list;
    ItemAddress address;
    Links2 links;  // afterwards
    Names2 names;
};

const RemovalCase kRemovals[] = {
    {"list 2 and its children 3 and 5",
     true,
     2,
     0,
     {{1, 2, 3}, {2}, {6, 4}, {-5, 0, 3}},
     {{"L0I0", "L0I1", "L0I2"}, {"L1I0"}, {"L4I0", "L4I1"}, {"L6I0", "L6I1", "L6I2"}}},
    {"list 1 and the three lists below it",
     true,
     1,
     0,
     {{1, 1, 2}, {5, 3}, {-5, 0, 2}},
     {{"L0I0", "L0I1", "L0I2"}, {"L4I0", "L4I1"}, {"L6I0", "L6I1", "L6I2"}}},
    {"an item linking down to list 5: its own list moves down with the rest",
     false,
     0,
     MakeAddress(6, 2),
     {{1, 4, 5}, {2}, {3, 5}, {0}, {8, 6}, {-5, 0}},
     {{"L0I0", "L0I1", "L0I2"}, {"L1I0"}, {"L2I0", "L2I1"}, {"L3I0"}, {"L4I0", "L4I1"}, {"L6I0", "L6I1"}}},
    {"the item naming list 2, with its subtree",
     false,
     0,
     MakeAddress(1, 0),
     {{1, 2, 3}, {}, {6, 4}, {-5, 0, 3}},
     {{"L0I0", "L0I1", "L0I2"}, {}, {"L4I0", "L4I1"}, {"L6I0", "L6I1", "L6I2"}}},
};

}  // namespace

TEST(ListRemoval, EveryLinkShiftsByTheListsRemovedBelowTheListItNames) {
    for (const RemovalCase& c : kRemovals) {
        SCOPED_TRACE(c.what);
        Template t = FromLinks(kSevenLists);
        if (c.deleteList)
            ASSERT_TRUE(t.DeleteList(c.list));
        else
            ASSERT_TRUE(t.DeleteItem(c.address));
        EXPECT_EQ(Links(t), c.links);
        EXPECT_EQ(Names(t), c.names);
    }
}
