/*
 * Runs the main toolbar in its two states: docked as a normal QToolBar, or hidden while a separate
 * CFloatingToolBar shows the buttons. Float and Dock switch between them, and m_floatingShown says
 * which one holds, so Button, ShowBar and IsBarShown act on the right window. m_arrangement and
 * m_dropDowns describe the buttons for both, and a change to either restyles the docked bar and
 * rebuilds the floating one. m_dockedArea remembers the edge to return to.
 */
#include "frame/CoolToolBar.h"

#include "frame/FloatingToolBar.h"
#include "frame/ToolbarCustomizeDialog.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

CCoolToolBar::CCoolToolBar(QWidget* parent) : QToolBar(parent) {
    setObjectName(QStringLiteral("toolBar"));
    setMovable(true);
    setFloatable(true);
    setAllowedAreas(Qt::AllToolBarAreas);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(m_imageSize);
}

// Must come before SetArrangement, which drops ids that have no action here. The buttons already
// on the bar are not rebuilt by this call.
void CCoolToolBar::SetCustomizationTable(std::vector<int> commandIds, QHash<int, QAction*> actions) {
    m_customizable = std::move(commandIds);
    m_actions = std::move(actions);
}

// Empties the bar and fills it again in the given order. An id without an action is left out of
// m_arrangement as well: {5, 0, 99} with no action for 99 is kept as {5, 0}.
void CCoolToolBar::SetArrangement(const std::vector<int>& buttons) {
    // Separators belong to the bar; the command actions to the frame.
    for (QAction* action : actions()) {
        removeAction(action);
        if (action->isSeparator() && action->parent() == this) delete action;
    }
    m_arrangement.clear();
    for (int id : buttons) {
        if (id == 0) {
            addSeparator();
        } else if (QAction* action = m_actions.value(id)) {
            addAction(action);
        } else {
            continue;
        }
        m_arrangement.push_back(id);
    }
    StyleButtons();
    if (m_floating) m_floating->Rebuild();
}

// The menu is kept by command, not by button, so it survives a rearrangement and may be set while
// the command is off the bar.
void CCoolToolBar::SetDropDown(int commandId, QMenu* menu) {
    m_dropDowns.insert(commandId, menu);
    StyleButtons();
}

void CCoolToolBar::SetImageSize(QSize imageSize) {
    m_imageSize = imageSize;
    setIconSize(imageSize);
    StyleButtons();
}

QToolButton* CCoolToolBar::Button(int commandId) const {
    if (IsFloatingWindow()) return m_floating->Button(commandId);
    QAction* action = m_actions.value(commandId);
    return action ? qobject_cast<QToolButton*>(widgetForAction(action)) : nullptr;
}

void CCoolToolBar::StyleButton(QToolButton* button, int commandId) const {
    button->setAutoRaise(true);
    // With the default image of 26 by 22 a plain button is 34 by 28; a style whose arrow is 12
    // wide makes a drop-down button 46 by 28.
    QSize size = ButtonSize();
    if (QMenu* menu = m_dropDowns.value(commandId)) {
        button->setMenu(menu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
        // The arrow is a part of its own beside the button.
        size.rwidth() += style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, button);
    }
    button->setFixedSize(size);
}

// Adding an action to the bar makes a new button for it, so size and arrow have to be applied
// again after every rearrangement.
void CCoolToolBar::StyleButtons() {
    for (int id : m_arrangement) {
        QAction* action = id ? m_actions.value(id) : nullptr;
        if (auto* button = action ? qobject_cast<QToolButton*>(widgetForAction(action)) : nullptr)
            StyleButton(button, id);
    }
    if (m_floating) m_floating->Rebuild();
}

QMainWindow* CCoolToolBar::Host() const {
    return qobject_cast<QMainWindow*>(parentWidget());
}

// The pointer alone is not enough, because Dock only hides the window and keeps it for the next
// Float. The answer stays true while a floating bar is hidden, so ShowBar brings back the floating
// window and not the docked bar.
bool CCoolToolBar::IsFloatingWindow() const {
    return m_floating && m_floatingShown;
}

