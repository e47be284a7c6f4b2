#include "frame/TreeContextMenu.h"

#include "res/Commands.h"
#include "res/Images.h"
#include "res/resource.h"
#include "tree/TemplateTree.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QStatusTipEvent>

TreeContextMenu::TreeContextMenu(CTemplateTree& tree, QWidget& parent, RunCommand run)
    : QObject(&parent), m_tree(tree), m_menu(new QMenu(&parent)), m_run(std::move(run)) {
    m_menu->setObjectName(QStringLiteral("treeContextMenu"));
    Build();
    // Right clicks reach the viewport, the menu key and Shift+F10 the tree.
    m_tree.setContextMenuPolicy(Qt::DefaultContextMenu);
    m_tree.installEventFilter(this);
    m_tree.viewport()->installEventFilter(this);
}

void TreeContextMenu::Build() {
    for (const int id : res::TreeContextMenu()) {
        if (id == ID_SEPARATOR) {
            m_menu->addSeparator();
            continue;
        }
        const res::Command* command = res::FindCommand(id);
        if (!command) continue;
        auto* action = m_menu->addAction(res::ContextMenuText(*command));
        action->setObjectName(QStringLiteral("context%1").arg(id));
        action->setData(id);
        action->setStatusTip(command->prompt.toString());
        if (command->menuImage) action->setIcon(QIcon(res::MenuImage(command->menuImage)));
        action->setIconVisibleInMenu(true);
        connect(action, &QAction::triggered, this, [this, id] {
            if (m_run) m_run(id);
        });
    }
    // A menu that no menu bar opened has no widget to send its prompts to: the
    // window that holds it shows them, and the idle text once it closes.
    connect(m_menu, &QMenu::hovered, this, [this](QAction* action) { ShowPrompt(action->statusTip()); });
    connect(m_menu, &QMenu::aboutToHide, this, [this] { ShowPrompt(QString()); });
}

void TreeContextMenu::ShowPrompt(const QString& prompt) {
    QStatusTipEvent tip(prompt);
    if (QWidget* window = m_menu->parentWidget()) QCoreApplication::sendEvent(window, &tip);
}

bool TreeContextMenu::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ContextMenu) {
        const auto& menuEvent = static_cast<const QContextMenuEvent&>(*event);
        if (menuEvent.reason() == QContextMenuEvent::Mouse && watched == m_tree.viewport()) {
            const QPoint at = menuEvent.pos();
            OpenAt(&at);
        } else {
            OpenAt(nullptr);
        }
        return true;
    }
#ifndef _WIN32
    // Windows turns Shift+F10 into a context menu event by itself; X11 and
    // Wayland only the menu key.
    if (event->type() == QEvent::KeyPress && watched == &m_tree) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (key.key() == Qt::Key_F10 && (key.modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
            OpenAt(nullptr);
            return true;
        }
    }
#endif
    return false;
}

void TreeContextMenu::OpenAt(const QPoint* viewportPos) {
    TreeItem item;
    QPoint at;
    if (viewportPos) {
        // Only an item opens the menu, and it becomes the selection first.
        item = m_tree.ItemFromIndex(m_tree.indexAt(*viewportPos));
        if (!item) return;
        m_tree.SelectItem(item);
        at = *viewportPos;
    } else {
        item = m_tree.GetSelectedItem();
        if (!item) return;
        static_cast<QAbstractItemView&>(m_tree).scrollTo(m_tree.IndexOf(item));
        at = m_tree.visualRect(m_tree.IndexOf(item)).bottomLeft();
    }
    m_menu->popup(m_tree.viewport()->mapToGlobal(at));
}
