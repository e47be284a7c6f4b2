/*
 * Turns the viewport's mouse and drag events into moves and copies of subtrees. A left press is
 * remembered, and a move far enough from it runs StartDrag, which stays inside QDrag::exec until
 * the drag is over; meanwhile the drag events arrive through OnDrag. AimAt translates the pointer
 * into a landing and the mark drawn for it. A drop of the tree's own drag is only noted in
 * m_ownDrop and carried out after exec returns, while a foreign block is handed over at once.
 * m_dragged is set just for the time of exec; it tells own drags from foreign ones and bars
 * landings inside the dragged subtree.
 */
#include "frame/TreeDragDrop.h"

#include "tree/TemplateTree.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

// The line or box that shows where a drop lands; it takes no mouse.
class DropIndicator : public QWidget {
public:
    explicit DropIndicator(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("dropIndicator"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
    void Show(const QRect& mark, bool box) {
        m_box = box;
        // A line's mark has no height; it becomes three pixels centred on the boundary, so a mark
        // at 40 covers 39 to 41.
        setGeometry(box ? mark : QRect(mark.left(), mark.top() - 1, mark.width(), 3));
        show();
        raise();
        // Repaints even if the geometry is unchanged, as the mark may have switched between line
        // and box.
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QColor colour = palette().color(QPalette::Highlight);
        if (m_box) {
            painter.setPen(QPen(colour, 2));
            // The two-pixel pen is centred on the rectangle's edge; inset by one, the whole stroke
            // stays inside the widget.
            painter.drawRect(rect().adjusted(1, 1, -1, -1));
        } else {
            painter.fillRect(rect(), colour);
        }
    }

private:
    bool m_box = false;
};

}  // namespace

TreeDragDrop::TreeDragDrop(CTemplateTree& tree, QString mimeType, Handlers handlers)
    : QObject(&tree),
      m_tree(tree),
      m_viewport(tree.viewport()),
      m_mimeType(std::move(mimeType)),
      m_handlers(std::move(handlers)),
      m_indicator(new DropIndicator(tree.viewport())) {
    tree.viewport()->setAcceptDrops(true);
    tree.viewport()->installEventFilter(this);
    m_hoverTimer.setSingleShot(true);
    connect(&m_hoverTimer, &QTimer::timeout, this, [this] {
        // The item is tested again because the timer fires some time after FollowHover chose it.
        if (m_hoverItem && m_tree.ItemHasChildren(m_hoverItem)) m_tree.Expand(m_hoverItem, true);
    });
    m_scrollTimer.setInterval(40);
    // Scrolling runs on a timer so that it goes on while the pointer rests in the margin;
    // FollowEdges sets the direction.
    connect(&m_scrollTimer, &QTimer::timeout, this, [this] {
        QScrollBar* bar = m_tree.verticalScrollBar();
        bar->setValue(bar->value() + m_scrollStep * bar->singleStep());
    });
}

TreeDragDrop::~TreeDragDrop() = default;

// Returning true keeps an event from the tree; false lets the tree handle it as usual.
bool TreeDragDrop::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_viewport) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: return OnMouse(event);
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop: return OnDrag(event);
    default: return false;
    }
}

