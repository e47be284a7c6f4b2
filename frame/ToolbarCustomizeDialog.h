// The toolbar's customization dialog, as adjustable toolbars offer it: the
// buttons that may be added (each command of the customization table that is
// not on the bar, and always a separator) beside the buttons of the bar, with
// Add, Remove, Move up, Move down and Reset. Every change applies to the bar at once.
#pragma once

#include <QDialog>

#include <vector>

class CCoolToolBar;
class QListWidget;
class QPushButton;

class CToolbarCustomizeDialog : public QDialog {
    Q_OBJECT
public:
    CToolbarCustomizeDialog(CCoolToolBar& toolBar, QWidget* parent = nullptr);

    QListWidget* AvailableList() const { return m_available; }
    QListWidget* ToolbarList() const { return m_current; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* RemoveButton() const { return m_remove; }
    QPushButton* UpButton() const { return m_up; }
    QPushButton* DownButton() const { return m_down; }
    QPushButton* ResetButton() const { return m_reset; }

private:
    void Fill();
    void Apply(std::vector<int> buttons, int selectRow);
    void UpdateButtons();
    void OnAdd();
    void OnRemove();
    void OnMove(int delta);
    void OnReset();

    CCoolToolBar& m_toolBar;
    QListWidget* m_available;
    QListWidget* m_current;
    QPushButton* m_add;
    QPushButton* m_remove;
    QPushButton* m_up;
    QPushButton* m_down;
    QPushButton* m_reset;
};
