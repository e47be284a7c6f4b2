// Drags a person makes with the mouse, on a real X server: real pointer events
// from xdotool (press, moves in steps, release), inside one window and into a
// second editor started beside it. What is checked is what a person sees (the
// tree) and the bytes the template saves to.
#include "tests/support/FrameView.h"
#include "tests/support/ShellFixture.h"
#include "tests/support/TreeSamples.h"

#include <QChildEvent>
#include <QClipboard>
#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Saved(const Template& t) {
    Bytes bytes;
    EXPECT_TRUE(t.SaveToBytes(bytes));
    return bytes;
}

// Runs xdotool with these commands, one after the other.
void Xdotool(const QStringList& commands) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), commands), 0) << commands.join(' ').toStdString();
}

QStringList MoveTo(QPoint p) {
    return {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())};
}

// Press at `from`, ten steps to `to`, `between` halfway, release: as a hand drags.
QStringList DragCommands(QPoint from, QPoint to, const QStringList& between = {}) {
    QStringList commands = MoveTo(from);
    commands << QStringLiteral("mousedown") << QStringLiteral("1");
    for (int step = 1; step <= 10; ++step) {
        commands << MoveTo(from + (to - from) * step / 10);
        if (step == 5) commands << between;
    }
    commands << QStringLiteral("mouseup") << QStringLiteral("1");
    return commands;
}

// Lets go of the mouse button once the other program has accepted the drag:
// between two programs the drop must wait for the target's answer, as a hand
// waits for the cursor to show that the drop is taken.
class ReleaseWhenAccepted : public QObject {
public:
    explicit ReleaseWhenAccepted(QObject& dragSource) { dragSource.installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::ChildAdded) return false;
        // The child is still being built when it is added: it is looked at
        // from the drag's own event loop, before the drag meets any target.
        const QPointer<QObject> child = static_cast<QChildEvent*>(event)->child();
        QMetaObject::invokeMethod(
            this,
            [this, child] {
                auto* drag = qobject_cast<QDrag*>(child.data());
                if (!drag) return;
                connect(drag, &QDrag::actionChanged, this, [this](Qt::DropAction action) {
                    if (action == Qt::IgnoreAction || m_released) return;
                    m_released = true;
                    QProcess::startDetached(QStringLiteral("xdotool"),
                                            {QStringLiteral("mouseup"), QStringLiteral("1")});
                });
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    bool m_released = false;
};

class TreeDrag : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        const QString path = Path(QStringLiteral("sample.tlv"));
        ASSERT_TRUE(SectionsABC().Save(ModelPath(path)));
        ASSERT_TRUE(frame->LoadTemplateFile(path));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        Tree().Expand(Tree().GetRootItem(), true);
        start = Saved(frame->GetTemplate());
    }
    CTemplateTree& Tree() { return *frame->m_pTree; }
    // The middle of the row that shows `label`, on the screen; `dy` moves it up or down.
    QPoint OnScreen(const QString& label, int dy = 0) {
        for (TreeItem i = Tree().GetRootItem(); i; i = Tree().GetNextSiblingItem(i)) {
            for (TreeItem t = i; t; t = t == i ? Tree().GetChildItem(i) : Tree().GetNextSiblingItem(t)) {
                if (Shown(Tree().GetItemText(t)) == label)
                    return Tree().viewport()->mapToGlobal(Tree().visualRect(Tree().IndexOf(t)).center() +
                                                          QPoint(0, dy));
                if (t != i && !Tree().GetNextSiblingItem(t)) break;
            }
        }
        ADD_FAILURE() << "no row " << label.toStdString();
        return {};
    }
    bool WaitForRows(const QStringList& rows) {
        return QTest::qWaitFor([&] { return TreeRows(Tree()) == rows; }, 10000);
    }
    Bytes start;
};

TEST_F(TreeDrag, AnItemDraggedOntoAnotherBecomesItsLastChildAndUndoGivesTheBytesBack) {
    Xdotool(DragCommands(OnScreen(QStringLiteral("B")), OnScreen(QStringLiteral("C"))));
    ASSERT_TRUE(WaitForRows({"A", "  A1", "C", "  B"})) << TreeRows(Tree()).join(' ').toStdString();
    EXPECT_EQ(SelectedLabel(*frame), QStringLiteral("B"));
    EXPECT_EQ(frame->History().UndoCount(), 1u);
    EXPECT_EQ(frame->History().NextUndo(), EditKind::Relocate);
    EXPECT_EQ(frame->m_bModified, 1);
    frame->OnEditUndo();
    EXPECT_EQ(Saved(frame->GetTemplate()), start);
    EXPECT_EQ(frame->m_bModified, 0);
}

