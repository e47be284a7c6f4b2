// The Windows suite runs on Qt's Windows platform, not offscreen: what it checks
// (the system clipboard, window icons, key states, the style) exists only there.
// Set before main, where the shared Qt main would otherwise choose offscreen.
#include <QByteArray>
#include <QtGlobal>

namespace {

[[maybe_unused]] const bool kWindowsPlatform = [] {
    qputenv("QT_QPA_PLATFORM", QByteArray("windows"));
    return true;
}();

}  // namespace
