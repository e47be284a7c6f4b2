// The transfer beneath the two commands, on a real tree pane (offscreen): the
// clipboard data of a subtree, the limits checked before a paste, and the
// insertion of a parsed block into model and tree.
#include "ClipboardTestSupport.h"
#include "tests/support/TreePaneFixture.h"

#include "frame/ClipboardTransfer.h"
#include "model/SubtreePaste.h"
#include "tree/TemplateChanges.h"

#include <QMimeData>

#include <stdexcept>

using namespace cliptest;
using treetest::P;
using treetest::S;

namespace {

// A parse failure is recorded with the parser's message, but the test runs on with an empty
// subtree, which SubtreeFits then refuses.
ClipSubtree Parsed(const std::vector<std::uint8_t>& block) {
    std::string error;
    std::optional<ClipSubtree> subtree = ParseClipBlock(block, &error);
    EXPECT_TRUE(subtree.has_value()) << error;
    return subtree.value_or(ClipSubtree{});
}

class TransferTest : public treetest::TreePaneTest {
protected:
    // Pastes `block` beside the selected tree item as the frame does, selection included.
    TreeItem PasteBesideSelection(const std::vector<std::uint8_t>& block) {
        // The fit check and the item count must come before the paste, which changes both the
        // model and the tree. Afterwards the tree must have grown by exactly one item per node of
        // the block.
        const ClipSubtree subtree = Parsed(block);
        const TreeItem selected = tree().GetSelectedItem();
        EXPECT_TRUE(SubtreeFits(tmpl, tree().GetItemData(selected), PastePlace::Beside, subtree));
        const std::size_t before = tree().GetCount();
        const TreeItem top = tree().PasteSubtree(subtree, selected, PastePlace::Beside);
        EXPECT_EQ(tree().GetCount(), before + subtree.nodes.size());
        tree().SelectItem(top);
        return top;
    }
    std::vector<QString> TopLevelLabels() {
        std::vector<QString> labels;
        // The tree has no single root above the sections: GetRootItem gives the first top-level
        // item, and its siblings are the rest of list 0.
        for (TreeItem t = tree().GetRootItem(); t; t = tree().GetNextSiblingItem(t)) labels.push_back(LabelOf(t));
        return labels;
    }
    // Takes the bytes by value, so the shared worked examples stay unchanged. `at` must lie inside
    // the block, as the index is not checked.
    std::vector<std::uint8_t> WithByte(std::vector<std::uint8_t> bytes, std::size_t at, std::uint8_t value) {
        bytes[at] = value;
        return bytes;
    }
};

TEST_F(TransferTest, SubtreeDataHoldOneFormatInTheSmallestWholeKibibyte) {
    // The start-up section: worked example 1.
    std::unique_ptr<QMimeData> data = clipboard::SubtreeMimeData(tmpl, 0, QStringLiteral("VelmoraTree"), 1024);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->formats(), QStringList{QStringLiteral("VelmoraTree")});
    EXPECT_EQ(data->data(QStringLiteral("VelmoraTree")), Padded(Example1()));

    // A caller may ask for a larger block; the data stay at its start.
    data = clipboard::SubtreeMimeData(tmpl, 0, QStringLiteral("VelmoraTree"), 3 * 1024);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data(QStringLiteral("VelmoraTree")), Padded(Example1(), 3 * 1024));

    // The start-up template has one item, so position 1 of list 0 and the whole of list 5 are
    // missing. The result is then a null pointer, not an empty data object.
    EXPECT_EQ(clipboard::SubtreeMimeData(tmpl, MakeAddress(0, 1), QStringLiteral("VelmoraTree"), 1024), nullptr);
    EXPECT_EQ(clipboard::SubtreeMimeData(tmpl, MakeAddress(5, 0), QStringLiteral("VelmoraTree"), 1024), nullptr);
}

TEST_F(TransferTest, TheFormatReachesTheWindowSystemUnderItsOwnName) {
    // Also on Windows: Qt registers the clipboard format under the very string it
    // is given, and other programs register the bare name.
    EXPECT_EQ(clipboard::MimeType(QStringLiteral("VelmoraTree")), QStringLiteral("VelmoraTree"));
}

