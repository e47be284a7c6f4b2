// The toolbar dragged off its edge with the real mouse floats in a window of
// its own named "Панель инструментов"; made narrower by the window system it
// wraps its buttons and grows taller; its grip dragged onto the left edge of
// the main window docks it there.
#include "EditorSession.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

const QString kTitle = QStringLiteral("Тальвер - создать");
const QString kCaption = QStringLiteral("Панель инструментов");

TEST(FloatingToolbar, DraggedOffItFloatsWrapsWhenNarrowedAndDocksByItsGrip) {
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    EditorSession editor(work.path(), {});
    ASSERT_TRUE(editor.WaitForMainWindow(kTitle));
    const QRect main = editor.Geometry();
    ASSERT_FALSE(main.isEmpty());

    // The bar's handle: its left end, below the menu bar (DejaVu Sans 9 pt at 96 dpi).
    const QPoint handle = main.topLeft() + QPoint(4, 40);
    ASSERT_TRUE(editor.Drag(handle, main.topLeft() + QPoint(300, 300)));
    const QString floating = editor.WaitForWindowNamed(kCaption);
    ASSERT_FALSE(floating.isEmpty()) << "no floating toolbar window";
    QRect oneRow;
    ASSERT_TRUE(WaitUntil([&] {
        oneRow = editor.Geometry(floating);
        return !oneRow.isEmpty();
    }));
    EXPECT_GT(oneRow.width(), 3 * oneRow.height()) << "one row of buttons at first";

    ASSERT_TRUE(editor.Resize(floating, QSize(oneRow.width() / 3, oneRow.height())));
    QRect wrapped;
    EXPECT_TRUE(WaitUntil([&] {
        wrapped = editor.Geometry(floating);
        return wrapped.width() <= oneRow.width() / 3 + 1 && wrapped.height() >= 3 * oneRow.height();
    })) << "after narrowing "
        << wrapped.width() << "x" << wrapped.height();

    // The grip at its left edge, let go at the left edge of the main window's client area.
    const QPoint grip = wrapped.topLeft() + QPoint(4, wrapped.height() / 2);
    ASSERT_TRUE(editor.Drag(grip, main.topLeft() + QPoint(3, main.height() / 2)));
    EXPECT_TRUE(WaitUntil([&] { return editor.WindowNamed(kCaption).isEmpty(); })) << "the floating window stayed";
}

}  // namespace
}  // namespace e2e
