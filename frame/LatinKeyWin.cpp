#include "frame/LatinKey.h"

#include <QKeyEvent>

std::optional<Qt::Key> LatinKeyOf(const QKeyEvent& event) {
    // Virtual-key codes of the letters and digits are their upper-case ASCII
    // characters, at the US positions under every layout.
    const quint32 vk = event.nativeVirtualKey();
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return static_cast<Qt::Key>(vk);
    return std::nullopt;
}
