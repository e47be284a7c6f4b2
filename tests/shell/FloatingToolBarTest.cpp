// The toolbar floats in a tool window with a caption; made narrower, its
// buttons wrap onto rows and the window grows to hold them; its grip docks it
// again, and closing it hides the bar as the View entry does. Dragging the bar
// off its edge with the real mouse: tests/e2e.
#include "tests/support/FrameView.h"
#include "tests/support/ShellFixture.h"

#include "frame/CoolToolBar.h"
#include "frame/FloatingToolBar.h"

#include <QToolButton>

#include <algorithm>

namespace {

class FloatingBar : public ShellTest {
protected:
    CCoolToolBar* Bar() const { return frame->m_wndToolBar; }
    QMainWindow* Host() const { return qobject_cast<QMainWindow*>(Bar()->parentWidget()); }
    // The floating window's buttons in the bar's order, by their place in it.
    std::vector<QRect> ButtonPlaces(const CFloatingToolBar& window) const {
        std::vector<QRect> places;
        for (int id : Bar()->Arrangement())
            if (id) places.push_back(QRect(window.Button(id)->mapTo(&window, QPoint(0, 0)), window.Button(id)->size()));
        return places;
    }
    // What a person sees: every button inside the window, none over another,
    // read row by row in the bar's order; the window no taller than its rows.
    void ExpectButtonsInRows(const CFloatingToolBar& window, int rows) {
        const std::vector<QRect> places = ButtonPlaces(window);
        ASSERT_EQ(places.size(), 11u);
        std::vector<int> rowTops;
        for (std::size_t i = 0; i < places.size(); ++i) {
            EXPECT_TRUE(window.rect().contains(places[i])) << i;
            if (i > 0) {
                const QRect& before = places[i - 1];
                const bool sameRow = places[i].top() == before.top();
                EXPECT_TRUE(sameRow ? places[i].left() > before.right() : places[i].top() > before.bottom()) << i;
            }
            if (rowTops.empty() || rowTops.back() != places[i].top()) rowTops.push_back(places[i].top());
        }
        EXPECT_EQ(static_cast<int>(rowTops.size()), rows);
        EXPECT_EQ(window.Rows(), rows);
        const int bottom = std::max_element(places.begin(), places.end(), [](const QRect& a, const QRect& b) {
                               return a.bottom() < b.bottom();
                           })->bottom();
        EXPECT_LT(window.height() - bottom, Bar()->ButtonSize().height()) << "no empty row below";
    }
};

TEST_F(FloatingBar, FloatsInACaptionedWindowThatWrapsItsButtonsWhenMadeNarrower) {
    Bar()->Float(frame->mapToGlobal(QPoint(40, 60)));
    CFloatingToolBar* window = Bar()->FloatingWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Панель инструментов"));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowTitleHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window->windowType(), Qt::Tool);
    EXPECT_EQ(window->parentWidget(), frame) << "it stays with the main window";
    EXPECT_FALSE(Bar()->isVisible()) << "the buttons are in the floating window only";
    EXPECT_TRUE(Bar()->IsBarShown());
    EXPECT_TRUE(frame->CommandAction(ID_VIEW_TOOLBAR)->isChecked());
    ExpectButtonsInRows(*window, 1);

    // Narrower and narrower: more rows, the window taller each time.
    int height = window->height();
    int rows = 1;
    for (int width : {window->width() * 2 / 3, window->width() / 3, window->minimumWidth()}) {
        SCOPED_TRACE(width);
        window->resize(width, window->height());
        QApplication::processEvents();
        EXPECT_GT(window->Rows(), rows);
        EXPECT_GT(window->height(), height);
        rows = window->Rows();
        height = window->height();
        ExpectButtonsInRows(*window, rows);
    }
    EXPECT_EQ(rows, 11) << "at its narrowest one button a row";
    // Wide again: one row.
    window->resize(window->maximumWidth(), window->height());
    QApplication::processEvents();
    ExpectButtonsInRows(*window, 1);
}

TEST_F(FloatingBar, FloatingButtonsRunTheirCommandsAndShowTheirPrompts) {
    // Beside the main window: the offscreen platform points at the topmost
    // window it finds, whatever the stacking order.
    Bar()->Float(QPoint(frame->frameGeometry().right() + 20, frame->y()));
    CFloatingToolBar* window = Bar()->FloatingWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(Bar()->Button(ID_FILE_SAVE), window->Button(ID_FILE_SAVE));
    QToolButton* save = window->Button(ID_FILE_SAVE);
    QTest::mouseMove(save, save->rect().center());
    EXPECT_EQ(StatusText(*frame), QStringLiteral("Сохранить новый шаблон"));
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(services.proposedSaveNames, QStringList{QStringLiteral("Talver1.tlv")});
    EXPECT_EQ(window->Button(ID_FILE_OPEN)->popupMode(), QToolButton::MenuButtonPopup);

    // A new arrangement shows at once.
    Bar()->SetArrangement({ID_APP_ABOUT, 0, ID_FILE_NEW});
    EXPECT_EQ(window->Button(ID_FILE_SAVE), nullptr);
    ASSERT_NE(window->Button(ID_APP_ABOUT), nullptr);
    EXPECT_LT(window->Button(ID_APP_ABOUT)->x(), window->Button(ID_FILE_NEW)->x());
}

TEST_F(FloatingBar, ClosingItHidesTheBarAndTheViewEntryBringsItBackWhereItWas) {
    Bar()->Float(frame->mapToGlobal(QPoint(40, 60)));
    CFloatingToolBar* window = Bar()->FloatingWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QPoint place = window->pos();
    QAction* entry = frame->CommandAction(ID_VIEW_TOOLBAR);
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(Bar()->isVisible());
    EXPECT_FALSE(entry->isChecked());
    entry->trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->pos(), place);
    EXPECT_FALSE(Bar()->isVisible());
    EXPECT_TRUE(entry->isChecked());
    frame->OnCommand(ID_VIEW_TOOLBAR);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(entry->isChecked());
}

