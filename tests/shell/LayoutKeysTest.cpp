// Ctrl with a letter by the physical key, as on a Russian keyboard: the key
// press names a Cyrillic letter, and the platform says which Latin key it was
// made on. Offscreen no platform says so; a stand-in for the keyboard does.
// The same keys under a real X server with a real Russian layout: tests/e2e.
#include "tests/support/FrameView.h"
#include "tests/support/ShellFixture.h"

#include "frame/LayoutIndependentKeys.h"

#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>

namespace {

// The Russian layout's letters on the keys used here, by the US letter of each key.
std::optional<Qt::Key> RussianKeyboard(const QKeyEvent& event) {
    static const QHash<int, Qt::Key> keys = {
        {0x422, Qt::Key_N},  // Т
        {0x429, Qt::Key_O},  // Щ
        {0x42B, Qt::Key_S},  // Ы
        {0x424, Qt::Key_A},  // Ф
        {0x421, Qt::Key_C},  // С
        {0x41C, Qt::Key_V},  // М
        {0x42F, Qt::Key_Z},  // Я
        {0x41D, Qt::Key_Y},  // Н
        {0x427, Qt::Key_X},  // Ч
        {0x412, Qt::Key_D},  // В
    };
    const auto it = keys.find(event.key());
    return it == keys.end() ? std::nullopt : std::optional<Qt::Key>(*it);
}

constexpr auto kTe = static_cast<Qt::Key>(0x422);
constexpr auto kShcha = static_cast<Qt::Key>(0x429);
constexpr auto kYeru = static_cast<Qt::Key>(0x42B);
constexpr auto kEf = static_cast<Qt::Key>(0x424);
constexpr auto kEs = static_cast<Qt::Key>(0x421);
constexpr auto kEm = static_cast<Qt::Key>(0x41C);
constexpr auto kYa = static_cast<Qt::Key>(0x42F);
constexpr auto kEn = static_cast<Qt::Key>(0x41D);
constexpr auto kChe = static_cast<Qt::Key>(0x427);
constexpr auto kSha = static_cast<Qt::Key>(0x428);  // I: no accelerator there
constexpr auto kVe = static_cast<Qt::Key>(0x412);

class LayoutKeys : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        keyboard = std::make_unique<LayoutIndependentKeys>(frame, &RussianKeyboard);
    }
    void TearDown() override {
        keyboard.reset();
        ShellTest::TearDown();
    }
    // A key press as the window system delivers it: to the window, through
    // Qt's shortcut matching first.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        const QString typed = QChar(static_cast<char16_t>(key)).toLower();
        QTest::sendKeyEvent(QTest::Click, frame->windowHandle(), key, typed, modifiers);
    }
    std::unique_ptr<LayoutIndependentKeys> keyboard;
};

TEST_F(LayoutKeys, CtrlWithARussianLetterRunsTheAcceleratorOfItsKey) {
    struct Case {
        Qt::Key key;
        int command;
    };
    const Case cases[] = {{kTe, ID_FILE_NEW}, {kShcha, ID_FILE_OPEN}, {kYeru, ID_FILE_SAVE}};
    for (int focusId : {0, IDC_ITEM_NAME, IDC_AUTHOR}) {
        frame->m_pTree->SelectItem(frame->m_pTree->GetRootItem());
        QWidget* focus = focusId ? frame->m_wndPropertyBar->Control(focusId) : frame->m_pTree;
        focus->setFocus();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.command);
            QSignalSpy triggered(frame->CommandAction(c.command), &QAction::triggered);
            Press(c.key, Qt::ControlModifier);
            EXPECT_EQ(triggered.count(), 1) << "focus " << focusId;
        }
    }
    EXPECT_EQ(services.proposedOpenNames.size(), 3);
    EXPECT_EQ(services.proposedSaveNames.size(), 3);
}

TEST_F(LayoutKeys, KeysWithoutAcceleratorsOrWithAltRunNothing) {
    std::vector<std::unique_ptr<QSignalSpy>> triggered;
    for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE})
        triggered.push_back(std::make_unique<QSignalSpy>(frame->CommandAction(id), &QAction::triggered));
    const QStringList rows = TreeRows(*frame->m_pTree);
    // Ctrl+Alt is AltGr; Ctrl+Shift+N is no accelerator; Ш lies on I.
    Press(kTe, Qt::ControlModifier | Qt::AltModifier);
    Press(kTe, Qt::ControlModifier | Qt::ShiftModifier);
    Press(kSha, Qt::ControlModifier);
    Press(kTe, Qt::NoModifier);
    for (const auto& spy : triggered) EXPECT_EQ(spy->count(), 0);
    EXPECT_EQ(TreeRows(*frame->m_pTree), rows);
    EXPECT_TRUE(services.proposedOpenNames.isEmpty());
    EXPECT_TRUE(services.proposedSaveNames.isEmpty());
}

