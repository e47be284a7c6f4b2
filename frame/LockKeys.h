// The state of the Caps Lock, Num Lock and Scroll Lock keys as the window
// system keeps it. Where the platform cannot tell (the offscreen platform,
// Wayland), `known` is false and the status bar leaves its panes blank.
#pragma once

struct LockKeyState {
    bool known = false;
    bool capsLock = false;
    bool numLock = false;
    bool scrollLock = false;
};

LockKeyState QueryLockKeys();
