// The tree's context menu through the real window: a right click on an item
// selects it and opens the menu there, the menu key and Shift+F10 open it at the
// selection, and its entries are the window's commands with their keys.
#include "tests/support/FrameView.h"
#include "tests/support/ShellFixture.h"

#include "frame/TreeContextMenu.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>

namespace {

class ContextMenu : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Three top-level sections "A", "B", "C".
        Template t;
        t.AddInitialSection();
        ItemAddress added = 0;
        bool shifted = false;
        ASSERT_TRUE(t.InsertItem(0, false, ItemKind::Section, added, shifted));
        ASSERT_TRUE(t.InsertItem(added, false, ItemKind::Section, added, shifted));
        for (std::uint32_t i = 0; i < 3; ++i)
            ASSERT_TRUE(t.SetItemProperties(i, ByteString(1, static_cast<char>('A' + i)), "t", 1, 0, 0));
        const QString path = Path(QStringLiteral("abc.tlv"));
        ASSERT_TRUE(t.Save(ModelPath(path)));
        ASSERT_TRUE(frame->LoadTemplateFile(path));
        frame->m_pTree->setFocus();
    }
    QMenu& Menu() { return frame->TreeMenu()->Menu(); }
    CTemplateTree& Tree() { return *frame->m_pTree; }
    QPoint CentreOfRow(int row) {
        return Tree().visualRect(Tree().IndexOf(Tree().FindItemByAddress(MakeAddress(0, row)))).center();
    }
    void RightClick(const QPoint& at) {
        QWidget* viewport = Tree().viewport();
        QTest::mouseClick(viewport, Qt::RightButton, {}, at);
        // Qt sends the context menu event after the press and release, as the platform does.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &event);
    }
    void Choose(const QString& entry) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Menu()));
        for (QAction* action : Menu().actions())
            if (action->text() == entry) {
                QTest::mouseClick(&Menu(), Qt::LeftButton, {}, Menu().actionGeometry(action).center());
                ASSERT_FALSE(Menu().isVisible());
                return;
            }
        FAIL() << "no entry " << entry.toStdString();
    }
};

TEST_F(ContextMenu, ARightClickSelectsTheItemAndOffersTheTreeCommandsWithTheirKeys) {
    RightClick(CentreOfRow(1));
    EXPECT_EQ(SelectedLabel(*frame), QStringLiteral("B"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Menu()));
    EXPECT_EQ(MenuEntries(Menu()),
              (QStringList{"&Раздел\tF2", "&Параметр", "Ра&здел-потомок\tF3", "Пара&метр-потомок\tF4", "-",
                           "Вырезать\tCtrl+X", "&Копировать\tCtrl+C", "&Вставить\tCtrl+V",
                           "Вставить как потомок\tCtrl+Shift+V", "Дублировать\tCtrl+D", "&Удалить\tDelete", "-",
                           "Переместить вверх\tCtrl+Up", "Переместить вниз\tCtrl+Down", "Сдвинуть вправо\tCtrl+Right",
                           "Сдвинуть влево\tCtrl+Left", "-", "Найти...\tCtrl+F"}));
    // An entry's prompt shows in the status bar while it is highlighted.
    for (QAction* action : Menu().actions())
        if (action->text().startsWith(QStringLiteral("Дублировать"))) Menu().setActiveAction(action);
    EXPECT_EQ(frame->m_wndStatusBar->MessageText(),
              QStringLiteral("Вставить копию элемента с его потомками следом за ним"));
    Choose(QStringLiteral("Дублировать\tCtrl+D"));
    EXPECT_EQ(TreeRows(Tree()), (QStringList{"A", "B", "B", "C"}));
    EXPECT_EQ(frame->History().UndoCount(), 1u);
    EXPECT_EQ(frame->m_bModified, 1);
}

TEST_F(ContextMenu, ItsEntriesAreTheWindowsCommands) {
    const struct {
        int row;
        const char* entry;
        QStringList rows;
        const char* selected;
    } cases[] = {
        {0, "&Раздел\tF2", {"A", "Новый раздел", "B", "C"}, "Новый раздел"},
        {2, "Сдвинуть вправо\tCtrl+Right", {"A", "B", "  C"}, "C"},
        {1, "Переместить вверх\tCtrl+Up", {"B", "A", "C"}, "B"},
        {1, "&Удалить\tDelete", {"A", "C"}, "C"},
        {0, "Вырезать\tCtrl+X", {"B", "C"}, "B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        ASSERT_TRUE(frame->LoadTemplateFile(Path(QStringLiteral("abc.tlv"))));
        RightClick(CentreOfRow(c.row));
        Choose(QString::fromUtf8(c.entry));
        EXPECT_EQ(TreeRows(Tree()), c.rows);
        EXPECT_EQ(SelectedLabel(*frame), QString::fromUtf8(c.selected));
    }
    // Copy, then paste as a child of another item, both from the menu.
    RightClick(CentreOfRow(1));
    Choose(QStringLiteral("&Копировать\tCtrl+C"));
    RightClick(CentreOfRow(0));
    Choose(QStringLiteral("Вставить как потомок\tCtrl+Shift+V"));
    EXPECT_EQ(TreeRows(Tree()), (QStringList{"B", "  C", "C"}));
}

TEST_F(ContextMenu, TheMenuKeyAndShiftF10OpenItAtTheSelectionAndAClickBesideTheItemsDoesNot) {
    Tree().SelectItem(Tree().FindItemByAddress(MakeAddress(0, 2)));
    const QRect selected = Tree().visualRect(Tree().currentIndex());
    // The menu key, as the platform reports it: a context menu event from the keyboard.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(1, 1), Tree().mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(&Tree(), &key);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Menu()));
    EXPECT_EQ(Menu().pos(), Tree().viewport()->mapToGlobal(selected.bottomLeft()));
    EXPECT_EQ(SelectedLabel(*frame), QStringLiteral("C"));
    Menu().close();

#ifdef _WIN32
    // Windows itself turns Shift+F10 into the keyboard's context menu event.
    QContextMenuEvent shiftF10(QContextMenuEvent::Keyboard, QPoint(1, 1), Tree().mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(&Tree(), &shiftF10);
#else
    QTest::keyClick(&Tree(), Qt::Key_F10, Qt::ShiftModifier);
#endif
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Menu()));
    // Down to the first entry, Enter runs it.
    QTest::keyClick(&Menu(), Qt::Key_Down);
    QTest::keyClick(&Menu(), Qt::Key_Return);
    EXPECT_EQ(TreeRows(Tree()), (QStringList{"A", "B", "C", "Новый раздел"}));

    // Below the last row there is no item: no menu, nothing selected anew.
    const QPoint below(5, Tree().viewport()->height() - 2);
    ASSERT_FALSE(Tree().indexAt(below).isValid());
    const QString before = SelectedLabel(*frame);
    RightClick(below);
    EXPECT_FALSE(Menu().isVisible());
    EXPECT_EQ(SelectedLabel(*frame), before);
}

}  // namespace