TEST_F(TransferTest, ExampleTwoGoesInAfterTheSelectedTopLevelSectionAndLaterItemsAreRenumbered) {
    // Lists are numbered as they are created: list 0 holds A, B and C, list 1 holds b1. The
    // child's new list therefore becomes number 2, although its parent now stands before B;
    // existing lists keep their numbers and B still refers to list 1.
    Open(treetest::Build({S("A"), S("B", {P("b1")}), S("C")}));
    ASSERT_EQ(tmpl.ListCount(), 2u);
    const TreeItem top = PasteBesideSelection(Example2());

    EXPECT_EQ(TopLevelLabels(), (std::vector<QString>{"A", "Новый раздел", "B", "C"}));
    EXPECT_EQ(tree().GetItemData(top), MakeAddress(0, 1));
    EXPECT_EQ(tree().GetSelectedItem(), top);
    // One list appended for the pasted child.
    ASSERT_EQ(tmpl.ListCount(), 3u);
    EXPECT_EQ(tmpl.ItemAt(MakeAddress(0, 1))->childList, 2);
    EXPECT_EQ(tmpl.ItemAt(MakeAddress(2, 0))->text, kNewParameterText);
    // Comparing through Shape is what makes this work, since the list numbers of the two templates
    // need not agree.
    EXPECT_EQ(Shape(tmpl, MakeAddress(0, 1)), Shape(WithChildParameterTemplate(), 0));
    EXPECT_FALSE(tree().IsExpanded(top));
    // The host saw the pasted section selected; B and C moved to positions 2 and 3.
    ASSERT_FALSE(host.selections.empty());
    EXPECT_EQ(host.selections.back().address, MakeAddress(0, 1));
    ExpectMirrorsTemplate();
}

TEST_F(TransferTest, WithAChildSelectedThePasteBecomesItsNextSibling) {
    Open(treetest::Build({S("A", {P("a1"), P("a2")})}));
    // a1 is item 0 of list 1, so the paste lands at (1, 1) and a2 moves from (1, 1) to (1, 2). The
    // top-level list must stay at one item.
    tree().SelectItem(ItemAt({0, 0}));
    const TreeItem top = PasteBesideSelection(Example1());

    EXPECT_EQ(tree().GetParentItem(top), ItemAt({0}));
    EXPECT_EQ(tree().GetItemData(top), MakeAddress(1, 1));
    EXPECT_EQ(tmpl.ItemCount(0), 1u);
    EXPECT_EQ(tmpl.ItemCount(1), 3u);
    EXPECT_EQ(tmpl.ItemAt(MakeAddress(1, 2))->text, Cp("a2"));
    EXPECT_FALSE(tree().ItemHasChildren(ItemAt({0, 0})));
    ExpectMirrorsTemplate();
}

TEST_F(TransferTest, PastingTwiceGivesTwoIndependentCopies) {
    const std::vector<std::uint8_t> block = Example2();
    tree().SelectItem(tree().GetRootItem());
    PasteBesideSelection(block);
    // The first paste left its own top item selected. Going back to the start-up section puts the
    // second copy at position 1 and pushes the first to position 2, which is why `second` is read
    // from the lower address below.
    tree().SelectItem(tree().GetRootItem());
    PasteBesideSelection(block);

    ASSERT_EQ(tmpl.ItemCount(0), 3u);
    const TemplateItem& second = *tmpl.ItemAt(MakeAddress(0, 1));
    const TemplateItem& first = *tmpl.ItemAt(MakeAddress(0, 2));
    EXPECT_NE(second.childList, first.childList);
    EXPECT_EQ(Shape(tmpl, MakeAddress(0, 1)), Shape(tmpl, MakeAddress(0, 2)));
    // Editing one copy's child leaves the other alone.
    tmpl.MutableLists()[second.ChildListIndex()][0].text = "changed";
    EXPECT_EQ(tmpl.ItemAt(MakeAddress(first.ChildListIndex(), 0))->text, kNewParameterText);
    ExpectMirrorsTemplate();
}

