// The main window as a person sees and drives it: title, menus, accelerators,
// toolbar, status bar, bars' toggles and layout.
#include "tests/support/FrameView.h"
#include "tests/support/ShellFixture.h"

#include "frame/CoolToolBar.h"
#include "frame/LockKeys.h"
#include "frame/StatusBar.h"
#include "frame/ToolbarCustomizeDialog.h"
#include "props/FormWindow.h"
#include "res/Commands.h"
#include "res/Images.h"
#include "res/resource.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionToolButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// The strings come back in the form the expected lists below use: "-" for a separator, a tab
// before the shortcut, "(greyed)" after a disabled entry. The menu is dereferenced without a
// check, so callers must pass a live one.
QStringList Entries(const QMenu* menu) {
    return MenuEntries(*menu);
}

// The index is the title's place from the left: 0 File, 1 Edit, 2 Create, 3 View, 4 Help. An entry
// inserted into the menu bar shifts these numbers for the tests that open a menu by index.
QMenu* Popup(CMainFrame* frame, int index) {
    return frame->menuBar()->actions().at(index)->menu();
}

// Shows a menu bar popup the way a click on its title does, without a modal loop.
void Open(CMainFrame* frame, QMenu* menu) {
    // A popup is represented in the menu bar by its own menu action; making that action the active
    // one drops the popup down and returns at once, so the test can go on sending events to it.
    QAction* title = menu->menuAction();
    frame->menuBar()->setActiveAction(title);
    // A fatal assertion in a helper leaves just the helper. The test is marked as failed, but its
    // next statements still run. The wait matters because entry positions are taken from the menu
    // as it is laid out on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
}

// The arrow's place depends on the style, so the style is asked for it. The option has to announce
// both the menu feature and the two subcontrols, otherwise the style need not set aside a
// rectangle for the arrow. The result is in the button's own coordinates, as the mouse functions
// expect.
QPoint ArrowPoint(QToolButton* button) {
    QStyleOptionToolButton option;
    option.initFrom(button);
    option.features = QStyleOptionToolButton::MenuButtonPopup;
    option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
    return button->style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, button).center();
}

TEST_F(ShellTest, TitleAndIdleTextAfterStartUp) {
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Тальвер - создать"));
    EXPECT_EQ(frame->m_wndStatusBar->MessageText(), QStringLiteral("Готово"));
    EXPECT_EQ(frame->m_strFileName, QStringLiteral("Talver1.tlv"));
    EXPECT_EQ(frame->m_formKind, ItemKind::Section);
    EXPECT_EQ(frame->m_clipFormat, QStringLiteral("VelmoraTree"));
    // Later tests build on this zero: they compare the flag with 0 and 1 to tell whether a command
    // counted as an edit.
    EXPECT_EQ(frame->m_bModified, 0);
    EXPECT_FALSE(frame->windowIcon().isNull());
}

TEST_F(ShellTest, MenuBarHoldsTheFourPopupsWithTheirEntries) {
    // File, Create, View and Help, with the Edit menu added after File, export,
    // print and preview in a group after Save, and the tree's expand and
    // collapse entries and the spell check switch after the View menu's own two.
    const QList<QAction*> titles = frame->menuBar()->actions();
    ASSERT_EQ(titles.size(), 5);
    // One row for each popup, in menu bar order. Ampersands stay in the text, so a changed
    // mnemonic fails as surely as a changed word, and so does a changed shortcut after the tab.
    const QStringList expected[] = {
        {"&Новый\tCtrl+N", "&Открыть\tCtrl+O", "&Сохранить\tCtrl+S", "-", "&Экспорт...", "&Печать...\tCtrl+P",
         "Пр&едварительный просмотр", "-", "Недавние файлы (greyed)", "-", "&Выход"},
        {"&Отменить\tCtrl+Z", "&Повторить\tCtrl+Y", "-", "Вырезать\tCtrl+X", "Вставить как потомок\tCtrl+Shift+V",
         "Дублировать\tCtrl+D", "-", "Переместить вверх\tCtrl+Up", "Переместить вниз\tCtrl+Down",
         "Сдвинуть вправо\tCtrl+Right", "Сдвинуть влево\tCtrl+Left", "-", "Редактировать текст...\tCtrl+Enter",
         "Найти...\tCtrl+F", "Заменить...\tCtrl+H"},
        {"&Раздел\tF2", "&Параметр", "-", "Ра&здел-потомок\tF3", "Пара&метр-потомок\tF4", "-", "&Копировать",
         "&Вставить", "-", "&Удалить"},
        {"Панель &инструментов", "Панель &состояния", "-", "Развернуть всё", "Свернуть всё", "-",
         "Проверка &орфографии"},
        {"&О программе"},
    };
    const QString names[] = {"&Файл", "П&равка", "&Создать", "&Вид", "&Помощь"};
    // One index runs through titles, names and expected, so the three must keep the same order.
    // Each menu is closed before the next is opened, which leaves one popup at a time on the
    // screen.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(titles[i]->text(), names[i]);
        QMenu* menu = Popup(frame, i);
        Open(frame, menu);
        EXPECT_EQ(Entries(menu), expected[i]) << i;
        menu->close();
    }
}