TEST_F(FloatingBar, ItsGripDocksItAtTheEdgeItIsLetGoAtOrWhereItWas) {
    Bar()->Float(frame->mapToGlobal(QPoint(200, 200)));
    CFloatingToolBar* window = Bar()->FloatingWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QWidget* grip = window->Grip();

    // Let go in the middle of the window: it stays floating, moved.
    const QPoint start = grip->rect().center();
    const QPoint middle = Host()->mapToGlobal(Host()->rect().center());
    QTest::mousePress(grip, Qt::LeftButton, {}, start);
    QTest::mouseMove(grip, grip->mapFromGlobal(middle));
    QTest::mouseRelease(grip, Qt::LeftButton, {}, grip->mapFromGlobal(middle));
    EXPECT_TRUE(Bar()->IsFloatingWindow());
    EXPECT_TRUE(window->isVisible());

    // Let go at the left edge of the client area: docked there.
    const QPoint leftEdge = Host()->mapToGlobal(QPoint(2, Host()->height() / 2));
    QTest::mousePress(grip, Qt::LeftButton, {}, grip->rect().center());
    QTest::mouseMove(grip, grip->mapFromGlobal(leftEdge));
    QTest::mouseRelease(grip, Qt::LeftButton, {}, grip->mapFromGlobal(leftEdge));
    EXPECT_FALSE(Bar()->IsFloatingWindow());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(Bar()->isVisible());
    EXPECT_EQ(Host()->toolBarArea(Bar()), Qt::LeftToolBarArea);
    EXPECT_EQ(Bar()->Button(ID_FILE_SAVE)->parentWidget(), Bar());

    // Floated again, a double-click on the grip docks it where it was.
    Bar()->Float(frame->mapToGlobal(QPoint(200, 200)));
    ASSERT_TRUE(window->isVisible());
    // As the window system delivers a double-click: press, release, the second press, release.
    QTest::mouseClick(window->Grip(), Qt::LeftButton);
    QTest::mouseDClick(window->Grip(), Qt::LeftButton);
    EXPECT_TRUE(window->isVisible()) << "not while the button is down";
    QTest::mouseRelease(window->Grip(), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(Host()->toolBarArea(Bar()), Qt::LeftToolBarArea);
}

}  // namespace