TEST_F(TransferTest, ACopiedSubtreePastesBackFieldForFieldWithListsInWalkOrder) {
    treetest::Node odd = P("p");
    // An unusual choiceOne on an item without children shows that the field is carried over for
    // parameters as well.
    odd.choiceOne = 0;
    Template source =
        treetest::Build({S("top", {S("x", {P("x1"), S("x2", {P("deep")})}), odd, S("y", {P("y1")})}, "result ")});
    // Bytes of every value, NUL included, and flags other than 0 and 1 survive.
    TemplateItem& x1 = source.MutableLists()[2][0];
    // The explicit length of 5 is needed: built from the bare literal, the string would end at the
    // leading NUL and be empty.
    x1.text = std::string("\0\xff\x01 a", 5);
    x1.newLine = 1;
    x1.tab = 9;
    // Serialised after the edits above, so the block carries the odd bytes and the tab value 9.
    const std::vector<std::uint8_t> block = BlockOf(source, 0);

    Open(treetest::Build({S("A")}));
    const TreeItem top = PasteBesideSelection(block);

    EXPECT_EQ(Shape(tmpl, tree().GetItemData(top)), Shape(source, 0));
    // A new list whenever a pasted parent's first child goes in, in block order:
    // top, x, x2, y.
    ASSERT_EQ(tmpl.ListCount(), 5u);
    // top gets list 1, x at (1, 0) list 2, x2 at (2, 1) list 3 and y at (1, 2) list 4. x2 comes
    // before y because the walk finishes x's subtree first; p has no children and takes no list.
    // With list 0 that makes 5.
    EXPECT_EQ(tmpl.ItemAt(MakeAddress(0, 1))->childList, 1);
    EXPECT_EQ(tmpl.ItemAt(MakeAddress(1, 0))->childList, 2);
    EXPECT_EQ(tmpl.ItemAt(MakeAddress(2, 1))->childList, 3);
    EXPECT_EQ(tmpl.ItemAt(MakeAddress(1, 2))->childList, 4);
    ExpectMirrorsTemplate();
}

// In a chain of 5000 items all but the deepest have one child, hence 4999 new lists beside the
// start-up list. Code that called itself once per level could exhaust the stack here.
TEST_F(TransferTest, ASubtreeThousandsOfLevelsDeepPastesWithoutRecursion) {
    const Template chain = treetest::Chain(5000);
    const std::vector<std::uint8_t> block = BlockOf(chain, 0);
    const TreeItem top = PasteBesideSelection(block);

    EXPECT_EQ(tmpl.ListCount(), 1u + 4999u);
    EXPECT_EQ(Shape(tmpl, tree().GetItemData(top)), Shape(chain, 0));
    EXPECT_EQ(tree().GetCount(), 1u + 5000u);
}

TEST_F(TransferTest, HasChildrenWithAnEmptyListBlockPastesAnItemWithoutChildren) {
    // Byte 0 sets the has-children flag, and the two appended zero bytes are the count of a child
    // list with no items. No list may be created for it: ListCount stays 1 and childList 0.
    std::vector<std::uint8_t> block = WithByte(Example1(), 0, 1);
    block.insert(block.end(), {0x00, 0x00});
    const TreeItem top = PasteBesideSelection(block);

    EXPECT_EQ(tmpl.ItemAt(tree().GetItemData(top))->childList, 0);
    EXPECT_EQ(tmpl.ListCount(), 1u);
    EXPECT_FALSE(tree().ItemHasChildren(top));
    ExpectMirrorsTemplate();
}

TEST_F(TransferTest, AnyNonZeroHasChildrenCountsAsOne) {
    // The flag fills bytes 0 to 3, as the kind follows at byte 4. Setting its last byte gives a
    // value far from 1, and the child must still be read.
    const TreeItem top = PasteBesideSelection(WithByte(Example2(), 3, 0x80));
    EXPECT_TRUE(tree().ItemHasChildren(top));
    EXPECT_EQ(Shape(tmpl, tree().GetItemData(top)), Shape(WithChildParameterTemplate(), 0));
}