TEST_F(ShellTest, MenuEntriesShowTheirImages) {
    // Pairs of a command's id and the id of the bitmap its entry should show. The order of the
    // pairs has no effect on the test.
    const std::pair<int, int> images[] = {{57600, 149}, {57601, 147}, {57603, 150}, {32773, 151},
                                          {32774, 152}, {32779, 153}, {32780, 154}, {32781, 155},
                                          {32782, 156}, {32775, 157}, {57664, 148}};
    for (auto [command, bitmap] : images) {
        const QAction* action = frame->CommandAction(command);
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->isIconVisibleInMenu());
        // Icons have no equality operator, so both sides are rendered to images and compared pixel
        // by pixel at the 16 by 16 size of the menu.
        EXPECT_EQ(action->icon().pixmap(QSize(16, 16)).toImage(), res::MenuImage(bitmap).toImage()) << command;
    }
    for (int command : {ID_APP_EXIT, ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, ID_FILE_MRU_FILE1})
        EXPECT_TRUE(frame->CommandAction(command)->icon().isNull()) << command;
}

TEST_F(ShellTest, HighlightedMenuEntryShowsItsPromptThenIdleText) {
    // The file has to be in the list before the menu opens, so that the loop further down finds a
    // recent-file entry to point at.
    frame->AddToRecentFileList(Path("recent.tlv"));
    QMenu* file = Popup(frame, 0);
    Open(frame, file);
    const struct {
        int id;
        const char* prompt;
    } cases[] = {{ID_FILE_NEW, "Создать новый шаблон"}, {ID_FILE_SAVE, "Сохранить новый шаблон"}};
    for (const auto& c : cases) {
        // The entry's rectangle is in the menu's coordinates, so its centre can be passed on
        // directly. Moving the mouse there highlights the entry, and the highlight is what brings
        // up the prompt.
        QTest::mouseMove(file, file->actionGeometry(frame->CommandAction(c.id)).center());
        EXPECT_EQ(frame->m_wndStatusBar->MessageText(), QString::fromUtf8(c.prompt));
    }
    // The greyed placeholder and the entry of the first recent file carry the same command id.
    // They are told apart by pointer: the entry wanted has the id but is not the placeholder's
    // action.
    for (QAction* entry : file->actions())
        if (entry->data().toInt() == ID_FILE_MRU_FILE1 && entry != frame->CommandAction(ID_FILE_MRU_FILE1)) {
            QTest::mouseMove(file, file->actionGeometry(entry).center());
            EXPECT_EQ(frame->m_wndStatusBar->MessageText(), QStringLiteral("Открыть файл"));
        }
    // Exit has no string: no prompt.
    QTest::mouseMove(file, file->actionGeometry(frame->CommandAction(ID_APP_EXIT)).center());
    EXPECT_EQ(frame->m_wndStatusBar->MessageText(), QStringLiteral("Готово"));
    file->close();
    frame->menuBar()->setActiveAction(nullptr);
    EXPECT_EQ(frame->m_wndStatusBar->MessageText(), QStringLiteral("Готово"));
}

TEST_F(ShellTest, AcceleratorsRunTheirCommands) {
    struct Case {
        QKeyCombination key;
        int command;
    };
    const Case cases[] = {{Qt::CTRL | Qt::Key_N, ID_FILE_NEW},
                          {Qt::CTRL | Qt::Key_O, ID_FILE_OPEN},
                          {Qt::CTRL | Qt::Key_S, ID_FILE_SAVE},
                          {QKeyCombination(Qt::Key_F2), ID_NEW_SECTION},
                          {QKeyCombination(Qt::Key_F3), ID_NEW_CHILD_SECTION},
                          {QKeyCombination(Qt::Key_F4), ID_NEW_CHILD_PARAMETER}};
    // The accelerators work wherever the focus is: the tree, or an edit of the property pane.
    for (int focusId : {0, IDC_ITEM_NAME, IDC_ITEM_TEXT, IDC_AUTHOR}) {
        // F4 makes a parameter and so switches to the parameter form, which has no name.
        frame->m_pTree->SelectItem(frame->m_pTree->GetRootItem());
        // Zero in the list stands for the tree; the other values are control ids looked up in the
        // property pane. The root is selected first on each round because F4 at the end of the
        // previous round left a form without the name field.
        QWidget* focus = focusId ? frame->m_wndPropertyBar->Control(focusId) : frame->m_pTree;
        ASSERT_NE(focus, nullptr) << focusId;
        focus->setFocus();
        for (const Case& c : cases) {
            // A fresh spy for each key makes the expected count 1 every time. A spy shared by the
            // rounds would add up, and a key that ran its command twice could hide one that did
            // not run it.
            QSignalSpy triggered(frame->CommandAction(c.command), &QAction::triggered);
            // Sent to the window, which hands the key to its focus widget: the
            // command may replace that widget before the key is released.
            QTest::keyClick(frame, c.key.key(), c.key.keyboardModifiers());
            EXPECT_EQ(triggered.count(), 1) << c.command << " focus " << focusId;
        }
    }
    // The editing keys changed the template's state; the file keys asked their dialogs.
    EXPECT_EQ(frame->m_bModified, 1);
    // Ctrl+S is pressed once for each of the four focus places, and each press proposes one file
    // name, hence 4. Adding a focus place to the list raises this number by one.
    EXPECT_EQ(services.proposedSaveNames.size(), 4);
}

