// The main toolbar: flat buttons of a fixed size, a drop-down arrow on the
// buttons that ask for one, movable to every edge and floatable, and
// rearranged by the user in the customization dialog that a double-click on
// the bar opens. The arrangement lives only as long as the bar.
#pragma once

#include <QHash>
#include <QSize>
#include <QToolBar>

#include <vector>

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

    // The button that shows `commandId`, null when it is not on the bar.
    QToolButton* Button(int commandId) const;

    // Opens the customization dialog (modal).
    void Customize();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void StyleButtons();

    std::vector<int> m_customizable;
    QHash<int, QAction*> m_actions;
    std::vector<int> m_arrangement;
    std::vector<int> m_default;
    QHash<int, QMenu*> m_dropDowns;
    QSize m_imageSize{26, 22};
};
