#include "frame/LockKeys.h"

// No way to ask this platform: the panes stay blank.
LockKeyState QueryLockKeys() {
    return {};
}
