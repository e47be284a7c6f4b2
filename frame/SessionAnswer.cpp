#include "frame/SessionAnswer.h"

#include <QCoreApplication>
#include <QEvent>

SessionAnswer::~SessionAnswer() {
    Withdraw();
}

void SessionAnswer::Give() {
    if (m_stands) return;
    m_stands = true;
    QCoreApplication::instance()->installEventFilter(this);
}

void SessionAnswer::Withdraw() {
    if (!m_stands) return;
    m_stands = false;
    // Safe from inside eventFilter as well.
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool SessionAnswer::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    // A shortcut is offered before its key is pressed: an accelerator counts too.
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress: Withdraw(); break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}