TEST_F(ShellTest, KeysWithoutAcceleratorRunNothing) {
    // Keys a user may expect for Copy, Paste, Delete, New Parameter or Exit, and
    // the F-keys of the table with a modifier: none of them is an accelerator.
    const QKeyCombination keys[] = {
        // Ctrl+X and Ctrl+Z are the added edit commands' keys now, and Ctrl+C,
        // Ctrl+V and Delete while the tree has the keyboard (EditCommandsTest);
        // Ctrl+P prints (ExportCommandsTest).
        Qt::CTRL | Qt::Key_C,
        Qt::CTRL | Qt::Key_V,
        Qt::SHIFT | Qt::Key_Insert,
        Qt::CTRL | Qt::Key_Insert,
        QKeyCombination(Qt::Key_Delete),
        QKeyCombination(Qt::Key_Insert),
        Qt::CTRL | Qt::Key_A,
        Qt::CTRL | Qt::Key_Q,
        Qt::CTRL | Qt::Key_W,
        QKeyCombination(Qt::Key_F1),
        QKeyCombination(Qt::Key_F5),
        QKeyCombination(Qt::Key_F6),
        Qt::SHIFT | Qt::Key_F2,
        Qt::CTRL | Qt::Key_F3,
        Qt::SHIFT | Qt::Key_F4,
        Qt::CTRL | Qt::SHIFT | Qt::Key_N,
        Qt::CTRL | Qt::SHIFT | Qt::Key_S,
        Qt::ALT | Qt::Key_X,
    };
    // Two sections, the second selected, and a subtree on the clipboard: a
    // paste, a copy, a deletion or a new item would all show.
    QTest::keyClick(frame, Qt::Key_F2);
    frame->CommandAction(ID_COPY_SECTION)->trigger();
    // The F2 above has set the flag. It is cleared here so that any of the keys below that edits
    // the template shows as a change from 0 to 1.
    frame->m_bModified = 0;
    const QMimeData* before = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(before, nullptr);
    // The mime data belongs to the clipboard and may be replaced while events are handled, so its
    // formats and bytes are copied out now. The loop asks for the pointer again after each key
    // instead of keeping this one.
    const QStringList formats = before->formats();
    ASSERT_TRUE(before->hasFormat(frame->m_clipFormat));
    const QByteArray block = before->data(frame->m_clipFormat);
    const QStringList rows = TreeRows(*frame->m_pTree);
    const ItemAddress selected = frame->m_pTree->GetItemData(frame->m_pTree->GetSelectedItem());
    // This is a copy by value, so an edit made by a key changes the frame's template and not the
    // one it is compared with. The tree's rows and the selected address are kept as copies for the
    // same reason.
    const Template tmpl = frame->GetTemplate();
    // The spies stand in the order of the command table, so index i in the loop below names the
    // command that ran. They are held by pointer because a spy is a QObject and cannot be copied
    // into a vector.
    std::vector<std::unique_ptr<QSignalSpy>> triggered;
    for (const res::Command& command : res::Commands())
        triggered.push_back(std::make_unique<QSignalSpy>(frame->CommandAction(command.id), &QAction::triggered));
    // Some commands are handed on by this signal, as About is when its button is clicked, so it is
    // watched beside the actions themselves.
    QSignalSpy appCommands(frame, &CMainFrame::AppCommand);

    // The spies are not cleared between keys, so their counts add up over the loop. If one key
    // runs a command, the keys after it report failures as well; the first key named in the trace
    // is the one to look at.
    for (QKeyCombination key : keys) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        QTest::keyClick(frame, key.key(), key.keyboardModifiers());
        for (std::size_t i = 0; i < triggered.size(); ++i) EXPECT_EQ(triggered[i]->count(), 0) << res::Commands()[i].id;
        EXPECT_EQ(appCommands.count(), 0);
        EXPECT_EQ(TreeRows(*frame->m_pTree), rows);
        EXPECT_EQ(frame->m_pTree->GetItemData(frame->m_pTree->GetSelectedItem()), selected);
        EXPECT_TRUE(frame->GetTemplate() == tmpl);
        EXPECT_EQ(frame->m_bModified, 0);
        EXPECT_EQ(StatusText(*frame), QStringLiteral("Готово"));
        EXPECT_EQ(frame->windowTitle(), QStringLiteral("Тальвер - создать"));
        EXPECT_TRUE(frame->isVisible());
        const QMimeData* now = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->formats(), formats);
        EXPECT_EQ(now->data(frame->m_clipFormat), block);
    }
    // Checked once after all the keys: a question, an open dialog or a save dialog raised by any
    // one of them would have left an entry in these lists.
    EXPECT_TRUE(services.questions.empty());
    EXPECT_TRUE(services.proposedOpenNames.isEmpty());
    EXPECT_TRUE(services.proposedSaveNames.isEmpty());
}

TEST_F(ShellTest, ToolbarSlotsImagesTooltipsAndSizes) {
    CCoolToolBar* bar = frame->m_wndToolBar;
    // Zero marks a separator: five of them among the 16 slots leave 11 buttons, one for each
    // tooltip below. The trailing underscore is needed because Qt defines the plain word as a
    // macro.
    const int slots_[16] = {57600, 57601, 57603, 0, 32773, 32774, 0, 32779, 32780, 0, 32781, 32782, 0, 32775, 0, 57664};
    const QList<QAction*> actions = bar->actions();
    ASSERT_EQ(actions.size(), 16);
    const char* tooltips[] = {"Новый шаблон",
                              "Открыть шаблон",
                              "Сохранить шаблон",
                              "Создать раздел",
                              "Создать параметр",
                              "Создать раздел-потомок",
                              "Создать параметр-потомок",
                              "Копировать раздел в буфер",
                              "Вставить раздел из буфера",
                              "Удалить раздел",
                              "О программе"};
    // Counts buttons, not slots, and so picks both the tooltip and the toolbar image. A separator
    // leaves the loop early without raising it: slot index 3 is a separator, so the button at slot
    // index 4 uses image 3, "Создать раздел".
    int image = 0;
    EXPECT_EQ(bar->iconSize(), QSize(26, 22));
    for (int slot = 0; slot < 16; ++slot) {
        SCOPED_TRACE(slot + 1);
        if (slots_[slot] == 0) {
            EXPECT_TRUE(actions[slot]->isSeparator());
            continue;
        }
        EXPECT_EQ(actions[slot]->data().toInt(), slots_[slot]);
        QToolButton* button = bar->Button(slots_[slot]);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->autoRaise());
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(tooltips[image]));
        EXPECT_EQ(button->icon().pixmap(QSize(26, 22)).toImage(), res::ToolbarImage(image).toImage());
        // An icon of 26 by 22 makes a button of 34 by 28, that is 8 wider and 6 higher. The Open
        // button shares the height, but its arrow takes extra room, so its width is checked just
        // as a lower bound.
        EXPECT_EQ(button->height(), 28);
        if (slots_[slot] == ID_FILE_OPEN) {
            EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
            EXPECT_GT(button->width(), 34);
        } else {
            EXPECT_EQ(button->width(), 34);
        }
        ++image;
    }
}

