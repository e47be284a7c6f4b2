// The CAP, NUM and SCRL panes follow the lock keys as Windows keeps them
// (GetKeyState): keys pressed through the system's input queue (SendInput),
// as a keyboard presses them.
#include "tests/support/ShellFixture.h"

#include "frame/LockKeys.h"
#include "frame/StatusBar.h"
#include "res/resource.h"

#include <QGuiApplication>

#include <windows.h>

namespace {

// Press and release go in with one SendInput call, so no other input can slip between them. The
// call returns how many events it inserted; fewer than 2 counts as failure.
bool PressAndRelease(WORD key) {
    INPUT inputs[2] = {};
    for (INPUT& input : inputs) {
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
    }
    // The first entry keeps the zero flags of its initialisation, which mean key down.
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    return ::SendInput(2, inputs, sizeof(INPUT)) == 2;
}

// The low bit of GetKeyState is the toggle state; the high bit would only say whether the key is
// held down.
bool Toggled(WORD key) {
    return (::GetKeyState(key) & 1) != 0;
}

TEST_F(ShellTest, LockKeyPanesFollowTheKeysAsWindowsKeepsThem) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("windows"));
    CStatusBar* bar = frame->m_wndStatusBar;
    const struct {
        WORD key;
        int pane;
        const char* text;
    } keys[] = {{VK_CAPITAL, ID_INDICATOR_CAPS, "CAP"},
                {VK_NUMLOCK, ID_INDICATOR_NUM, "NUM"},
                {VK_SCROLL, ID_INDICATOR_SCRL, "SCRL"}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.text);
        const QString before = bar->PaneText(k.pane);
        EXPECT_EQ(before.isEmpty(), !Toggled(k.key)) << "the pane shows the state the window started with";
        const QString toggled = before.isEmpty() ? QString::fromLatin1(k.text) : QString();
        // Two presses bring the key back to its first state: a pane that starts empty must show
        // "CAP", then nothing again; one that starts with "CAP" the reverse.
        for (const QString& expected : {toggled, before}) {
            // Injected keys go to the foreground window, so the frame must be active before each
            // press.
            frame->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
            ASSERT_TRUE(PressAndRelease(k.key));
            EXPECT_TRUE(QTest::qWaitFor([&] { return bar->PaneText(k.pane) == expected; }, 5000))
                << "pane shows \"" << bar->PaneText(k.pane).toStdString() << '"';
            const LockKeyState state = QueryLockKeys();
            EXPECT_TRUE(state.known);
            const bool on = k.key == VK_CAPITAL   ? state.capsLock
                            : k.key == VK_NUMLOCK ? state.numLock
                                                  : state.scrollLock;
            EXPECT_EQ(on, !expected.isEmpty());
        }
    }
}

}  // namespace
