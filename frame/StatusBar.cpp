#include "frame/StatusBar.h"

#include "frame/LockKeys.h"
#include "res/Strings.h"
#include "res/resource.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>

CStatusBar::CStatusBar(QWidget* parent)
    : QStatusBar(parent), m_message(new QLabel(res::IdleMessage(), this)), m_lockKeys(&QueryLockKeys) {
    setObjectName(QStringLiteral("statusBar"));
    setSizeGripEnabled(true);
    // Prompts never go through QStatusBar's temporary message, which hides the
    // pane's widgets and draws over them: this label draws every text alike,
    // so going from one prompt to the next never shows anything in between.
    m_message->setObjectName(QStringLiteral("messagePane"));
    m_message->setTextFormat(Qt::PlainText);
    // A long note must not widen the window; it is cut at the pane's edge.
    m_message->setMinimumWidth(1);
    m_message->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    addWidget(m_message, 1);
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

CStatusBar::~CStatusBar() {
    qApp->removeEventFilter(this);
}

QString CStatusBar::MessageText() const {
    return m_message->text();
}

void CStatusBar::ShowPrompt(const QString& prompt) {
    m_prompt = prompt;
    ShowMessage();
}

void CStatusBar::SetNote(const QString& note) {
    m_note = note;
    // A new note shows at once, also while the pointer still rests on the
    // button that gave the command; the next prompt covers it again.
    if (!note.isEmpty()) m_prompt.clear();
    ShowMessage();
}

void CStatusBar::ShowMessage() {
    const QString& shown = !m_prompt.isEmpty() ? m_prompt : !m_note.isEmpty() ? m_note : res::IdleMessage();
    m_message->setText(shown);
    // A note cut at the pane's edge can still be read whole.
    m_message->setToolTip(m_prompt.isEmpty() && !m_note.isEmpty() ? m_note : QString());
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
    const bool on[] = {state.known && state.capsLock, state.known && state.numLock, state.known && state.scrollLock};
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
    case QEvent::FocusIn: return watched->isWindowType();
    default: return false;
    }
}

bool CStatusBar::eventFilter(QObject* watched, QEvent* event) {
    // Reading the state is a round trip to the window server: only where it can have changed.
    if (ChangesLockKeys(watched, event)) RefreshIndicators();
    return QStatusBar::eventFilter(watched, event);
}