TEST_F(ShellTest, ButtonUnderTheMouseShowsItsPromptInTheStatusBar) {
    const struct {
        int id;
        const char* prompt;
    } cases[] = {{ID_FILE_SAVE, "Сохранить новый шаблон"},
                 {ID_DELETE_ITEM, "Удалить раздел или параметр"},
                 {ID_APP_ABOUT, "О программе"}};
    for (const auto& c : cases) {
        QToolButton* button = frame->m_wndToolBar->Button(c.id);
        QTest::mouseMove(button, button->rect().center());
        EXPECT_EQ(frame->m_wndStatusBar->MessageText(), QString::fromUtf8(c.prompt));
    }
    // The tree offers no prompt of its own here, so moving the pointer onto it ends the button's
    // prompt and the idle text returns. Other tests use the same move to take the pointer off the
    // toolbar.
    QTest::mouseMove(frame->m_wndTree, frame->m_wndTree->rect().center());
    EXPECT_EQ(frame->m_wndStatusBar->MessageText(), QStringLiteral("Готово"));
}

TEST_F(ShellTest, AFailureNoteComesBackWhenAPromptEndsAndGoesWithTheNextCommand) {
    // This path is what the Open dialog will answer with. No file of that name is written in this
    // test, so Ctrl+O ends in the failure note the rest of the test follows.
    services.openPaths = {Path("missing.tlv")};
    QTest::keyClick(frame, Qt::Key_O, Qt::ControlModifier);
    const QString note = QStringLiteral("Не удалось открыть файл %1: файл не найден").arg(Path("missing.tlv"));
    ASSERT_EQ(StatusText(*frame), note);

    // A prompt covers the note only while the pointer is on its button or entry.
    QToolButton* save = frame->m_wndToolBar->Button(ID_FILE_SAVE);
    QTest::mouseMove(save, save->rect().center());
    EXPECT_EQ(StatusText(*frame), QStringLiteral("Сохранить новый шаблон"));
    QTest::mouseMove(frame->m_wndTree, frame->m_wndTree->rect().center());
    EXPECT_EQ(StatusText(*frame), note);
    QMenu* file = Popup(frame, 0);
    Open(frame, file);
    QTest::mouseMove(file, file->actionGeometry(frame->CommandAction(ID_FILE_NEW)).center());
    EXPECT_EQ(StatusText(*frame), QStringLiteral("Создать новый шаблон"));
    file->close();
    frame->menuBar()->setActiveAction(nullptr);
    EXPECT_EQ(StatusText(*frame), note);

    // The next command ends it, whether or not it succeeds.
    QTest::keyClick(frame, Qt::Key_F2);
    EXPECT_EQ(StatusText(*frame), QStringLiteral("Готово"));
    // A prompt is shown and ended once more, because the end of a prompt is the moment the earlier
    // note used to come back. The idle text afterwards shows that the note was dropped and not
    // just covered.
    QTest::mouseMove(save, save->rect().center());
    QTest::mouseMove(frame->m_wndTree, frame->m_wndTree->rect().center());
    EXPECT_EQ(StatusText(*frame), QStringLiteral("Готово"));
}

TEST_F(ShellTest, OneLabelDrawsPromptsNotesAndTheIdleText) {
    CStatusBar* bar = frame->m_wndStatusBar;
    // The label is found by its object name, so that name is part of what the test depends on:
    // renaming it in the status bar makes this lookup return null.
    auto* pane = bar->findChild<QLabel*>(QStringLiteral("messagePane"));
    ASSERT_NE(pane, nullptr);
    QStringList shown;
    // From one button straight to the next: the pane stays, only its text changes.
    for (int id : {ID_FILE_NEW, ID_FILE_SAVE, ID_NEW_SECTION, ID_APP_ABOUT}) {
        QToolButton* button = frame->m_wndToolBar->Button(id);
        QTest::mouseMove(button, button->rect().center());
        EXPECT_TRUE(pane->isVisible());
        // A temporary message of QStatusBar hides the ordinary widgets while it is up. Prompts
        // therefore have to be set as the pane's own text, or the pane would blink out between two
        // buttons.
        EXPECT_TRUE(bar->currentMessage().isEmpty()) << "no temporary message drawn over the pane";
        shown << pane->text();
    }
    EXPECT_EQ(shown, (QStringList{"Создать новый шаблон", "Сохранить новый шаблон", "Создать раздел", "О программе"}));
    // A note shows at once, also with the pointer still on the button that gave the command.
    frame->ShowStatusNote(QStringLiteral("Заметка"));
    // The pointer still rests on the About button from the loop, so here the note replaces a
    // prompt that is in force. The order then turns round: a prompt that starts later covers the
    // note, and the note returns when it ends.
    EXPECT_EQ(pane->text(), QStringLiteral("Заметка"));
    QTest::mouseMove(frame->m_wndTree, frame->m_wndTree->rect().center());
    EXPECT_EQ(pane->text(), QStringLiteral("Заметка"));
    QToolButton* save = frame->m_wndToolBar->Button(ID_FILE_SAVE);
    QTest::mouseMove(save, save->rect().center());
    EXPECT_EQ(pane->text(), QStringLiteral("Сохранить новый шаблон"));
    QTest::mouseMove(frame->m_wndTree, frame->m_wndTree->rect().center());
    EXPECT_EQ(pane->text(), QStringLiteral("Заметка"));
    // An empty note takes the current one away, which leaves the idle text as the last thing to
    // show.
    frame->ShowStatusNote(QString());
    EXPECT_EQ(pane->text(), QStringLiteral("Готово"));
}