bool TreeDragDrop::OnMouse(QEvent* event) {
    const auto& mouse = static_cast<const QMouseEvent&>(*event);
    const QPoint pos = mouse.position().toPoint();
    if (event->type() == QEvent::MouseButtonPress) {
        // The press selects as a click does; only moving on makes it a drag.
        if (mouse.button() == Qt::LeftButton) {
            m_pressAt = pos;
            m_pressed = m_tree.ItemFromIndex(m_tree.indexAt(pos));
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        // Clearing the position is enough to disarm the drag, since a move needs both it and
        // m_pressed.
        m_pressAt.reset();
        return false;
    }
    if (!(mouse.buttons() & Qt::LeftButton) || !m_pressAt || !m_pressed) return false;
    // The distance is horizontal plus vertical: 6 across and 5 down count as 11, enough for a drag
    // distance of 10.
    if ((pos - *m_pressAt).manhattanLength() < QApplication::startDragDistance()) return false;
    StartDrag();
    return true;
}

void TreeDragDrop::StartDrag() {
    const TreeItem item = m_pressed;
    // The press is used up before anything else runs, so a later move cannot start a second drag
    // from it.
    m_pressAt.reset();
    m_pressed = {};
    const ItemAddress address = m_tree.GetItemData(item);
    std::unique_ptr<QMimeData> data = m_handlers.dragData ? m_handlers.dragData(address) : nullptr;
    if (!data) return;
    // The tree as the drag's source is what OnDrag compares with to recognise its own drag. The
    // drag takes ownership of the data, hence the release().
    auto* drag = new QDrag(&m_tree);
    drag->setMimeData(data.release());
    m_dragged = item;
    m_ownDrop.reset();
    // The drag runs its own event loop; a drop here is done once it is over,
    // when no event of the drag refers to the tree any more.
    const Qt::DropAction action = drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    m_dragged = {};
    // Repeated here for a drag that ends without a drop or a leave event reaching this viewport.
    EndHover();
    ShowIndicator(std::nullopt);
    if (m_ownDrop) {
        // Taken out of the member before the handler runs, so no finished drop is still pending
        // while the template changes.
        const Landing landing = *m_ownDrop;
        m_ownDrop.reset();
        if (m_handlers.dropOwn) m_handlers.dropOwn(address, landing, m_ownDropCopies);
    }
    emit DragFinished(action);
}

bool TreeDragDrop::OnDrag(QEvent* event) {
    if (event->type() == QEvent::DragLeave) {
        EndHover();
        ShowIndicator(std::nullopt);
        return false;
    }
    auto& drop = static_cast<QDropEvent&>(*event);
    // Anything but a subtree's block is not ours: files go to the window, the
    // rest is refused.
    if (!drop.mimeData() || !drop.mimeData()->hasFormat(m_mimeType)) return false;
    // Dragging must be under way here and come from this tree; a drag from another program has no
    // source widget.
    const bool own = m_dragged && drop.source() == &m_tree;
    const QPoint pos = drop.position().toPoint();
    const std::optional<Aim> aim = AimAt(pos);
    if (event->type() != QEvent::Drop) {
        // Done before the aim is tested, so scrolling and opening also work where the item may not
        // land, such as over its own subtree.
        FollowEdges(pos);
        FollowHover(pos);
        ShowIndicator(aim);
        if (event->type() == QEvent::DragEnter) {
            // Entered, the drag goes on sending its moves here, even over a
            // place where it may not land.
            drop.acceptProposedAction();
            if (!own) drop.setDropAction(Qt::CopyAction);
            return true;
        }
        if (!aim) {
            drop.ignore();
            return true;
        }
        if (own) {
            drop.acceptProposedAction();
        } else {
            // Answering with a copy tells the other program to keep its subtree.
            drop.setDropAction(Qt::CopyAction);
            drop.accept();
        }
        return true;
    }
    EndHover();
    ShowIndicator(std::nullopt);
    if (!aim) {
        drop.ignore();
        return true;
    }
    if (own) {
        // Only noted: StartDrag picks up the landing and the copy flag once exec has returned.
        m_ownDrop = aim->landing;
        m_ownDropCopies = drop.dropAction() == Qt::CopyAction;
        drop.acceptProposedAction();
        return true;
    }
    drop.setDropAction(Qt::CopyAction);
    drop.accept();
    // Made before the drop is answered, so that whatever the user does next
    // finds the copy in place.
    if (m_handlers.dropForeign) m_handlers.dropForeign(drop.mimeData()->data(m_mimeType), aim->landing);
    return true;
}

std::optional<TreeDragDrop::Aim> TreeDragDrop::AimAt(const QPoint& pos) const {
    const QModelIndex index = m_tree.indexAt(pos);
    TreeItem item = m_tree.ItemFromIndex(index);
    Aim aim;
    if (!item) {
        // Below the last row: the last top-level item's next sibling.
        TreeItem last = m_tree.GetRootItem();
        if (!last) return std::nullopt;
        while (const TreeItem next = m_tree.GetNextSiblingItem(last)) last = next;
        // Goes down through the last children of open items to the lowest row on display. The line
        // is drawn under that row but starts at the top-level item's left edge, showing the level
        // the drop joins.
        TreeItem shown = last;
        while (m_tree.IsExpanded(shown) && m_tree.GetChildItem(shown)) {
            TreeItem child = m_tree.GetChildItem(shown);
            while (const TreeItem next = m_tree.GetNextSiblingItem(child)) child = next;
            shown = child;
        }
        const QRect row = m_tree.visualRect(m_tree.IndexOf(shown));
        const QRect top = m_tree.visualRect(m_tree.IndexOf(last));
        if (row.bottom() >= pos.y()) return std::nullopt;  // beside a row, not below them all
        item = last;
        aim.landing.place = PastePlace::Beside;
        aim.mark = QRect(top.left(), row.bottom() + 1, m_tree.viewport()->width() - top.left(), 0);
    } else {
        const QRect rect = m_tree.visualRect(index);
        const int y = pos.y() - rect.top();
        // The top and bottom quarters mean a sibling, the middle a child: in a row 20 high, y 0 to
        // 4 is before, 5 to 14 inside, 15 to 19 below. At least one pixel keeps the sibling bands
        // in very low rows.
        const int band = std::max(rect.height() / 4, 1);
        const QRect line(rect.left(), 0, m_tree.viewport()->width() - rect.left(), 0);
        if (y < band) {
            aim.landing.place = PastePlace::Before;
            aim.mark = line.translated(0, rect.top());
        } else if (y >= rect.height() - band) {
            const TreeItem child = m_tree.IsExpanded(item) ? m_tree.GetChildItem(item) : TreeItem{};
            if (child) {
                // Below an open item is above its first child.
                item = child;
                aim.landing.place = PastePlace::Before;
                const QRect childRect = m_tree.visualRect(m_tree.IndexOf(child));
                aim.mark = QRect(childRect.left(), childRect.top(), line.width(), 0);
            } else {
                aim.landing.place = PastePlace::Beside;
                // QRect's bottom() is the last pixel inside: a row at 40, 20 high, has bottom 59,
                // and the line goes to 60.
                aim.mark = line.translated(0, rect.bottom() + 1);
            }
        } else {
            aim.landing.place = PastePlace::AsChild;
            aim.mark = rect;
            aim.box = true;
        }
    }
    // Tested on the final target, which may by now be the first child instead of the row under the
    // pointer.
    if (IsOwnSubtree(item)) return std::nullopt;
    aim.landing.target = m_tree.GetItemData(item);
    return aim;
}

bool TreeDragDrop::IsOwnSubtree(TreeItem item) const {
    if (!m_dragged) return false;
    // Climbs from the target to the top level; the dragged item itself counts as its own subtree.
    for (TreeItem t = item; t; t = m_tree.GetParentItem(t))
        if (t == m_dragged) return true;
    return false;
}

void TreeDragDrop::ShowIndicator(const std::optional<Aim>& aim) {
    // The member is a plain QWidget pointer because DropIndicator is local to this file; the
    // constructor stores nothing else in it.
    auto* indicator = static_cast<DropIndicator*>(m_indicator);
    if (!aim) {
        indicator->hide();
        return;
    }
    indicator->Show(aim->mark, aim->box);
}

void TreeDragDrop::FollowHover(const QPoint& pos) {
    const TreeItem item = m_tree.ItemFromIndex(m_tree.indexAt(pos));
    if (!item || !m_tree.ItemHasChildren(item) || m_tree.IsExpanded(item)) {
        m_hoverTimer.stop();
        m_hoverItem = {};
        return;
    }
    // Restarting on each small move over the same item would keep putting off its opening.
    if (item == m_hoverItem && m_hoverTimer.isActive()) return;
    m_hoverItem = item;
    m_hoverTimer.start(kHoverOpenMs);
}

void TreeDragDrop::FollowEdges(const QPoint& pos) {
    const int height = m_tree.viewport()->height();
    // In a viewport 300 high, y 0 to 15 scrolls up and 284 to 299 down. A running timer is left
    // alone, as moves closer together than its interval would otherwise keep it from firing.
    m_scrollStep = pos.y() < kScrollMargin ? -1 : pos.y() >= height - kScrollMargin ? 1 : 0;
    if (m_scrollStep == 0)
        m_scrollTimer.stop();
    else if (!m_scrollTimer.isActive())
        m_scrollTimer.start();
}

// The scroll step may keep its old value, since FollowEdges sets it again before starting the
// timer.
void TreeDragDrop::EndHover() {
    m_hoverTimer.stop();
    m_hoverItem = {};
    m_scrollTimer.stop();
}
