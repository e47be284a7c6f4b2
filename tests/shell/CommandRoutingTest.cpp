// One command table for every way of giving a command: each command has one
// route, and the menu entry, the accelerator, the toolbar button and
// OnCommand all lead to it.
#include "tests/support/FrameView.h"
#include "tests/support/ShellFixture.h"

#include "frame/CoolToolBar.h"
#include "res/Commands.h"
#include "res/resource.h"

#include <QClipboard>
#include <QMenuBar>
#include <QMimeData>
#include <QSignalSpy>
#include <QToolButton>

#include <set>

namespace {

// The routes that hold `id`.
int RoutesOf(int id) {
    // Counting, rather than stopping at the first match, tells a command without a route (0) from
    // one that two routes claim (2). Both ends of a route belong to it, so a route for a single
    // command has equal ends.
    int routes = 0;
    for (const CMainFrame::CommandRoute& route : CMainFrame::CommandTable())
        if (route.first <= id && id <= route.last) ++routes;
    return routes;
}

TEST(CommandTable, RoutesEveryCommandExactlyOnce) {
    // Written out here rather than read from the resources: the File, Create,
    // View and Help commands and the sixteen recent-file entries.
    std::set<int> expected = {57600, 57601, 57603, 57665, 32773, 32774, 32779,
                              32780, 32781, 32782, 32775, 59392, 59393, 57664};
    // The added commands: Edit, Expand all, Collapse all.
    for (int id = 32800; id <= 32807; ++id) expected.insert(id);
    // Export, print and the print preview.
    expected.insert({32808, 57607, 57609});
    expected.insert(32820);  // View > Spell check
    // The large editor for the selected item, find and replace.
    expected.insert({32809, 32810});
    // Paste as child, duplicate, indent, outdent.
    for (int id = 32840; id <= 32843; ++id) expected.insert(id);
    for (int id = 57616; id <= 57631; ++id) expected.insert(id);

    std::multiset<int> routed;
    for (const CMainFrame::CommandRoute& route : CMainFrame::CommandTable()) {
        EXPECT_LE(route.first, route.last);
        EXPECT_NE(route.run, nullptr) << route.first;
        for (int id = route.first; id <= route.last; ++id) routed.insert(id);
    }
    EXPECT_EQ(std::set<int>(routed.begin(), routed.end()), expected);
    for (int id : expected) EXPECT_EQ(routed.count(id), 1u) << id;
    // Every command of the resources has its route: a new menu entry cannot be forgotten.
    for (const res::Command& command : res::Commands()) EXPECT_EQ(RoutesOf(command.id), 1) << command.id;
    EXPECT_EQ(RoutesOf(ID_SEPARATOR), 0);
}

// The ways a person gives a command.
enum class Way { Menu, Accelerator, Button, OnCommand };

const char* Name(Way way) {
    switch (way) {
    case Way::Menu: return "menu";
    case Way::Accelerator: return "accelerator";
    case Way::Button: return "button";
    case Way::OnCommand: return "OnCommand";
    }
    return "";
}

class CommandRouting : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        Fresh();
    }
    // A new start, with nothing on the clipboard and nothing asked yet.
    void Fresh() {
        // Stopping first lets this serve both for the first start and for a restart in the middle
        // of a test. The clipboard belongs to the application and outlives the frame, so it is
        // cleared separately, and the spy comes last because it has to watch the frame that Start
        // leaves in place.
        Stop();
        services = FakeServices{};
        QGuiApplication::clipboard()->clear();
        Start({});
        appCommands = std::make_unique<QSignalSpy>(frame, &CMainFrame::AppCommand);
    }

    // Everything a command could change that a person or the application object sees.
    QStringList Effect() const {
        // Each string carries its own label, so a failed comparison shows which part differs. The
        // bars are asked isHidden, not isVisible, because a bar inside a hidden window is not
        // visible even when nobody turned it off. The clipboard block counts by its size, with 0
        // for none.
        const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
        QStringList ids;
        // The ids stay in the order sent and keep repeats, so a command that reaches the
        // application twice differs from one that reaches it once.
        for (const QList<QVariant>& signal : *appCommands) ids << signal.at(0).toString();
        return {QStringLiteral("rows: ") + TreeRows(*frame->m_pTree).join(QLatin1Char('|')),
                QStringLiteral("selected: ") + SelectedLabel(*frame),
                QStringLiteral("modified: %1").arg(frame->m_bModified),
                QStringLiteral("open dialogs: ") + services.proposedOpenNames.join(QLatin1Char('|')),
                QStringLiteral("save dialogs: ") + services.proposedSaveNames.join(QLatin1Char('|')),
                QStringLiteral("toolbar: %1 %2")
                    .arg(!frame->m_wndToolBar->isHidden())
                    .arg(frame->CommandAction(ID_VIEW_TOOLBAR)->isChecked()),
                QStringLiteral("status bar: %1 %2")
                    .arg(!frame->m_wndStatusBar->isHidden())
                    .arg(frame->CommandAction(ID_VIEW_STATUS_BAR)->isChecked()),
                QStringLiteral("clipboard block: %1")
                    .arg(clip && clip->hasFormat(frame->m_clipFormat) ? clip->data(frame->m_clipFormat).size() : 0),
                QStringLiteral("application: ") + ids.join(QLatin1Char('|')),
                QStringLiteral("window: %1").arg(frame->isVisible())};
    }

    void Give(Way way, int id, QKeyCombination key) {
        switch (way) {
        case Way::Menu: return ChooseInMenu(id);
        case Way::Accelerator: return QTest::keyClick(frame, key.key(), key.keyboardModifiers());
        case Way::Button: return QTest::mouseClick(frame->m_wndToolBar->Button(id), Qt::LeftButton);
        case Way::OnCommand: return frame->OnCommand(id);
        }
    }
    // Opens the menu bar's popup that holds the entry and clicks the entry.
    void ChooseInMenu(int id) {
        QAction* entry = frame->CommandAction(id);
        for (QAction* title : frame->menuBar()->actions()) {
            QMenu* menu = title->menu();
            if (!menu->actions().contains(entry)) continue;
            frame->menuBar()->setActiveAction(title);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
            return;
        }
        ADD_FAILURE() << "no menu entry for " << id;
    }

    std::unique_ptr<QSignalSpy> appCommands;
};