TEST_F(ShellTest, TheGreyedRecentFilesPlaceholderShowsItsPromptUnderThePointer) {
    QMenu* file = Popup(frame, 0);
    Open(frame, file);
    QAction* placeholder = frame->CommandAction(ID_FILE_MRU_FILE1);
    ASSERT_FALSE(placeholder->isEnabled());
    QTest::mouseMove(file, file->actionGeometry(placeholder).center());
    EXPECT_EQ(StatusText(*frame), QStringLiteral("Открыть файл"));
    // Exit has no prompt, so passing over it returns the pane to the idle text. The next step back
    // to the placeholder then proves that a prompt is shown anew and is not a leftover.
    QTest::mouseMove(file, file->actionGeometry(frame->CommandAction(ID_APP_EXIT)).center());
    EXPECT_EQ(StatusText(*frame), QStringLiteral("Готово"));
    QTest::mouseMove(file, file->actionGeometry(placeholder).center());
    EXPECT_EQ(StatusText(*frame), QStringLiteral("Открыть файл"));
    QTest::mouseMove(file, file->actionGeometry(frame->CommandAction(ID_FILE_OPEN)).center());
    EXPECT_EQ(StatusText(*frame), QStringLiteral("Открыть шаблон"));
    QTest::mouseMove(file, file->actionGeometry(placeholder).center());
    file->close();
    frame->menuBar()->setActiveAction(nullptr);
    EXPECT_EQ(StatusText(*frame), QStringLiteral("Готово")) << "a closed menu leaves no prompt behind";

    // The same in the Open button's menu.
    QString underThePointer;
    // The watcher has to exist before the click: the button's menu runs its own event loop inside
    // the click, and the click returns once the menu is gone. The text is stored in the callback
    // because by then the pane is back to idle, as the last check shows.
    WhenShown menu(WhenShown::Kind::Popup, [&](QWidget* w) {
        auto* m = qobject_cast<QMenu*>(w);
        QTest::mouseMove(m, m->actionGeometry(placeholder).center());
        underThePointer = StatusText(*frame);
    });
    QToolButton* open = frame->m_wndToolBar->Button(ID_FILE_OPEN);
    QTest::mouseClick(open, Qt::LeftButton, {}, ArrowPoint(open));
    ASSERT_TRUE(menu.Seen());
    EXPECT_EQ(underThePointer, QStringLiteral("Открыть файл"));
    EXPECT_EQ(StatusText(*frame), QStringLiteral("Готово"));
}

TEST_F(ShellTest, ToolbarButtonRunsItsCommand) {
    QSignalSpy about(frame, &CMainFrame::AppCommand);
    // About opens a modal dialog, which would hold up the click below, so a watcher is set first.
    // Its callback is empty because the test needs to know no more than that the dialog appeared.
    WhenShown dialog(WhenShown::Kind::Modal, [](QWidget*) {});
    QTest::mouseClick(frame->m_wndToolBar->Button(ID_APP_ABOUT), Qt::LeftButton);
    ASSERT_EQ(about.count(), 1);
    EXPECT_EQ(about.at(0).at(0).toInt(), ID_APP_ABOUT);
    EXPECT_TRUE(dialog.Seen());

    QTest::mouseClick(frame->m_wndToolBar->Button(ID_NEW_SECTION), Qt::LeftButton);
    EXPECT_EQ(frame->m_bModified, 1);
}

TEST_F(ShellTest, OpenButtonItselfRunsOpen) {
    QToolButton* open = frame->m_wndToolBar->Button(ID_FILE_OPEN);
    // Ten pixels from the left at half height lies on the icon part, clear of the arrow at the
    // right end, so the click runs Open instead of dropping the menu.
    QTest::mouseClick(open, Qt::LeftButton, {}, QPoint(10, open->height() / 2));
    EXPECT_EQ(services.proposedOpenNames, QStringList{QStringLiteral("Talver1.tlv")});
}

TEST_F(ShellTest, OpenArrowWithoutRecentFilesShowsTheGreyedPlaceholder) {
    QToolButton* open = frame->m_wndToolBar->Button(ID_FILE_OPEN);
    QStringList entries;
    QIcon openIcon;
    WhenShown menu(WhenShown::Kind::Popup, [&](QWidget* w) {
        auto* m = qobject_cast<QMenu*>(w);
        entries = Entries(m);
        openIcon = m->actions().value(0)->icon();
    });
    QTest::mouseClick(open, Qt::LeftButton, {}, ArrowPoint(open));
    ASSERT_TRUE(menu.Seen());
    EXPECT_EQ(entries, (QStringList{"&Открыть\tCtrl+O", "-", "Недавние файлы (greyed)"}));
    EXPECT_EQ(openIcon.pixmap(QSize(16, 16)).toImage(), res::MenuImage(147).toImage());
    EXPECT_TRUE(services.proposedOpenNames.isEmpty()) << "the arrow does not run Open";
}

