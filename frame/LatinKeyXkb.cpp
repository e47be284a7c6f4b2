// xkbcommon's names stay in this file.
#include "frame/LatinKey.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include <xkbcommon/xkbcommon.h>

namespace {

// The US keymap, compiled once from the system's XKB data; null when that fails.
xkb_keymap* UsKeymap() {
    static xkb_keymap* const keymap = [] {
        xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        if (!context) return static_cast<xkb_keymap*>(nullptr);
        const xkb_rule_names us{"evdev", "pc105", "us", "", ""};
        xkb_keymap* compiled = xkb_keymap_new_from_names(context, &us, XKB_KEYMAP_COMPILE_NO_FLAGS);
        xkb_context_unref(context);  // the keymap keeps its own reference
        return compiled;
    }();
    return keymap;
}

// X11 and Wayland both report the evdev keycode (scan code + 8), which is what
// the evdev rules of the US keymap are written for.
bool ReportsEvdevKeycodes() {
    const QString platform = QGuiApplication::platformName();
    return platform == u"xcb" || platform.startsWith(u"wayland");
}

}  // namespace

std::optional<Qt::Key> LatinKeyOf(const QKeyEvent& event) {
    if (!ReportsEvdevKeycodes()) return std::nullopt;
    const xkb_keycode_t keycode = event.nativeScanCode();
    xkb_keymap* keymap = UsKeymap();
    if (!keymap || keycode < xkb_keymap_min_keycode(keymap) || keycode > xkb_keymap_max_keycode(keymap))
        return std::nullopt;
    const xkb_keysym_t* symbols = nullptr;
    if (xkb_keymap_key_get_syms_by_level(keymap, keycode, 0, 0, &symbols) < 1) return std::nullopt;
    const std::uint32_t ch = xkb_keysym_to_utf32(symbols[0]);
    // Printable ASCII; Qt names such keys by the upper-case character.
    if (ch <= 0x20 || ch >= 0x7f) return std::nullopt;
    return static_cast<Qt::Key>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
}
