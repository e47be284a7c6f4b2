// X headers live in this file alone: their macros (None, Bool, Status, ...)
// clash with Qt's names.
#include "frame/LockKeys.h"

#include <QGuiApplication>

#include <X11/XKBlib.h>

LockKeyState QueryLockKeys() {
    LockKeyState state;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return state;
    unsigned int indicators = 0;
    if (XkbGetIndicatorState(display, XkbUseCoreKbd, &indicators) != Success) return state;
    state.known = true;
    state.capsLock = (indicators & 1u) != 0;
    state.numLock = (indicators & 2u) != 0;
    state.scrollLock = (indicators & 4u) != 0;
    return state;
}