TEST_F(ShellTest, OpenArrowListsRecentFilesAndAChoiceRunsAsACommand) {
    // Both files must really exist, since the choice made in the menu opens one of them and the
    // title is checked for its name.
    ASSERT_TRUE(WriteTemplateFile(Path("one.tlv")));
    ASSERT_TRUE(WriteTemplateFile(Path("two.tlv")));
    frame->AddToRecentFileList(Path("one.tlv"));
    frame->AddToRecentFileList(Path("two.tlv"));

    QToolButton* open = frame->m_wndToolBar->Button(ID_FILE_OPEN);
    QStringList entries;
    // The entries are copied while the popup is up, before the choice closes it. Recent files have
    // consecutive ids in list order and the latest comes first, so the first id plus 1 belongs to
    // one.tlv, which was added before two.tlv.
    WhenShown menu(WhenShown::Kind::Popup, [&](QWidget* w) {
        auto* m = qobject_cast<QMenu*>(w);
        entries = Entries(m);
        // Choose the second recent file.
        for (QAction* a : m->actions())
            if (a->data().toInt() == ID_FILE_MRU_FILE1 + 1) {
                m->setActiveAction(a);
                QTest::keyClick(m, Qt::Key_Return);
                break;
            }
    });
    QTest::mouseClick(open, Qt::LeftButton, {}, ArrowPoint(open));
    ASSERT_TRUE(menu.Seen());
    // The current directory is the files' own: names only.
    EXPECT_EQ(entries, (QStringList{"&Открыть\tCtrl+O", "-", "&1 two.tlv", "&2 one.tlv"}));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Тальвер - создать one.tlv"));
    // Opening a file moves it to the front of the list: one.tlv was second when chosen and is
    // first now.
    EXPECT_EQ(app->GetRecentFileList()[0], Path("one.tlv"));
}

TEST_F(ShellTest, FileMenuReplacesThePlaceholderByTheRecentFiles) {
#ifdef Q_OS_WIN
    // The shortened form has 21 characters. Keeping "\contracts" as well would make 31, one over
    // the limit, so that folder goes too and just the first folder and the file name remain.
    const QString far = QStringLiteral("C:\\srv\\templates\\2024\\spring\\contracts\\report.tlv");
    const QString farShown = QStringLiteral("&2 C:\\srv\\...\\report.tlv");  // 30 characters at most
#else
    // This path has 47 characters. Without a drive letter the shortened form can keep the
    // contracts folder at 29 characters; keeping "/spring" too would make 36.
    const QString far = QStringLiteral("/srv/templates/2024/spring/contracts/report.tlv");
    const QString farShown = QStringLiteral("&2 /srv/.../contracts/report.tlv");
#endif
    // The long path is added first and so ends up second, with the "&2" its expected text begins
    // with. In the other name the ampersand is expected doubled, because a single one in a menu
    // text marks a mnemonic and would not be drawn.
    frame->AddToRecentFileList(far);
    frame->AddToRecentFileList(Path("a&b.tlv"));
    QMenu* file = Popup(frame, 0);
    Open(frame, file);
    EXPECT_EQ(Entries(file), (QStringList{"&Новый\tCtrl+N", "&Открыть\tCtrl+O", "&Сохранить\tCtrl+S", "-",
                                          "&Экспорт...", "&Печать...\tCtrl+P", "Пр&едварительный просмотр", "-",
                                          "&1 a&&b.tlv", farShown, "-", "&Выход"}));
    file->close();
}

TEST_F(ShellTest, ViewEntriesHideAndShowTheBarsWithCheckMarks) {
    for (int id : {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR}) {
        QAction* action = frame->CommandAction(id);
        // The two bars have different classes, and the conditional operator needs one common type,
        // hence the casts to their shared base.
        QWidget* bar = id == ID_VIEW_TOOLBAR ? static_cast<QWidget*>(frame->m_wndToolBar)
                                             : static_cast<QWidget*>(frame->m_wndStatusBar);
        EXPECT_TRUE(action->isCheckable());
        EXPECT_TRUE(action->isChecked());
        EXPECT_TRUE(bar->isVisible());
        action->trigger();
        EXPECT_FALSE(action->isChecked());
        EXPECT_FALSE(bar->isVisible());
        // The bar is hidden by triggering the action and shown again by calling the command
        // handler directly. Both ways have to move the bar and its check mark together.
        frame->OnCommand(id);
        EXPECT_TRUE(action->isChecked());
        EXPECT_TRUE(bar->isVisible());
    }
    EXPECT_EQ(frame->m_bModified, 0);
}

