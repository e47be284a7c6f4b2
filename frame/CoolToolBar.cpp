#include "frame/CoolToolBar.h"

#include "frame/ToolbarCustomizeDialog.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>

CCoolToolBar::CCoolToolBar(QWidget* parent) : QToolBar(parent) {
    setObjectName(QStringLiteral("toolBar"));
    setMovable(true);
    setFloatable(true);
    setAllowedAreas(Qt::AllToolBarAreas);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(m_imageSize);
}

void CCoolToolBar::SetCustomizationTable(std::vector<int> commandIds, QHash<int, QAction*> actions) {
    m_customizable = std::move(commandIds);
    m_actions = std::move(actions);
}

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
}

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
    QAction* action = m_actions.value(commandId);
    return action ? qobject_cast<QToolButton*>(widgetForAction(action)) : nullptr;
}

void CCoolToolBar::StyleButtons() {
    for (int id : m_arrangement) {
        QToolButton* button = id ? Button(id) : nullptr;
        if (!button) continue;
        button->setAutoRaise(true);
        QSize size = ButtonSize();
        if (QMenu* menu = m_dropDowns.value(id)) {
            button->setMenu(menu);
            button->setPopupMode(QToolButton::MenuButtonPopup);
            // The arrow is a part of its own beside the button.
            size.rwidth() += style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, button);
        }
        button->setFixedSize(size);
    }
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
    // A floating bar is a window of its own, where status tips stop; the
    // prompts belong in the frame's status bar all the same.
    if (event->type() == QEvent::StatusTip && isWindow() && parentWidget()) {
        QCoreApplication::sendEvent(parentWidget(), event);
        return true;
    }
    return QToolBar::event(event);
}
