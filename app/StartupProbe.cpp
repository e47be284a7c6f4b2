#include "app/StartupProbe.h"

#include "tree/TemplateTree.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>

StartupProbe::StartupProbe(std::function<void(CTemplateTree&)> onTreeShown, QObject* parent)
    : QObject(parent), m_onTreeShown(std::move(onTreeShown)) {
    QCoreApplication::instance()->installEventFilter(this);
}

StartupProbe::~StartupProbe() {
    if (m_watching) QCoreApplication::instance()->removeEventFilter(this);
}

bool StartupProbe::eventFilter(QObject* watched, QEvent* event) {
    if (!m_watching || event->type() != QEvent::Paint) return false;
    // The paint events of a view go to its viewport.
    auto* tree = qobject_cast<CTemplateTree*>(watched->parent());
    if (tree == nullptr || watched != tree->viewport()) return false;
    m_watching = false;
    QCoreApplication::instance()->removeEventFilter(this);
    // Queued: it runs once this paint, and the flush that shows it, are over.
    QTimer::singleShot(0, this, [this, shown = QPointer<CTemplateTree>(tree)] {
        if (shown) m_onTreeShown(*shown);
    });
    return false;
}
