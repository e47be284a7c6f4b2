// The tree's context menu. A right click on an item selects it and opens the
// menu there; the menu key and Shift+F10 open it at the selected item. Its
// entries run the window's commands through the one command path, each with
// its key shown and its status prompt.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QContextMenuEvent;
class QMenu;
class QPoint;
class CTemplateTree;

class TreeContextMenu : public QObject {
public:
    using RunCommand = std::function<void(int id)>;

    // The menu is a child of `parent`, so that its status prompts reach the
    // window's status bar.
    TreeContextMenu(CTemplateTree& tree, QWidget& parent, RunCommand run);

    // The menu, built once, for tests and for the window's own use.
    QMenu& Menu() const { return *m_menu; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The entries, from the resources' list of the menu.
    void Build();
    // Opens the menu for a click at `viewportPos`, or (keyboard) at the selection.
    void OpenAt(const QPoint* viewportPos);
    void ShowPrompt(const QString& prompt);

    CTemplateTree& m_tree;
    QPointer<QMenu> m_menu;
    RunCommand m_run;
};
