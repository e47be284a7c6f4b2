// The tree hot-tracks the item under the pointer, as a tree with track-select
// does: its label is drawn underlined in the hot-track colour while the pointer
// is on it, and the selection does not move.
#include "tests/support/FrameView.h"
#include "tests/support/ShellFixture.h"

#include <QImage>

namespace {

class HotTrack : public ShellTest {
protected:
    QModelIndex Row(int row) const { return frame->m_pTree->model()->index(row, 0); }
    // The row as the screen shows it.
    QImage Shown(int row) const {
        CTemplateTree* tree = frame->m_pTree;
        return tree->viewport()->grab(tree->visualRect(Row(row))).toImage();
    }
    int HotPixels(int row) const {
        const QImage image = Shown(row);
        const QRgb hot = frame->m_pTree->palette().color(QPalette::Link).rgb();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) == (hot & 0xFFFFFF)) ++count;
        return count;
    }
    void PointAt(int row) {
        CTemplateTree* tree = frame->m_pTree;
        QTest::mouseMove(tree->viewport(), tree->visualRect(Row(row)).center());
    }
};

TEST_F(HotTrack, TheItemUnderThePointerIsUnderlinedInTheHotColourAndNothingIsSelected) {
    QTest::keyClick(frame, Qt::Key_F2);
    QTest::keyClick(frame, Qt::Key_F2);
    frame->m_pTree->SelectItem(frame->m_pTree->GetRootItem());
    frame->m_bModified = 0;
    ASSERT_EQ(TreeRows(*frame->m_pTree).size(), 3);
    // Away from the tree first: nothing is hot.
    QTest::mouseMove(frame->m_wndPropertyBar, QPoint(1, 1));
    const QImage plain[] = {Shown(0), Shown(1), Shown(2)};
    for (int row = 0; row < 3; ++row) ASSERT_EQ(HotPixels(row), 0) << row;
    const ItemAddress selected = frame->m_pTree->GetItemData(frame->m_pTree->GetSelectedItem());

    for (int hot : {1, 2, 0}) {
        SCOPED_TRACE(hot);
        PointAt(hot);
        for (int row = 0; row < 3; ++row) {
            if (row == hot) {
                EXPECT_NE(Shown(row), plain[row]);
                // The selected item keeps its selection colours, underlined.
                if (row != 0) {
                    EXPECT_GT(HotPixels(row), 0);
                }
            } else {
                EXPECT_EQ(Shown(row), plain[row]) << "only the item under the pointer is hot: " << row;
            }
        }
        EXPECT_EQ(frame->m_pTree->GetItemData(frame->m_pTree->GetSelectedItem()), selected);
        EXPECT_EQ(frame->m_pTree->selectionModel()->selectedIndexes(), QModelIndexList{Row(0)});
    }
    QTest::mouseMove(frame->m_wndPropertyBar, QPoint(1, 1));
    for (int row = 0; row < 3; ++row) EXPECT_EQ(Shown(row), plain[row]) << "the pointer has left: " << row;
    EXPECT_EQ(frame->m_bModified, 0);
}

}  // namespace
