// The toolbar while it floats: a tool window of the main window with a caption
// of its own, holding the same buttons. The user may make it narrower or
// wider; its buttons wrap onto as many rows as the width needs, and the height
// follows. The grip at its left edge docks it: drag the grip onto an edge of
// the window's client area, or double-click it to dock where it was last.
// Closing it hides the toolbar, as the View menu's entry does.
#pragma once

#include <QHash>
#include <QWidget>

class ButtonFlowLayout;
class CCoolToolBar;
class QToolButton;

class CFloatingToolBar : public QWidget {
    Q_OBJECT
public:
    CFloatingToolBar(CCoolToolBar& bar, QWidget* owner);

    // Takes the buttons of the bar's arrangement afresh.
    void Rebuild();
    QToolButton* Button(int commandId) const { return m_buttons.value(commandId); }
    // How many rows the buttons take now.
    int Rows() const;
    QWidget* Grip() const { return m_grip; }

signals:
    // The grip was dragged and let go at `globalPos`.
    void GripReleased(QPoint globalPos);
    void GripDoubleClicked();
    // A double-click between the buttons, as on the docked bar.
    void CustomizeRequested();
    // The caption's close button.
    void Closed();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The height the rows need at the current width.
    void FitHeight();

    CCoolToolBar& m_bar;
    QWidget* m_grip;
    QWidget* m_buttonArea;
    ButtonFlowLayout* m_flow;
    QHash<int, QToolButton*> m_buttons;
    QPoint m_dragOffset;
    bool m_dragging = false;
    bool m_doubleClicked = false;
};
