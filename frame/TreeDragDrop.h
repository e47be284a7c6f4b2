// Drag and drop in the tree. An item dragged beyond the system's drag distance
// (never a plain click) carries its subtree's block in the "VelmoraTree" format,
// as a copy to the clipboard does. While it is over the tree an indicator shows
// where it would land: onto an item (a line around it) it becomes that item's
// last child; between two items (a line) a sibling at that place. Over its own
// subtree nothing is shown and nothing would change. The view scrolls at its
// top and bottom edges and opens a closed item after a short hover; Esc ends
// the drag with nothing changed.
//
// Inside the window the item moves, or with Ctrl is copied; from another
// editor (or any program that offers the block) the subtree is copied in. Any
// other drop is refused quietly, except files, which the window's DropRouter
// opens as before. Every drop is one undo step of the window that takes it.
#pragma once

#include "model/SubtreePaste.h"
#include "model/Template.h"
#include "tree/TreeItem.h"

#include <QMimeData>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class CTemplateTree;
class QDropEvent;
class QWidget;

class TreeDragDrop : public QObject {
    Q_OBJECT
public:
    // Where a drop lands: `place` of the item at `target`.
    struct Landing {
        ItemAddress target = 0;
        PastePlace place = PastePlace::Beside;
        bool operator==(const Landing&) const = default;
    };
    struct Handlers {
        // The data of a dragged subtree; null when it cannot be written.
        std::function<std::unique_ptr<QMimeData>(ItemAddress item)> dragData;
        // A drag of this window's item `item` dropped here: moved, or copied.
        std::function<void(ItemAddress item, Landing landing, bool copy)> dropOwn;
        // A block from elsewhere dropped here: copied in.
        std::function<void(const QByteArray& block, Landing landing)> dropForeign;
    };
    // How long the pointer rests on a closed item before it opens.
    static constexpr int kHoverOpenMs = 700;
    // The band at the top and bottom edge in which the view scrolls.
    static constexpr int kScrollMargin = 16;

    TreeDragDrop(CTemplateTree& tree, QString mimeType, Handlers handlers);
    ~TreeDragDrop() override;

    // The indicator that shows where a drop lands (hidden while there is none).
    const QWidget& Indicator() const { return *m_indicator; }

signals:
    // A drag that started here is over, with the action the drop took
    // (Qt::IgnoreAction when it was cancelled or refused).
    void DragFinished(Qt::DropAction action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool OnMouse(QEvent* event);
    bool OnDrag(QEvent* event);
    void StartDrag();
    // A landing and what the indicator draws for it: a line between rows, or
    // a box around the row it goes under.
    struct Aim {
        Landing landing;
        QRect mark;
        bool box = false;
    };
    // Where a drop at `pos` (viewport coordinates) lands; nothing over the
    // dragged item's own subtree or in a tree without items.
    std::optional<Aim> AimAt(const QPoint& pos) const;
    bool IsOwnSubtree(TreeItem item) const;
    void ShowIndicator(const std::optional<Aim>& aim);
    void FollowHover(const QPoint& pos);
    void FollowEdges(const QPoint& pos);
    void EndHover();

    CTemplateTree& m_tree;
    // Compared with by address: the viewport's last events arrive while the
    // tree is being destroyed, when the tree can no longer be asked for it.
    const QObject* m_viewport;
    QString m_mimeType;
    Handlers m_handlers;
    QWidget* m_indicator;  // child of the viewport
    // The press that may become a drag.
    std::optional<QPoint> m_pressAt;
    TreeItem m_pressed;
    // The item of the drag that runs from here, while it runs.
    TreeItem m_dragged;
    // A drop of our own drag, done when the drag is over.
    std::optional<Landing> m_ownDrop;
    bool m_ownDropCopies = false;
    QTimer m_hoverTimer;
    TreeItem m_hoverItem;
    QTimer m_scrollTimer;
    int m_scrollStep = 0;
};
