#include "frame/LayoutIndependentKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

LayoutIndependentKeys::LayoutIndependentKeys(QWidget* window, LatinKeySource latinKey, QObject* parent)
    : QObject(parent), m_window(window), m_latinKey(std::move(latinKey)) {
    qApp->installEventFilter(this);
}

LayoutIndependentKeys::~LayoutIndependentKeys() {
    qApp->removeEventFilter(this);
}

bool LayoutIndependentKeys::IsOurWindow(const QObject* watched) const {
    if (!m_window || !watched->isWindowType()) return false;
    QWidget* active = QApplication::activeWindow();
    if (!active || active->windowHandle() != watched) return false;
    // A floating toolbar is a tool window of the frame, and Qt gives it the
    // frame's shortcuts as well; a dialog that the frame opened has its own
    // shortcuts and fields, whose Ctrl keys follow the physical key too.
    while (active != m_window && active->parentWidget()) active = active->parentWidget()->window();
    return active == m_window;
}

bool LayoutIndependentKeys::NeedsLatinKey(const QKeyEvent& event) {
    const Qt::KeyboardModifiers mods = event.modifiers();
    // Ctrl with Alt is AltGr on Windows, which types; Meta is the system's.
    if (!(mods & Qt::ControlModifier) || (mods & (Qt::AltModifier | Qt::MetaModifier))) return false;
    // Qt names a character key by its upper-case character; beyond ASCII and
    // below the named keys (F2, Escape, ...) lie the other scripts' letters.
    const int key = event.key();
    return key > 0x7e && key < Qt::Key_Escape;
}

bool LayoutIndependentKeys::Redeliver(const QKeyEvent& event, Qt::Key latin) {
    QWidget* focus = QApplication::focusWidget();
    const QWidget* active = QApplication::activeWindow();
    const bool focusIsOurs = focus && (focus->window() == m_window || focus->window() == active);
    QWidget* receiver = focusIsOurs ? focus : m_window.data();
    // A press that the program sends itself goes through Qt's shortcut matching
    // first (QApplication does that for every press not from the window
    // system), with Qt's own rules of context: the focus widget's shortcuts,
    // its parents', the window's. Only a press that runs none reaches the widget.
    QKeyEvent translated(QEvent::KeyPress, latin, event.modifiers(), event.nativeScanCode(), event.nativeVirtualKey(),
                         event.nativeModifiers(), event.text(), event.isAutoRepeat(),
                         static_cast<quint16>(event.count()));
    QCoreApplication::sendEvent(receiver, &translated);
    return true;
}

bool LayoutIndependentKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !IsOurWindow(watched)) return false;
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (!NeedsLatinKey(key) || !m_latinKey) return false;
    const std::optional<Qt::Key> latin = m_latinKey(key);
    if (!latin) return false;
    return Redeliver(key, *latin);
}
