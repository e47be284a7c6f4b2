/*
 * Shows the buttons of a CCoolToolBar in a tool window whose width the user picks and whose height
 * is computed. Rebuild makes fresh buttons from the bar's arrangement, sets the width limits and
 * calls FitHeight, which runs again on each resize. An event filter on the grip and on the area
 * behind the buttons turns mouse events into window moves and signals; docking and customizing are
 * left to whoever listens. m_dragging and m_doubleClicked carry the grip's state from one mouse
 * event to the next.
 */
#include "frame/FloatingToolBar.h"

#include "frame/ButtonFlowLayout.h"
#include "frame/CoolToolBar.h"
#include "res/Strings.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>

namespace {

// The width limits and FitHeight count on this value too, so the grip must keep exactly this
// width.
constexpr int kGripWidth = 10;
constexpr int kSeparatorWidth = 6;

// Draws the style's toolbar handle; the floating bar's own caption-like part.
class GripHandle : public QWidget {
public:
    explicit GripHandle(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("floatingToolBarGrip"));
        setFixedWidth(kGripWidth);
        setCursor(Qt::SizeAllCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QStyleOption option;
        option.initFrom(this);
        option.state |= QStyle::State_Horizontal;
        style()->drawPrimitive(QStyle::PE_IndicatorToolBarHandle, &option, &painter, this);
    }
};

class SeparatorLine : public QWidget {
public:
    SeparatorLine(QWidget* parent, int height) : QWidget(parent) { setFixedSize(kSeparatorWidth, height); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QStyleOption option;
        option.initFrom(this);
        option.state |= QStyle::State_Horizontal;
        style()->drawPrimitive(QStyle::PE_IndicatorToolBarSeparator, &option, &painter, this);
    }
};

}  // namespace

CFloatingToolBar::CFloatingToolBar(CCoolToolBar& bar, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_bar(bar),
      m_grip(new GripHandle(this)),
      m_buttonArea(new QWidget(this)),
      m_flow(new ButtonFlowLayout(m_buttonArea)) {
    setObjectName(QStringLiteral("floatingToolBar"));
    setWindowTitle(res::text::kToolbarCaption.toString());
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_grip);
    layout->addWidget(m_buttonArea, 1);
    m_grip->installEventFilter(this);
    m_buttonArea->installEventFilter(this);
    Rebuild();
}

void CFloatingToolBar::Rebuild() {
    // takeAt hands over the layout item, but its widget is still a child of m_buttonArea and has
    // to be deleted separately. Pointers got from Button() before this are dangling afterwards.
    while (QLayoutItem* item = m_flow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_buttons.clear();
    for (int id : m_bar.Arrangement()) {
        // Shown at once, so that the layout places them now and not after
        // the event loop has shown them.
        if (id == 0) {
            auto* separator = new SeparatorLine(m_buttonArea, m_bar.ButtonSize().height());
            separator->show();
            m_flow->AddSeparator(separator);
            continue;
        }
        QAction* action = m_bar.CommandAction(id);
        // A command without an action gets no button, and Button() gives null for it.
        if (!action) continue;
        auto* button = new QToolButton(m_buttonArea);
        // setDefaultAction takes over the action's text, icon and tip, so StyleButton comes after
        // it and has the last word.
        button->setDefaultAction(action);
        button->setIconSize(m_bar.iconSize());
        m_bar.StyleButton(button, id);
        button->show();
        m_flow->addWidget(button);
        m_buttons.insert(id, button);
    }
    // Wide enough for the widest button, one row at most as wide as all of them.
    setMinimumWidth(kGripWidth + m_flow->minimumSize().width());
    setMaximumWidth(kGripWidth + m_flow->sizeHint().width());
    // Must follow the two limits, because FitHeight clamps the width to them.
    FitHeight();
    m_flow->activate();
}

int CFloatingToolBar::Rows() const {
    return m_flow->RowsAt(m_buttonArea->width());
}

void CFloatingToolBar::FitHeight() {
    const int width = std::clamp(this->width(), minimumWidth(), maximumWidth());
    // The outer layout has no margins or spacing, so the buttons get everything but the grip: at a
    // width of 210 they wrap within 200.
    const int height = m_flow->heightForWidth(width - kGripWidth);
    // The width is the user's; the height is what the rows need at it.
    setFixedHeight(height);
}

void CFloatingToolBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Changing the height sends another resize event; the width is then the same, so the second
    // pass sets the same height and the chain ends.
    FitHeight();
}

void CFloatingToolBar::closeEvent(QCloseEvent* event) {
    event->accept();
    // Qt hides the window only after this handler returns, so it is still visible when Closed goes
    // out.
    emit Closed();
}

bool CFloatingToolBar::event(QEvent* event) {
    // The prompts of its buttons belong in the main window's status bar.
    if (event->type() == QEvent::StatusTip && parentWidget()) {
        // Qt does not pass a status tip beyond the window it arose in, so it is handed to the
        // owner here.
        QCoreApplication::sendEvent(parentWidget(), event);
        return true;
    }
    return QWidget::event(event);
}

bool CFloatingToolBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_buttonArea) {
        // SeparatorLine handles no mouse events, so a double-click on one is passed up to the area
        // and counts as well.
        if (event->type() == QEvent::MouseButtonDblClick &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            emit CustomizeRequested();
            return true;
        }
        return false;
    }
    if (watched != m_grip) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return false;
        m_dragging = true;
        // Keeps the grabbed point under the pointer: pressed at (500, 300) with the window at
        // (480, 290), the offset is (20, 10), and a move to (530, 310) puts the window at (510,
        // 300).
        m_dragOffset = mouse->globalPosition().toPoint() - pos();
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_dragging) return false;
        move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - m_dragOffset);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        // The window goes away only once the button is up again: a window
        // hidden under a pressed button never hears of its release.
        if (m_doubleClicked) {
            m_doubleClicked = false;
            emit GripDoubleClicked();
            return true;
        }
        if (!m_dragging) return false;
        m_dragging = false;
        emit GripReleased(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return true;
    }
    // Qt sends press, release, double-click, release. GripReleased has therefore already gone out
    // for the first click, and GripDoubleClicked follows at the second release; moves in between
    // do not drag the window.
    case QEvent::MouseButtonDblClick:
        m_dragging = false;
        m_doubleClicked = true;
        return true;
    default: return false;
    }
}
