/*
 * Compares the file's identity as Remember stored it with a fresh reading from disk. While no
 * identity is held, every query answers false. ChangedSinceLastAsked also records what it has
 * reported, while ChangedOnDisk and Gone can be asked repeatedly.
 */
#include "frame/KnownFile.h"

#include "frame/FilePaths.h"

#include <QEvent>

#include <utility>

void KnownFile::Remember(const QString& path) {
    m_shownPath = path;
    m_path = ModelPath(path);
    // Stays empty when the path yields no identity, though Path() still returns it.
    m_identity = IdentityOfPath(m_path);
    m_seen.reset();
    m_goneSeen = false;
}

bool KnownFile::Is(const QString& path) const {
    return m_identity && ModelPath(path) == m_path;
}

void KnownFile::Forget() {
    m_shownPath.clear();
    m_path.clear();
    m_identity.reset();
    m_seen.reset();
    m_goneSeen = false;
}

bool KnownFile::ChangedOnDisk() const {
    if (!m_identity) return false;
    const std::optional<FileIdentity> now = IdentityOfPath(m_path);
    return !now || !now->SameVersionAs(*m_identity);
}

bool KnownFile::Gone() const {
    return m_identity && !IdentityOfPath(m_path);
}

bool KnownFile::ChangedSinceLastAsked() {
    if (!m_identity) return false;
    const std::optional<FileIdentity> now = IdentityOfPath(m_path);
    if (!now) {
        const bool first = !m_goneSeen;
        m_goneSeen = true;
        return first;
    }
    // A file that is back makes its next disappearance news again.
    m_goneSeen = false;
    // With A remembered, finding B gives true once, then false until a version C appears.
    if (now->SameVersionAs(*m_identity) || (m_seen && now->SameVersionAs(*m_seen))) return false;
    m_seen = now;
    return true;
}

WindowActivationWatch::WindowActivationWatch(QObject* window, std::function<void()> activated)
    : QObject(window), m_activated(std::move(activated)) {
    window->installEventFilter(this);
}

bool WindowActivationWatch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowActivate && m_activated) m_activated();
    return QObject::eventFilter(watched, event);
}
