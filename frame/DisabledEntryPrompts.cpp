/*
 * Filters the events of each watched menu and turns pointer movement into calls of the callback:
 * the status tip when the pointer reaches a greyed entry, an empty string when it leaves one.
 * m_shown remembers that entry, so the callback runs on changes and not on each mouse move.
 */
#include "frame/DisabledEntryPrompts.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>

DisabledEntryPrompts::DisabledEntryPrompts(std::function<void(const QString&)> show, QObject* parent)
    : QObject(parent), m_show(std::move(show)) {
}

void DisabledEntryPrompts::Watch(QMenu* menu) {
    menu->installEventFilter(this);
}

QString DisabledEntryPrompts::Prompt() const {
    return m_shown ? m_shown->statusTip() : QString();
}

bool DisabledEntryPrompts::eventFilter(QObject* watched, QEvent* event) {
    auto* menu = qobject_cast<QMenu*>(watched);
    if (!menu) return false;
    switch (event->type()) {
    case QEvent::MouseMove: PointerAt(menu->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint())); break;
    case QEvent::Leave:
    case QEvent::Hide: End(); break;
    default: break;
    }
    // The events are only observed; the menu must still handle them itself.
    return false;
}

void DisabledEntryPrompts::PointerAt(QAction* entry) {
    const bool greyedWithPrompt =
        entry && !entry->isSeparator() && !entry->isEnabled() && !entry->statusTip().isEmpty();
    if (!greyedWithPrompt) {
        // An entry that can be chosen brings its own prompt, right after this.
        End();
        return;
    }
    if (m_shown == entry) return;
    m_shown = entry;
    m_show(entry->statusTip());
}

void DisabledEntryPrompts::End() {
    if (!m_shown) return;
    // Cleared before the callback, so that Prompt() asked from within it is already empty.
    m_shown = nullptr;
    m_show(QString());
}
