// The CAP and NUM panes follow real key presses on a real X server (run under
// xvfb-run). Scroll Lock never changes state with Xvfb's keymap.
#include "tests/support/ShellFixture.h"

#include "frame/StatusBar.h"
#include "res/resource.h"

#include <QGuiApplication>
#include <QProcess>

namespace {

void PressKey(const char* keysym) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(keysym)}), 0);
}

TEST_F(ShellTest, CapAndNumPanesFollowRealKeyPresses) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    CStatusBar* bar = frame->m_wndStatusBar;
    const struct {
        const char* keysym;
        int pane;
        const char* text;
    } keys[] = {{"Caps_Lock", ID_INDICATOR_CAPS, "CAP"}, {"Num_Lock", ID_INDICATOR_NUM, "NUM"}};
    for (const auto& key : keys) {
        SCOPED_TRACE(key.keysym);
        const QString before = bar->PaneText(key.pane);
        const QString toggled = before.isEmpty() ? QString::fromLatin1(key.text) : QString();
        PressKey(key.keysym);
        EXPECT_TRUE(QTest::qWaitFor([&] { return bar->PaneText(key.pane) == toggled; }, 5000));
        PressKey(key.keysym);
        EXPECT_TRUE(QTest::qWaitFor([&] { return bar->PaneText(key.pane) == before; }, 5000));
    }
    EXPECT_EQ(bar->PaneText(ID_INDICATOR_SCRL), QString());
}

}  // namespace
