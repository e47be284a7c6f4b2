#include "frame/StatusBar.h"

#include "frame/LockKeys.h"
#include "res/Strings.h"
#include "res/resource.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>

CStatusBar::CStatusBar(QWidget* parent)
    : QStatusBar(parent), m_idle(new QLabel(res::IdleMessage(), this)), m_lockKeys(&QueryLockKeys) {
    setObjectName(QStringLiteral("statusBar"));
    setSizeGripEnabled(true);
    // A normal widget: QStatusBar hides it while a prompt is shown, and shows it again after.
    addWidget(m_idle, 1);
    for (std::size_t i = 0; i < m_panes.size(); ++i) {
        const int id = kIndicators[i + 1];
        auto* pane = new QLabel(this);
        pane->setObjectName(res::LoadString(id));
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        pane->setAlignment(Qt::AlignCenter);
        // Wide enough for its text, whether the key is on or off.
        pane->setFixedWidth(pane->fontMetrics().horizontalAdvance(res::LoadString(id)) + 12);
        addPermanentWidget(pane);
        m_panes[i] = pane;
    }
    qApp->installEventFilter(this);
    RefreshIndicators();
}

CStatusBar::~CStatusBar() { qApp->removeEventFilter(this); }

QString CStatusBar::MessageText() const {
    const QString prompt = currentMessage();
    return prompt.isEmpty() ? m_idle->text() : prompt;
}

QLabel* CStatusBar::PaneLabel(int indicatorId) const {
    for (std::size_t i = 0; i < m_panes.size(); ++i)
        if (kIndicators[i + 1] == indicatorId) return m_panes[i];
    return nullptr;
}

QString CStatusBar::PaneText(int indicatorId) const {
    const QLabel* pane = PaneLabel(indicatorId);
    return pane ? pane->text() : QString();
}

void CStatusBar::SetLockKeySource(std::function<LockKeyState()> source) {
    m_lockKeys = std::move(source);
    RefreshIndicators();
}

void CStatusBar::RefreshIndicators() {
    const LockKeyState state = m_lockKeys ? m_lockKeys() : LockKeyState{};
    const bool on[] = {state.known && state.capsLock, state.known && state.numLock,
                       state.known && state.scrollLock};
    for (std::size_t i = 0; i < m_panes.size(); ++i)
        m_panes[i]->setText(on[i] ? res::LoadString(kIndicators[i + 1]) : QString());
}

bool CStatusBar::ChangesLockKeys(const QObject* watched, const QEvent* event) {
    switch (event->type()) {
        // A key reaches the application once, at the window that has the
        // keyboard, before Qt hands it down to a widget and up its parents.
        // Caps and Num Lock turn on at the press but off only at the release.
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        // A window takes the keyboard: the keys may have changed elsewhere meanwhile.
        case QEvent::FocusIn:
            return watched->isWindowType();
        default:
            return false;
    }
}

bool CStatusBar::eventFilter(QObject* watched, QEvent* event) {
    // Reading the state is a round trip to the window server: only where it can have changed.
    if (ChangesLockKeys(watched, event)) RefreshIndicators();
    return QStatusBar::eventFilter(watched, event);
}
