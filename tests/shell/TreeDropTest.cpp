// Drops on the tree through the real window (offscreen), as another editor's
// drag delivers them: where a subtree's block lands, what the indicator shows
// meanwhile, what is refused, and the hover that opens an item and the edge
// that scrolls. The drags a person makes with the mouse run under Xvfb
// (tests/e2e/TreeDragTest.cpp).
#include "tests/support/FrameView.h"
#include "tests/support/ShellFixture.h"
#include "tests/support/TreeSamples.h"

#include "frame/ClipboardTransfer.h"
#include "model/ClipBlock.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The block of a section "X" with a parameter "Y" under it, as another editor copies it.
QByteArray ForeignBlock() {
    Template other;
    other.AddInitialSection();
    ItemAddress y = 0;
    bool shifted = false;
    // y comes back as the address of the new parameter under the section, so the insertion has to
    // come before the properties of Y are set.
    EXPECT_TRUE(other.InsertItem(0, true, ItemKind::Parameter, y, shifted));
    EXPECT_TRUE(other.SetItemProperties(0, "X", "text x", 0, 0, 1));
    EXPECT_TRUE(other.SetItemProperties(y, "", "Y", 1, 1, 0));
    std::vector<std::uint8_t> block;
    EXPECT_TRUE(WriteClipBlock(other, 0, block));
    return QByteArray(reinterpret_cast<const char*>(block.data()), static_cast<qsizetype>(block.size()));
}

// Sends drag events straight to the tree's viewport, with no pointer and no second program. The
// sample is saved to disk as well as loaded, so that a test can load it again by its path.
class TreeDrops : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        const QString path = Path(QStringLiteral("sample.tlv"));
        ASSERT_TRUE(SectionsABC().Save(ModelPath(path)));
        ASSERT_TRUE(frame->LoadTemplateFile(path));
        block.setData(QStringLiteral("VelmoraTree"), ForeignBlock());
    }
    CTemplateTree& Tree() { return *frame->m_pTree; }
    QWidget* Viewport() { return Tree().viewport(); }
    // Searches the top-level items and one level of children, and answers in viewport coordinates,
    // which the drag events take too. A child's row has a usable rectangle only while its parent
    // is open, so expand the tree before asking for A1. An unknown label fails the test but still
    // returns an empty rectangle.
    QRect RowRect(const QString& label) {
        for (TreeItem i = Tree().GetRootItem(); i; i = Tree().GetNextSiblingItem(i)) {
            if (Shown(Tree().GetItemText(i)) == label) return Tree().visualRect(Tree().IndexOf(i));
            for (TreeItem c = Tree().GetChildItem(i); c && Tree().ItemHasChildren(i); c = Tree().GetNextSiblingItem(c))
                if (Shown(Tree().GetItemText(c)) == label) return Tree().visualRect(Tree().IndexOf(c));
        }
        ADD_FAILURE() << "no row " << label.toStdString();
        return {};
    }
    // Enters the viewport and moves to `at`; whether the move was accepted.
    bool DragTo(const QPoint& at, const QMimeData& data) {
        // sendEvent handles an event before it returns, so the answer to the move can be read from
        // the event right after it.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &move);
        return move.isAccepted();
    }
    // Sends the drop alone: a test that wants the enter and the move before it calls DragTo first.
    bool DropAt(const QPoint& at, const QMimeData& data) {
        QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &drop);
        return drop.isAccepted();
    }
    const QWidget& Indicator() { return frame->TreeDrags()->Indicator(); }

    // The events keep only a pointer to this data, so it lives in the fixture and outlasts each
    // drag.
    QMimeData block;
};

