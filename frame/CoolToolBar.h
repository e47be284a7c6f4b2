// The main toolbar: flat buttons of a fixed size, a drop-down arrow on the
// buttons that ask for one, movable to every edge and floatable, and
// rearranged by the user in the customization dialog that a double-click on
// the bar opens. The arrangement lives only as long as the bar.
//
// Floating, the bar is a tool window with a caption (CFloatingToolBar) that
// can be resized and wraps its buttons onto rows: a QToolBar floats without
// either. Dragging the bar off its edge floats it there; the floating window's
// grip docks it again.
#pragma once

#include <QHash>
#include <QMainWindow>
#include <QSize>
#include <QToolBar>

#include <optional>
#include <vector>

class CFloatingToolBar;
class QAction;
class QMenu;
class QToolButton;

class CCoolToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit CCoolToolBar(QWidget* parent = nullptr);

    // The commands the user may place (in image order), with their actions.
    void SetCustomizationTable(std::vector<int> commandIds, QHash<int, QAction*> actions);
    const std::vector<int>& CustomizationTable() const { return m_customizable; }
    QAction* CommandAction(int id) const { return m_actions.value(id); }

    // The buttons in order; 0 is a separator.
    void SetArrangement(const std::vector<int>& buttons);
    const std::vector<int>& Arrangement() const { return m_arrangement; }
    void SetDefaultArrangement(std::vector<int> buttons) { m_default = std::move(buttons); }
    const std::vector<int>& DefaultArrangement() const { return m_default; }

    // The command's button gets a separate arrow that opens `menu`.
    void SetDropDown(int commandId, QMenu* menu);
    // Image size; buttons are the image plus (8, 6).
    void SetImageSize(QSize imageSize);
    QSize ButtonSize() const { return m_imageSize + QSize(8, 6); }

    // The button that shows `commandId` where the bar is now (docked or
    // floating), null when it is not on the bar.
    QToolButton* Button(int commandId) const;
    // Gives a button of the bar its size and, for a drop-down command, its arrow.
    void StyleButton(QToolButton* button, int commandId) const;

    // Floating: the window that holds the buttons, its top-left corner at `topLeft`.
    void Float(QPoint topLeft);
    // Docked at `area` of the window it belongs to.
    void Dock(Qt::ToolBarArea area);
    bool IsFloatingWindow() const;
    CFloatingToolBar* FloatingWindow() const { return m_floating; }
    // The edge of the client area that a bar let go at `globalPos` docks at.
    std::optional<Qt::ToolBarArea> DockAreaAt(QPoint globalPos) const;

    // Shown or hidden as the View menu asks, docked or floating.
    bool IsBarShown() const;
    void ShowBar(bool show);

    // Opens the customization dialog (modal).
    void Customize();

signals:
    // The bar was shown or hidden other than through ShowBar (its floating
    // window was closed).
    void BarShownChanged(bool shown);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void StyleButtons();
    QMainWindow* Host() const;
    void OnGripReleased(QPoint globalPos);

    std::vector<int> m_customizable;
    QHash<int, QAction*> m_actions;
    std::vector<int> m_arrangement;
    std::vector<int> m_default;
    QHash<int, QMenu*> m_dropDowns;
    QSize m_imageSize{26, 22};
    CFloatingToolBar* m_floating = nullptr;
    bool m_floatingShown = false;  // floating now (in its own window)
    Qt::ToolBarArea m_dockedArea = Qt::TopToolBarArea;
};