TEST_F(TransferTest, KindTwoPastesAsAParameterLabelledByItsTextWithSectionImagesUntilTheNextRebuild) {
    for (const std::uint8_t choiceOne : {std::uint8_t{1}, std::uint8_t{0}}) {
        SCOPED_TRACE(int(choiceOne));
        Open(treetest::Build({S("A")}));
        // Worked example 1 with kind 2, the given choice and the text "t".
        std::vector<std::uint8_t> block = WithByte(WithByte(Example1(), 4, 2), 5, choiceOne);
        // Byte 22 is the low byte of the text length, which closes the 24-byte example. Setting it
        // to 1 announces the single character appended next, for 25 bytes in all.
        block[22] = 1;
        block.push_back('t');
        const TreeItem top = PasteBesideSelection(block);

        const TemplateItem& pasted = *tmpl.ItemAt(tree().GetItemData(top));
        // The model stores kind 2 as Parameter, and the name from the block survives even though
        // the label shows the text.
        EXPECT_EQ(pasted.kind, ItemKind::Parameter);
        EXPECT_EQ(pasted.name, kNewSectionName);
        EXPECT_EQ(LabelOf(top), QStringLiteral("t"));
        EXPECT_EQ(ImageOf(top), choiceOne ? 0 : 2);

        // Opening a copy of the current template builds the tree anew from the model. The images
        // then follow the stored Parameter kind: 0 becomes 4, and 2 becomes 6.
        Open(Template(tmpl));
        EXPECT_EQ(ImageOf(ItemAt({1})), choiceOne ? 4 : 6);
    }
}

// Template changes whose paste lets `allowed` items in, then refuses the next
// one or throws.
class ChangesThatGiveOut final : public TemplateChanges {
public:
    ChangesThatGiveOut(std::size_t allowed, bool throws) : m_allowed(allowed), m_throws(throws) {}
    bool InsertItem(Template& t, ItemAddress address, bool asChild, std::uint8_t kind, ItemAddress& newAddress,
                    bool& siblingsShifted) override {
        // Single insertions, deletions and property edits go straight to the template; the limit
        // applies to pastes alone.
        return t.InsertItem(address, asChild, kind, newAddress, siblingsShifted);
    }
    void DeleteItem(Template& t, ItemAddress address, std::optional<ItemAddress>) override { t.DeleteItem(address); }
    bool SetItemProperties(Template& t, ItemAddress address, const ByteString& name, const ByteString& text,
                           std::uint8_t choiceOne, std::uint8_t newLine, std::uint8_t tab) override {
        return t.SetItemProperties(address, name, text, choiceOne, newLine, tab);
    }
    bool PasteSubtree(Template& t, ItemAddress target, PastePlace place, const ClipSubtree& subtree,
                      PastedItems& pasted) override {
        // Counts within one paste, so a second paste through the same object would get the full
        // allowance again.
        std::size_t n = 0;
        InsertClipSubtree(
            subtree, target, place,
            [&](const TemplateItem& item, ItemAddress where, PastePlace at,
                bool& shifted) -> std::optional<ItemAddress> {
                // The counter is compared before it is raised: with m_allowed 2, calls 0 and 1
                // insert their items and call 2 gives out. An empty result tells InsertClipSubtree
                // to stop.
                if (n++ == m_allowed) {
                    if (m_throws) throw std::bad_alloc();
                    return std::nullopt;
                }
                return InsertCopiedItem(t, item, where, at, shifted);
            },
            pasted);
        // A partial paste still reports success; false means that nothing went in. `pasted`
        // belongs to the caller, so its contents outlast an exception and the tree can catch up
        // with the model.
        return pasted.count != 0;
    }

private:
    std::size_t m_allowed;
    bool m_throws;
};