TEST_F(TreeDrops, ABlockFromAnotherEditorIsCopiedWhereTheIndicatorSaysInOneStep) {
    Tree().Expand(Tree().GetRootItem(), true);
    const QRect b = RowRect(QStringLiteral("B"));
    const QRect a1 = RowRect(QStringLiteral("A1"));
    // The points are measured once and hold for each case, as each loads the same file and opens A
    // again. QRect::bottom() is the last pixel inside a row: a row with top 20 and height 20 has
    // bottom 39, so the line after it is expected at 40. Likewise a1.top() - 2 still lies in the
    // row of A.
    const struct {
        const char* what;
        QPoint at;
        bool box;
        int markY;  // the line's middle, or the box's top
        QStringList rows;
    } cases[] = {
        {"onto B: its last child", b.center(), true, b.top(), {"A", "  A1", "B", "  X", "    Y", "C"}},
        {"the top of B: before it",
         QPoint(b.center().x(), b.top() + 1),
         false,
         b.top(),
         {"A", "  A1", "X", "  Y", "B", "C"}},
        {"the bottom of B: after it",
         QPoint(b.center().x(), b.bottom() - 1),
         false,
         b.bottom() + 1,
         {"A", "  A1", "B", "X", "  Y", "C"}},
        {"the bottom of the open A: before its first child",
         QPoint(a1.center().x(), a1.top() - 2),
         false,
         a1.top(),
         {"A", "  X", "    Y", "  A1", "B", "C"}},
        {"below every row: the last top-level item",
         QPoint(b.center().x(), Viewport()->height() - 30),
         false,
         RowRect(QStringLiteral("C")).bottom() + 1,
         {"A", "  A1", "B", "C", "X", "  Y"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(frame->LoadTemplateFile(Path(QStringLiteral("sample.tlv"))));
        Tree().Expand(Tree().GetRootItem(), true);
        const Bytes before = [&] {
            Bytes bytes;
            EXPECT_TRUE(frame->GetTemplate().SaveToBytes(bytes));
            return bytes;
        }();
        // The indicator is checked between the move and the drop, because the drop hides it.
        ASSERT_TRUE(DragTo(c.at, block));
        ASSERT_TRUE(Indicator().isVisible());
        // A line has a thickness, so its middle is compared: one 3 pixels high with its top at 39
        // has its centre at 40. A box is compared by its top edge.
        if (c.box)
            EXPECT_EQ(Indicator().geometry().top(), c.markY);
        else
            EXPECT_EQ(Indicator().geometry().center().y(), c.markY);
        ASSERT_TRUE(DropAt(c.at, block));
        EXPECT_FALSE(Indicator().isVisible());
        EXPECT_EQ(TreeRows(Tree()), c.rows);
        // The dropped item must be the selected one, since the lookup below finds its address
        // through the selection.
        EXPECT_EQ(SelectedLabel(*frame), QStringLiteral("X"));
        EXPECT_EQ(frame->m_bModified, 1);
        EXPECT_EQ(frame->History().UndoCount(), 1u);
        // Byte for byte the other editor's items.
        const TemplateItem* x = frame->GetTemplate().ItemAt(Tree().GetItemData(Tree().GetSelectedItem()));
        ASSERT_NE(x, nullptr);
        // The text and the tab are those ForeignBlock gave X; the labels of the rows would not
        // show their loss.
        EXPECT_EQ(x->text, ByteString("text x"));
        EXPECT_EQ(x->tab, 1);
        // A single undo has to bring back both the saved bytes and the unmodified state.
        frame->OnEditUndo();
        Bytes after;
        ASSERT_TRUE(frame->GetTemplate().SaveToBytes(after));
        EXPECT_EQ(after, before);
        EXPECT_EQ(frame->m_bModified, 0);
    }
}

TEST_F(TreeDrops, AnythingElseIsRefusedQuietly) {
    const Bytes before = [&] {
        Bytes bytes;
        EXPECT_TRUE(frame->GetTemplate().SaveToBytes(bytes));
        return bytes;
    }();
    QMimeData text;
    text.setText(QStringLiteral("plain words"));
    const QPoint at = RowRect(QStringLiteral("B")).center();
    EXPECT_FALSE(DragTo(at, text));
    // The drop is sent even though the move was refused, so the drop has to be turned down on its
    // own account.
    EXPECT_FALSE(DropAt(at, text));
    EXPECT_FALSE(Indicator().isVisible());
    // A damaged block is taken but changes nothing.
    QMimeData damaged;
    // The length is given because the data holds a zero byte, at which a plain C string would end.
    damaged.setData(QStringLiteral("VelmoraTree"), QByteArray("\x01\x00", 2));
    // Whether the drop was accepted is not checked, only that template, history and modified flag
    // stay as they were.
    DropAt(at, damaged);
    Bytes after;
    ASSERT_TRUE(frame->GetTemplate().SaveToBytes(after));
    EXPECT_EQ(after, before);
    EXPECT_FALSE(frame->History().CanUndo());
    EXPECT_EQ(frame->m_bModified, 0);
}

TEST_F(TreeDrops, AHoverOpensAClosedItemAndTheEdgesScroll) {
    ASSERT_FALSE(Tree().IsExpanded(Tree().GetRootItem()));
    QSignalSpy opened(&Tree(), &QTreeView::expanded);
    ASSERT_TRUE(DragTo(RowRect(QStringLiteral("A")).center(), block));
    // No further move is sent: the item has to open while the pointer rests, and wait() runs the
    // event loop meanwhile.
    ASSERT_TRUE(opened.wait());
    EXPECT_TRUE(Tree().IsExpanded(Tree().GetRootItem()));
    // Ends the hover before the sections are added; the same event later ends both scrolling
    // drags.
    QDragLeaveEvent leave;
    QApplication::sendEvent(Viewport(), &leave);

    // Enough items to scroll: the view starts at the top and scrolls down at its bottom edge.
    for (int i = 0; i < 60; ++i) frame->OnNewSection();
    QScrollBar* bar = Tree().verticalScrollBar();
    // Set before the spy exists, so that only scrolling caused by the drag is recorded.
    bar->setValue(0);
    ASSERT_GT(bar->maximum(), 0);
    QSignalSpy scrolled(bar, &QScrollBar::valueChanged);
    DragTo(QPoint(20, Viewport()->height() - 4), block);
    ASSERT_TRUE(scrolled.wait());
    EXPECT_GT(bar->value(), 0);
    QApplication::sendEvent(Viewport(), &leave);
    // Read after the leave has ended the downward drag, as the starting point for the upward one.
    const int stopped = bar->value();
    DragTo(QPoint(20, 4), block);
    // wait() needs a new signal during the wait, so the earlier downward steps in the spy do not
    // satisfy it.
    ASSERT_TRUE(scrolled.wait());
    EXPECT_LT(bar->value(), stopped);
    QApplication::sendEvent(Viewport(), &leave);
}

}  // namespace