TEST_F(TreeDrag, WithCtrlTheItemIsCopied) {
    QStringList commands = {QStringLiteral("keydown"), QStringLiteral("ctrl")};
    commands << DragCommands(OnScreen(QStringLiteral("A")), OnScreen(QStringLiteral("C")));
    commands << QStringLiteral("keyup") << QStringLiteral("ctrl");
    Xdotool(commands);
    ASSERT_TRUE(WaitForRows({"A", "  A1", "B", "C", "  A", "    A1"})) << TreeRows(Tree()).join(' ').toStdString();
    EXPECT_EQ(frame->History().UndoCount(), 1u);
    frame->OnEditUndo();
    EXPECT_EQ(Saved(frame->GetTemplate()), start);
}

TEST_F(TreeDrag, IntoItsOwnSubtreeOrAfterEscapeNothingChanges) {
    const QStringList rows = TreeRows(Tree());
    // Onto its own child; then a drag that Esc ends halfway.
    Xdotool(DragCommands(OnScreen(QStringLiteral("A")), OnScreen(QStringLiteral("A1"))));
    Xdotool(DragCommands(OnScreen(QStringLiteral("C")), OnScreen(QStringLiteral("B")),
                         {QStringLiteral("key"), QStringLiteral("Escape")}));
    // A plain click afterwards: the events before it have all been handled once it selects.
    Xdotool(MoveTo(OnScreen(QStringLiteral("B"))) << QStringLiteral("click") << QStringLiteral("1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return SelectedLabel(*frame) == QStringLiteral("B"); }, 10000));
    EXPECT_EQ(TreeRows(Tree()), rows);
    EXPECT_EQ(Saved(frame->GetTemplate()), start);
    EXPECT_FALSE(frame->History().CanUndo());
    EXPECT_FALSE(frame->TreeDrags()->Indicator().isVisible());
}

// A second editor, a program of its own, takes a drop from this one: the
// subtree arrives byte for byte, as its own copy to the clipboard shows.
TEST_F(TreeDrag, BetweenTwoEditorsTheDropCopiesTheSubtree) {
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("other-profile")));
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("other-profile")));
    other.setProcessEnvironment(env);
    other.start(QStringLiteral(TALVER_BIN), {});
    ASSERT_TRUE(other.waitForStarted());
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--pid"), QString::number(other.processId())});
    ASSERT_TRUE(search.waitForFinished(30000));
    const QString window = QString::fromUtf8(search.readAllStandardOutput()).split('\n').value(0).trimmed();
    ASSERT_FALSE(window.isEmpty());
    // Beside this window, so that both are in sight.
    Xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), window, QStringLiteral("640"), QStringLiteral("0"),
             QStringLiteral("windowsize"), QStringLiteral("--sync"), window, QStringLiteral("600"),
             QStringLiteral("700")});
    frame->move(0, 0);
    frame->resize(600, 700);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->geometry().width() == 600; }, 10000));

    std::vector<std::uint8_t> block;
    ASSERT_TRUE(WriteClipBlock(frame->GetTemplate(), 0, block));
    block.resize((block.size() + 1023) / 1024 * 1024, 0);
    QGuiApplication::clipboard()->clear();
    // From A to the other editor's tree, below its one item; the drag is over
    // once the other editor has taken the drop.
    QSignalSpy finished(frame->TreeDrags(), &TreeDragDrop::DragFinished);
    ReleaseWhenAccepted release(Tree());
    QStringList commands = DragCommands(OnScreen(QStringLiteral("A")), QPoint(640 + 200, 300));
    commands.removeLast();  // the button goes up once the other editor accepts
    commands.removeLast();
    Xdotool(commands);
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(finished.front().front().value<Qt::DropAction>(), Qt::CopyAction);
    // The other editor copies what it has selected, the dropped item once it
    // has taken the drop, which it answers after this drag has ended here.
    const QByteArray expected(reinterpret_cast<const char*>(block.data()), static_cast<qsizetype>(block.size()));
    QClipboard* clipboard = QGuiApplication::clipboard();
    const auto copiedByOther = [&] {
        const QMimeData* data = clipboard->mimeData();
        return data && data->data(QStringLiteral("VelmoraTree")) == expected;
    };
    for (int attempt = 0; attempt < 10 && !copiedByOther(); ++attempt) {
        QSignalSpy changed(clipboard, &QClipboard::dataChanged);
        Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window, QStringLiteral("key"),
                 QStringLiteral("ctrl+c")});
        changed.wait(5000);
    }
    EXPECT_TRUE(copiedByOther());
    // Nothing moved out of this editor.
    EXPECT_EQ(Saved(frame->GetTemplate()), start);
    other.kill();
    other.waitForFinished();
}

}  // namespace
