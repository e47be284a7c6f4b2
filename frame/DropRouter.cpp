/*
 * Installs one event filter on the window to follow its acceptDrops state and, while that is on, a
 * second on the application to see drags over the child widgets. FollowConsent() switches the
 * second one and m_watching together; RouteDrag() then claims the drags that carry a local file
 * and queues the call that opens it.
 */
#include "frame/DropRouter.h"

#include "frame/FilePaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace {

// The first local file among dragged data, as a native path of any length;
// empty when the data bring none.
QString FirstLocalFile(const QMimeData* data) {
    if (!data || !data->hasUrls()) return {};
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) return LocalPathOfUrl(url);
    return {};
}

bool IsDragEvent(QEvent::Type type) {
    return type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop;
}

}  // namespace

DropRouter::DropRouter(QWidget* window, std::function<void(const QString& path)> open)
    : QObject(window), m_window(window), m_open(std::move(open)) {
    // The window says when it starts or stops accepting drops.
    window->installEventFilter(this);
    FollowConsent();
}

DropRouter::~DropRouter() {
    // The application object may already be gone when the window is destroyed, hence the test of
    // the instance.
    if (QCoreApplication* app = QCoreApplication::instance(); app && m_watching) app->removeEventFilter(this);
}

void DropRouter::FollowConsent() {
    const bool consent = m_window && m_window->acceptDrops();
    if (consent == m_watching) return;
    if (consent)
        QCoreApplication::instance()->installEventFilter(this);
    else
        QCoreApplication::instance()->removeEventFilter(this);
    m_watching = consent;
}

bool DropRouter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::AcceptDropsChange && watched == m_window.data()) {
        FollowConsent();
        return false;
    }
    return m_watching && IsDragEvent(event->type()) && RouteDrag(watched, event);
}

bool DropRouter::RouteDrag(QObject* watched, QEvent* event) {
    const auto* widget = qobject_cast<QWidget*>(watched);
    // Drags over other top-level windows, dialogs included, go their normal way.
    if (!widget || widget->window() != m_window) return false;
    auto* drop = static_cast<QDropEvent*>(event);  // the enter and move events are drop events too
    const QString path = FirstLocalFile(drop->mimeData());
    if (path.isEmpty()) return false;
    // Enter and move events must be accepted too, or Qt would not deliver the drop.
    drop->acceptProposedAction();
    // Queued with this object as context, so the call is dropped if the router is destroyed first.
    if (event->type() == QEvent::Drop)
        QMetaObject::invokeMethod(
            this,
            [this, path] {
                if (m_open) m_open(path);
            },
            Qt::QueuedConnection);
    return true;
}