TEST_F(TransferTest, InsertionStopsAtTheFirstRefusedItemAndCountsWhatWentIn) {
    // Four nodes in block order: t, a, b, c. Allowing 3 and then throwing thus fails on the very
    // last one, while 0 fails before the model has changed.
    const ClipSubtree subtree = Parsed(BlockOf(treetest::Build({S("t", {P("a"), P("b"), P("c")})}), 0));
    const struct {
        std::size_t allowed;
        bool throws;
    } cases[] = {{0, false}, {2, false}, {0, true}, {3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.allowed << (c.throws ? " then throw" : " then refuse"));
        Open(treetest::Build({S("A")}));
        ChangesThatGiveOut changes(c.allowed, c.throws);
        tree().SetTemplateChanges(&changes);
        TreeItem top;
        if (c.throws)
            EXPECT_THROW(top = tree().PasteSubtree(subtree, tree().GetRootItem(), PastePlace::Beside), std::bad_alloc);
        else
            top = tree().PasteSubtree(subtree, tree().GetRootItem(), PastePlace::Beside);
        // The tree holds a pointer to a local object, so it must be reset before `changes` goes
        // out of scope. EXPECT_THROW catches the exception, so the throwing cases get here too.
        tree().SetTemplateChanges(nullptr);
        // With 2 allowed, A and t are in list 0 and a is in list 1: 2 + 1 = 1 + 2. With 0 allowed,
        // list 1 does not exist and has to count as 0 items.
        EXPECT_EQ(tmpl.ItemCount(0) + tmpl.ItemCount(1), 1 + c.allowed);
        EXPECT_EQ(tree().GetCount(), 1 + c.allowed);
        // After a throw `top` was never assigned, so it says nothing about what went in.
        if (!c.throws) {
            EXPECT_EQ(bool(top), c.allowed != 0);
        }
        ExpectMirrorsTemplate();
    }
}

// The limits, checked on the model alone before anything goes in.
TEST(PasteLimits, APasteMayNeitherPassMaxListCountNorOverfillTheTargetList) {
    const ClipSubtree leaf = Parsed(Example1());
    const ClipSubtree oneList = Parsed(Example2());
    ClipSubtree twoLists = oneList;
    // Raised by hand while the nodes stay those of example 2, so the case depends on newListCount
    // and not on the items.
    twoLists.newListCount = 2;

    // A chain of n items occupies n lists: list 0 and one for each of the n - 1 parents. This one
    // has a single list left before the limit.
    Template nearlyFull = treetest::Chain(MaxListCount - 1);
    Template full = treetest::Chain(MaxListCount);
    Template fullList;
    fullList.MutableLists().resize(1);
    // Default items are enough, since the check concerns how many there are and not what they
    // contain.
    fullList.MutableLists()[0].resize(MaxItemsPerList);
    Template roomForOne = fullList;
    roomForOne.MutableLists()[0].pop_back();

    const struct {
        const char* what;
        // References avoid copying the very large templates. The temporary ClipSubtree{} in the
        // last row lives as long as `cases`, because braced aggregate initialisation extends its
        // lifetime.
        const Template& tmpl;
        ItemAddress target;
        const ClipSubtree& subtree;
        bool fits;
    } cases[] = {
        {"one list short of the limit, one new list", nearlyFull, 0, oneList, true},
        {"one list short of the limit, two new lists", nearlyFull, 0, twoLists, false},
        {"at the limit, a leaf", full, 0, leaf, true},
        {"at the limit, one new list", full, 0, oneList, false},
        {"target list full", fullList, MakeAddress(0, 7), leaf, false},
        {"one place left in the target list", roomForOne, MakeAddress(0, 7), leaf, true},
        {"target gone", roomForOne, MakeAddress(1, 0), leaf, false},
        {"empty subtree", roomForOne, 0, ClipSubtree{}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The target matters through its list: (0, 7) is refused in a full list and accepted with
        // one place free. A leaf needs no new list, so it fits even at MaxListCount.
        EXPECT_EQ(SubtreeFits(c.tmpl, c.target, PastePlace::Beside, c.subtree), c.fits);
    }
}

}  // namespace