// OnCommand sets the expected effect, and every other way listed for the command must reproduce it
// from its own fresh start.
TEST_F(CommandRouting, MenuAcceleratorButtonAndOnCommandHaveTheSameEffect) {
    struct Case {
        int id;
        std::vector<Way> ways;
        QKeyCombination key;  // for Way::Accelerator
    };
    const Case cases[] = {
        {ID_FILE_OPEN, {Way::Menu, Way::Accelerator, Way::Button}, Qt::CTRL | Qt::Key_O},
        {ID_FILE_SAVE, {Way::Menu, Way::Accelerator, Way::Button}, Qt::CTRL | Qt::Key_S},
        {ID_NEW_SECTION, {Way::Menu, Way::Accelerator, Way::Button}, QKeyCombination(Qt::Key_F2)},
        {ID_NEW_CHILD_PARAMETER, {Way::Menu, Way::Accelerator, Way::Button}, QKeyCombination(Qt::Key_F4)},
        {ID_NEW_PARAMETER, {Way::Menu, Way::Button}, {}},
        {ID_COPY_SECTION, {Way::Menu, Way::Button}, {}},
        {ID_VIEW_STATUS_BAR, {Way::Menu}, {}},
        {ID_VIEW_TOOLBAR, {Way::Menu}, {}},
        {ID_APP_ABOUT, {Way::Menu, Way::Button}, {}},
        {ID_APP_EXIT, {Way::Menu}, {}},
    };
    // Without this snapshot a command that did nothing in any way would pass, since all its
    // effects would be equal.
    const QStringList untouched = Effect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Fresh();
        {
            // The about box is modal; it is closed as soon as it shows.
            WhenShown dialog(WhenShown::Kind::Modal, [](QWidget*) {});
            Give(Way::OnCommand, c.id, c.key);
        }
        const QStringList expected = Effect();
        EXPECT_NE(expected, untouched) << "the command did something";
        for (Way way : c.ways) {
            SCOPED_TRACE(Name(way));
            // The toggles need the restart: a second toolbar command in the same frame would bring
            // the bar back and seem to have had no effect.
            Fresh();
            WhenShown dialog(WhenShown::Kind::Modal, [](QWidget*) {});
            Give(way, c.id, c.key);
            EXPECT_EQ(Effect(), expected);
        }
    }
}

// The list runs from newest to oldest, so after adding one.tlv and then two.tlv the second entry
// stands for one.tlv.
TEST_F(CommandRouting, ARecentFileEntryGoesToTheApplicationWithItsNumber) {
    ASSERT_TRUE(WriteTemplateFile(Path("one.tlv"), "One"));
    ASSERT_TRUE(WriteTemplateFile(Path("two.tlv"), "Two"));
    frame->AddToRecentFileList(Path("one.tlv"));
    frame->AddToRecentFileList(Path("two.tlv"));
    QMenu* file = frame->menuBar()->actions().at(0)->menu();
    frame->menuBar()->setActiveAction(file->menuAction());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
    // The entry is found by the id kept in its data. The action that CommandAction gives for the
    // first recent file is left out of the search.
    QAction* second = nullptr;
    for (QAction* entry : file->actions())
        if (entry->data().toInt() == ID_FILE_MRU_FILE1 + 1 && entry != frame->CommandAction(ID_FILE_MRU_FILE1))
            second = entry;
    ASSERT_NE(second, nullptr);
    QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(second).center());
    ASSERT_EQ(appCommands->count(), 1);
    EXPECT_EQ(appCommands->at(0).at(0).toInt(), ID_FILE_MRU_FILE1 + 1);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Тальвер - создать one.tlv"));

    // Opening one.tlv moved it to the front and pushed two.tlv to second place, so the same id now
    // opens the other file.
    frame->OnCommand(ID_FILE_MRU_FILE1 + 1);
    ASSERT_EQ(appCommands->count(), 2);
    EXPECT_EQ(appCommands->at(1).at(0).toInt(), ID_FILE_MRU_FILE1 + 1);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Тальвер - создать two.tlv"));
}

// Several of these ids lie right beside routed ones, such as 57615 and 57632 around the recent
// files 57616 to 57631, so a range that is one too wide shows here.
TEST_F(CommandRouting, IdsOutsideTheTableDoNothing) {
    const QStringList untouched = Effect();
    for (int id : {ID_SEPARATOR, 1, 32776, 57602, 57615, 57632, 59394, IDR_MAINFRAME}) {
        frame->OnCommand(id);
        EXPECT_EQ(Effect(), untouched) << id;
    }
}

}  // namespace