void CCoolToolBar::Float(QPoint topLeft) {
    // The window is made and connected once; later calls reuse it, which also keeps the signals
    // from being connected twice.
    if (!m_floating) {
        m_floating = new CFloatingToolBar(*this, window());
        connect(m_floating, &CFloatingToolBar::GripReleased, this, &CCoolToolBar::OnGripReleased);
        connect(m_floating, &CFloatingToolBar::GripDoubleClicked, this, [this] { Dock(m_dockedArea); });
        connect(m_floating, &CFloatingToolBar::CustomizeRequested, this, &CCoolToolBar::Customize);
        connect(m_floating, &CFloatingToolBar::Closed, this, [this] { emit BarShownChanged(false); });
    }
    // The docked bar keeps its place in the window's layout, out of sight.
    if (QMainWindow* host = Host(); host && isFloating()) host->addToolBar(m_dockedArea, this);
    setVisible(false);
    m_floatingShown = true;
    m_floating->Rebuild();
    m_floating->resize(m_floating->maximumWidth(), m_floating->height());
    m_floating->move(topLeft);
    m_floating->show();
    m_floating->raise();
}

void CCoolToolBar::Dock(Qt::ToolBarArea area) {
    // Kept for a double-click on the grip, which docks the bar at the edge used last.
    m_dockedArea = area;
    m_floatingShown = false;
    if (m_floating) m_floating->hide();
    if (QMainWindow* host = Host()) host->addToolBar(area, this);
    setVisible(true);
}

std::optional<Qt::ToolBarArea> CCoolToolBar::DockAreaAt(QPoint globalPos) const {
    const QMainWindow* host = Host();
    if (!host) return std::nullopt;
    // Near an edge of the client area, inside or just outside it.
    constexpr int kReach = 24;
    const QRect client(host->mapToGlobal(QPoint(0, 0)), host->size());
    if (!client.adjusted(-kReach, -kReach, kReach, kReach).contains(globalPos)) return std::nullopt;
    // Distances are negative outside the client area, so they are compared by size alone. For a
    // client of 800 by 600 at (100, 100), the point (95, 300) gives top 200, bottom 399, left -5
    // and right 804: the left edge wins. On a tie the earlier entry wins, so top goes before left
    // in a corner.
    const int distances[] = {globalPos.y() - client.top(), client.bottom() - globalPos.y(),
                             globalPos.x() - client.left(), client.right() - globalPos.x()};
    const Qt::ToolBarArea areas[] = {Qt::TopToolBarArea, Qt::BottomToolBarArea, Qt::LeftToolBarArea,
                                     Qt::RightToolBarArea};
    const auto nearest = std::min_element(std::begin(distances), std::end(distances),
                                          [](int a, int b) { return std::abs(a) < std::abs(b); });
    // The first test lets through the whole inside of the window; this one refuses points in its
    // middle, such as (500, 400) in the same window.
    if (std::abs(*nearest) > kReach) return std::nullopt;
    return areas[nearest - std::begin(distances)];
}

void CCoolToolBar::OnGripReleased(QPoint globalPos) {
    // Let go away from every edge, the floating window simply stays where it is.
    if (const auto area = DockAreaAt(globalPos)) Dock(*area);
}

bool CCoolToolBar::IsBarShown() const {
    // isHidden tells the widget's own state, so a docked bar counts as shown even while its main
    // window is not on the screen.
    return IsFloatingWindow() ? !m_floating->isHidden() : !isHidden();
}

void CCoolToolBar::ShowBar(bool show) {
    if (IsFloatingWindow())
        m_floating->setVisible(show);
    else
        setVisible(show);
}

void CCoolToolBar::Customize() {
    CToolbarCustomizeDialog dialog(*this, window());
    dialog.exec();
}

void CCoolToolBar::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        Customize();
        return;
    }
    QToolBar::mouseDoubleClickEvent(event);
}

bool CCoolToolBar::event(QEvent* event) {
    // While Qt drags the bar off its edge it is a window of its own, where
    // status tips stop; the prompts belong in the frame's status bar all the same.
    if (event->type() == QEvent::StatusTip && isWindow() && parentWidget()) {
        QCoreApplication::sendEvent(parentWidget(), event);
        return true;
    }
    // The edge is noted at the press, before a drag can take the bar away from it. Float puts the
    // hidden bar back there.
    if (event->type() == QEvent::MouseButtonPress && !isFloating())
        if (const QMainWindow* host = Host()) m_dockedArea = host->toolBarArea(this);
    const bool handled = QToolBar::event(event);
    // A drag that let the bar go away from every edge leaves it floating:
    // from then on it floats in a window with a caption, where it was let go.
    if (event->type() == QEvent::MouseButtonRelease && isFloating())
        QTimer::singleShot(0, this, [this] {
            // Runs from the event loop once the release has been dealt with, so the bar is not
            // moved into the layout and hidden in the middle of its own event. By then it may have
            // docked, hence the second look.
            if (isFloating()) Float(geometry().topLeft());
        });
    return handled;
}
