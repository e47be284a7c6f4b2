/*
 * Asks Windows for the three lock keys' state.
 */
#include "frame/LockKeys.h"

#include <windows.h>

LockKeyState QueryLockKeys() {
    LockKeyState state;
    state.known = true;
    // The low bit means toggled on, the high bit held down.
    state.capsLock = (GetKeyState(VK_CAPITAL) & 1) != 0;
    state.numLock = (GetKeyState(VK_NUMLOCK) & 1) != 0;
    state.scrollLock = (GetKeyState(VK_SCROLL) & 1) != 0;
    return state;
}