TEST_F(ShellTest, PropertyPaneSpansTheWidthDirectlyAboveTheStatusBar) {
    frame->resize(700, 500);
    QApplication::processEvents();
    QWidget* pane = frame->m_wndPropertyBar;
    ASSERT_EQ(frame->m_wndPropertyBar->FormId(), IDD_SECTION_FORM);
    // The pane and the tree need not be direct children of the frame, so their corners are mapped
    // into the frame's coordinates before rectangles are compared.
    const QRect paneRect(pane->mapTo(frame, QPoint(0, 0)), pane->size());
    const QRect statusRect = frame->m_wndStatusBar->geometry();
    const QRect treeRect(frame->m_wndTree->mapTo(frame, QPoint(0, 0)), frame->m_wndTree->size());
    EXPECT_EQ(paneRect.width(), frame->width());
    // The bottom of a QRect is its last row inside, top + height - 1. Adding 1 gives the row where
    // the neighbour must begin, so equality means neither a gap nor an overlap.
    EXPECT_EQ(paneRect.bottom() + 1, statusRect.top());
    // Integer arithmetic: 91 * 13 is 1183, and divided by 8 that gives 147, the fraction being
    // dropped.
    EXPECT_EQ(pane->height(), 91 * 13 / 8);  // the section form's units at 96 DPI
    EXPECT_EQ(treeRect.bottom() + 1, paneRect.top());
    EXPECT_GT(treeRect.top(), frame->m_wndToolBar->mapTo(frame, QPoint(0, 0)).y());

    // The toolbar goes to another edge; the property pane stays where it is.
    auto* host = qobject_cast<QMainWindow*>(frame->m_wndToolBar->parentWidget());
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(frame->m_wndToolBar->allowedAreas(), Qt::AllToolBarAreas);
    EXPECT_TRUE(frame->m_wndToolBar->isFloatable());
    EXPECT_TRUE(frame->m_wndToolBar->isMovable());
    // Adding a toolbar the window already holds moves it to the new area. The host is the
    // QMainWindow that is the bar's parent, which is why it is looked up from the bar.
    host->addToolBar(Qt::LeftToolBarArea, frame->m_wndToolBar);
    QApplication::processEvents();
    EXPECT_EQ(host->toolBarArea(frame->m_wndToolBar), Qt::LeftToolBarArea);
    EXPECT_EQ(QRect(pane->mapTo(frame, QPoint(0, 0)), pane->size()), paneRect);
}

TEST_F(ShellTest, DoubleClickOnTheToolbarOpensItsCustomization) {
    CCoolToolBar* bar = frame->m_wndToolBar;
    QStringList available;
    int current = 0;
    WhenShown dialog(WhenShown::Kind::Modal, [&](QWidget* w) {
        auto* d = qobject_cast<CToolbarCustomizeDialog*>(w);
        ASSERT_NE(d, nullptr);
        for (int i = 0; i < d->AvailableList()->count(); ++i) available << d->AvailableList()->item(i)->text();
        current = d->ToolbarList()->count();
    });
    // A point of the bar itself, between the buttons.
    QPoint empty;
    // Walks left from the right end at half height until no child widget lies under the point; on
    // a button the double-click would go to the button. x stays above 0, so a point once found is
    // not null and ends the loop.
    for (int x = bar->width() - 1; x > 0 && empty.isNull(); --x)
        if (!bar->childAt(x, bar->height() / 2)) empty = QPoint(x, bar->height() / 2);
    ASSERT_FALSE(empty.isNull());
    QTest::mouseDClick(bar, Qt::LeftButton, {}, empty);
    ASSERT_TRUE(dialog.Seen());
    // All 11 buttons are on the bar at this moment, so the separator, which can be added
    // repeatedly, is the one thing left to offer.
    EXPECT_EQ(available, QStringList{QStringLiteral("Разделитель")});
    EXPECT_EQ(current, 16);
}

TEST_F(ShellTest, CustomizationAddsRemovesMovesAndResets) {
    CCoolToolBar* bar = frame->m_wndToolBar;
    // The dialog is not run modally, so its buttons can be clicked from here one after another.
    // Each click changes the bar at once, with no confirming step, and the bar's arrangement is
    // checked between the clicks.
    CToolbarCustomizeDialog dialog(*bar, frame);
    QListWidget* onBar = dialog.ToolbarList();
    QListWidget* available = dialog.AvailableList();

    // Remove Save (row 2): it becomes available with its image and tooltip text.
    onBar->setCurrentRow(2);
    QTest::mouseClick(dialog.RemoveButton(), Qt::LeftButton);
    EXPECT_EQ(bar->Arrangement().size(), 15u);
    EXPECT_EQ(bar->Button(ID_FILE_SAVE), nullptr);
    // The separator keeps row 0 of the available list, so the removed Save comes in at row 1. The
    // same row is used further down to put it back.
    ASSERT_EQ(available->count(), 2);
    EXPECT_EQ(available->item(1)->text(), QStringLiteral("Сохранить шаблон"));
    EXPECT_FALSE(available->item(1)->icon().isNull());

    // Move About (last) up one place.
    onBar->setCurrentRow(14);
    QTest::mouseClick(dialog.UpButton(), Qt::LeftButton);
    // With Save gone there are 15 slots, About at index 14 and a separator before it at 13. Moving
    // up exchanges the two. The row stays selected on the moved button, so Down can follow without
    // selecting it again.
    EXPECT_EQ(bar->Arrangement()[13], ID_APP_ABOUT);
    EXPECT_EQ(bar->Arrangement()[14], 0);
    QTest::mouseClick(dialog.DownButton(), Qt::LeftButton);
    EXPECT_EQ(bar->Arrangement()[14], ID_APP_ABOUT);

    // Add Save back in front of the first button.
    available->setCurrentRow(1);
    // The current row of the toolbar list decides where an added button goes: it is inserted in
    // front of that row, so row 0 makes Save the first button.
    onBar->setCurrentRow(0);
    QTest::mouseClick(dialog.AddButton(), Qt::LeftButton);
    EXPECT_EQ(bar->Arrangement()[0], ID_FILE_SAVE);
    EXPECT_NE(bar->Button(ID_FILE_SAVE), nullptr);
    // A separator can always be added.
    available->setCurrentRow(0);
    QTest::mouseClick(dialog.AddButton(), Qt::LeftButton);
    // The count runs 16 at the start, 15 without Save, 16 with it back and 17 with the extra
    // separator. Reset then has to undo both the moved Save and the added separator.
    EXPECT_EQ(bar->Arrangement().size(), 17u);

    QTest::mouseClick(dialog.ResetButton(), Qt::LeftButton);
    const auto layout = res::ToolbarSlots();
    EXPECT_EQ(bar->Arrangement(), std::vector<int>(layout.begin(), layout.end()));
    // The Open button keeps its arrow through every rearrangement.
    EXPECT_EQ(bar->Button(ID_FILE_OPEN)->popupMode(), QToolButton::MenuButtonPopup);
}

