// The Latin key that a key press is made on, whatever the keyboard layout: the
// letter or digit that the same physical key carries on a US keyboard. With a
// Russian layout the key that types "т" is N, the one that types "ы" is S.
//
// Windows names keys by virtual-key code, which for letters and digits is the
// US position under every layout. Under X11 and Wayland the key's keycode is
// looked up in a US keymap (xkbcommon), since a Russian-only layout has no
// Latin group of its own to look it up in.
#pragma once

#include <Qt>

#include <optional>

class QKeyEvent;

// None when the platform does not say which physical key it was (the offscreen
// platform, synthetic events) or the key carries no Latin character.
std::optional<Qt::Key> LatinKeyOf(const QKeyEvent& event);