TEST_F(LayoutKeys, AShortcutOfTheWidgetWithTheKeyboardRunsOnlyThere) {
    constexpr auto kEl = static_cast<Qt::Key>(0x41B);  // Л lies on K
    const LayoutIndependentKeys onK(frame, [](const QKeyEvent& event) {
        return event.key() == kEl ? std::optional<Qt::Key>(Qt::Key_K) : std::nullopt;
    });
    QAction treeOnly(frame->m_pTree);
    treeOnly.setShortcut(QKeySequence(QStringLiteral("Ctrl+K")));
    treeOnly.setShortcutContext(Qt::WidgetShortcut);
    frame->m_pTree->addAction(&treeOnly);
    QSignalSpy triggered(&treeOnly, &QAction::triggered);

    frame->m_pTree->setFocus();
    Press(kEl, Qt::ControlModifier);
    EXPECT_EQ(triggered.count(), 1);
    frame->m_wndPropertyBar->Control(IDC_ITEM_NAME)->setFocus();
    Press(kEl, Qt::ControlModifier);
    EXPECT_EQ(triggered.count(), 1) << "not while a field has the keyboard";
}

TEST_F(LayoutKeys, TheEditsSelectCopyPasteAndUndoByTheirKeys) {
    auto* name = qobject_cast<QLineEdit*>(frame->m_wndPropertyBar->Control(IDC_ITEM_NAME));
    ASSERT_NE(name, nullptr);
    ASSERT_EQ(name->text(), QStringLiteral("Новый раздел"));
    name->setFocus();
    QGuiApplication::clipboard()->clear();

    Press(kEf, Qt::ControlModifier);  // select all
    EXPECT_EQ(name->selectedText(), QStringLiteral("Новый раздел"));
    Press(kEs, Qt::ControlModifier);  // copy
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Новый раздел"));
    QTest::keyClick(name, Qt::Key_End);
    Press(kEm, Qt::ControlModifier);  // paste
    EXPECT_EQ(name->text(), QStringLiteral("Новый разделНовый раздел"));
    EXPECT_EQ(SelectedLabel(*frame), QStringLiteral("Новый разделНовый раздел"));
    Press(kYa, Qt::ControlModifier);  // undo
    EXPECT_EQ(name->text(), QStringLiteral("Новый раздел"));
}

TEST_F(LayoutKeys, TheEditMenuAndTheTreeKeysWorkByTheirKeys) {
    frame->m_pTree->setFocus();
    const QStringList one = TreeRows(*frame->m_pTree);
    QTest::keyClick(frame->m_pTree, Qt::Key_F2);
    const QStringList two = TreeRows(*frame->m_pTree);
    ASSERT_EQ(two.size(), 2);
    Press(kYa, Qt::ControlModifier);  // undo
    EXPECT_EQ(TreeRows(*frame->m_pTree), one);
    Press(kEn, Qt::ControlModifier);  // redo
    EXPECT_EQ(TreeRows(*frame->m_pTree), two);
    Press(kEs, Qt::ControlModifier);  // copy the subtree, in the tree
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(frame->m_clipFormat));
    Press(kEm, Qt::ControlModifier);  // paste it
    EXPECT_EQ(TreeRows(*frame->m_pTree).size(), 3);
    Press(kChe, Qt::ControlModifier);  // cut
    EXPECT_EQ(TreeRows(*frame->m_pTree).size(), 2);
    EXPECT_EQ(frame->History().NextUndo(), EditKind::Cut);
}

TEST_F(LayoutKeys, DuplicateAndPasteAsChildWorkByTheirKeys) {
    frame->m_pTree->setFocus();
    Press(kEs, Qt::ControlModifier);  // copy the start-up section
    Press(kVe, Qt::ControlModifier);  // duplicate it
    EXPECT_EQ(TreeRows(*frame->m_pTree), (QStringList{"Новый раздел", "Новый раздел"}));
    EXPECT_EQ(frame->History().NextUndo(), EditKind::Duplicate);
    Press(kEm, Qt::ControlModifier | Qt::ShiftModifier);  // paste it as a child
    EXPECT_EQ(TreeRows(*frame->m_pTree), (QStringList{"Новый раздел", "Новый раздел", "  Новый раздел"}));
    EXPECT_EQ(frame->History().UndoCount(), 2u);
}

}  // namespace