TEST_F(ShellTest, RearrangedToolbarComesBackInResourceOrderAtTheNextStart) {
    frame->m_wndToolBar->SetArrangement({ID_APP_ABOUT, 0, ID_FILE_NEW});
    Stop();
    // The frame is a new one after this call, so everything is read through the fixture's pointer
    // again and nothing taken from the old frame may be kept across the restart.
    Start({});
    const auto layout = res::ToolbarSlots();
    EXPECT_EQ(frame->m_wndToolBar->Arrangement(), std::vector<int>(layout.begin(), layout.end()));
}

TEST_F(ShellTest, StatusBarHasTheMessagePaneAndThreeIndicators) {
    CStatusBar* bar = frame->m_wndStatusBar;
    // The last three values are Caps, Num and Scroll Lock in that order: on, off, on. The panes
    // follow a new source as soon as it is set, with no key press needed.
    bar->SetLockKeySource([] { return LockKeyState{true, true, false, true}; });
    EXPECT_EQ(bar->PaneText(ID_INDICATOR_CAPS), QStringLiteral("CAP"));
    EXPECT_EQ(bar->PaneText(ID_INDICATOR_NUM), QString());
    EXPECT_EQ(bar->PaneText(ID_INDICATOR_SCRL), QStringLiteral("SCRL"));
    // A platform that cannot tell leaves them blank.
    bar->SetLockKeySource([] { return LockKeyState{}; });
    for (int id : {ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL}) EXPECT_EQ(bar->PaneText(id), QString());
}

TEST_F(ShellTest, LockKeysAreReadAtKeysAndActivationOnly) {
    CStatusBar* bar = frame->m_wndStatusBar;
    LockKeyState keys{true, false, false, false};
    int reads = 0;
    // The source captures both locals by reference: changing keys alters what the next reading
    // returns, and reads counts how often the status bar asks.
    bar->SetLockKeySource([&] {
        ++reads;
        return keys;
    });
    QWindow* window = frame->windowHandle();
    ASSERT_NE(window, nullptr);

    // Pointer work, painting and layout cannot change a lock key.
    reads = 0;
    QTest::mouseMove(frame->m_pTree->viewport(), QPoint(5, 5));
    QTest::mouseMove(frame->m_wndToolBar, frame->m_wndToolBar->rect().center());
    QTest::mouseClick(frame->m_pTree->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    frame->resize(frame->size() + QSize(10, 10));
    frame->repaint();
    QApplication::processEvents();
    EXPECT_EQ(reads, 0);

    // Caps Lock goes on at its press and off at its release, one reading for
    // each, however many widgets the key passes on its way.
    keys.capsLock = true;
    // The key is sent to the native window, so it takes the whole way through the application to
    // the focus widget and on to its parents. A reading at each stop would push the count above 1.
    QTest::keyPress(window, Qt::Key_CapsLock);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(bar->PaneText(ID_INDICATOR_CAPS), QStringLiteral("CAP"));
    keys.capsLock = false;
    QTest::keyRelease(window, Qt::Key_CapsLock);
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(bar->PaneText(ID_INDICATOR_CAPS), QString());

    // Num Lock pressed in another window shows when the editor takes the keyboard back.
    QWidget other;
    // A second top-level window takes the activation away from the frame. The lock state changes
    // and the count is cleared while it is active, so the single reading found at the end belongs
    // to the frame's return.
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    keys.numLock = true;
    reads = 0;
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    EXPECT_EQ(bar->PaneText(ID_INDICATOR_NUM), QStringLiteral("NUM"));
    EXPECT_EQ(reads, 1);
}

TEST_F(ShellTest, StatusNoteOfThePropertyPaneShowsInTheMessagePane) {
    // The calls go through the PropertyHost interface that the frame implements. A note leaves the
    // template unmodified, while an edited info field sets the flag.
    PropertyHost& host = *frame;
    host.ShowStatusNote(QStringLiteral("Недопустимый символ"));
    EXPECT_EQ(frame->m_wndStatusBar->MessageText(), QStringLiteral("Недопустимый символ"));
    EXPECT_EQ(frame->m_bModified, 0);
    host.OnInfoEdited(InfoField::Author, ByteString("a"));
    EXPECT_EQ(frame->m_bModified, 1);
}

TEST_F(ShellTest, EditingCommandsMarkTheTemplateChangedWhetherOrNotTheyChangedIt) {
    for (int id : {ID_NEW_SECTION, ID_NEW_PARAMETER, ID_NEW_CHILD_SECTION, ID_NEW_CHILD_PARAMETER, ID_DELETE_ITEM}) {
        // Cleared before each command, so that every one of the five has to set the flag by
        // itself; otherwise the first would answer for the rest.
        frame->m_bModified = 0;
        frame->CommandAction(id)->trigger();
        EXPECT_EQ(frame->m_bModified, 1) << id;
    }
    frame->m_bModified = 0;
    frame->OnPropertiesEdited("a", "b", 1, 0, 0);
    EXPECT_EQ(frame->m_bModified, 1);
    // Copying and toggling bars change nothing.
    frame->m_bModified = 0;
    frame->CommandAction(ID_COPY_SECTION)->trigger();
    EXPECT_EQ(frame->m_bModified, 0);
}

}  // namespace
