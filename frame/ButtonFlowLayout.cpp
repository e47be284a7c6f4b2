/*
 * Arranges items in rows through one routine, Place, which either only measures or also moves
 * them. heightForWidth and RowsAt run it without moving anything and setGeometry runs it for real,
 * so the measured height and the actual rows cannot drift apart. The layout owns its items;
 * separators are ordinary items whose widgets are also listed in m_separators, and takeAt must
 * keep both lists in step.
 */
#include "frame/ButtonFlowLayout.h"

#include <QWidget>

ButtonFlowLayout::ButtonFlowLayout(QWidget* parent) : QLayout(parent) {
    setContentsMargins(2, 2, 2, 2);
    setSpacing(0);
}

// QLayout leaves its items to the subclass to delete. The loop ends when takeAt finds the list
// empty and returns null.
ButtonFlowLayout::~ButtonFlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void ButtonFlowLayout::AddSeparator(QWidget* separator) {
    m_separators.append(separator);
    addWidget(separator);
}

void ButtonFlowLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
    invalidate();
}

QLayoutItem* ButtonFlowLayout::itemAt(int index) const {
    // An index past the end gives null, which is how Qt's own walks over a layout know where to
    // stop.
    return m_items.value(index);
}

QLayoutItem* ButtonFlowLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size()) return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    // The widget leaves the separator list too, so that it counts as a normal item if it is added
    // again.
    m_separators.removeAll(item->widget());
    invalidate();
    return item;
}

bool ButtonFlowLayout::IsSeparator(const QLayoutItem* item) const {
    return item->widget() && m_separators.contains(item->widget());
}

// Walks the items with (x, y) as the next free corner; x back at the left edge means that a row is
// about to start.
ButtonFlowLayout::Placed ButtonFlowLayout::Place(const QRect& rect, bool apply) const {
    const QMargins margins = contentsMargins();
    const QRect area = rect.marginsRemoved(margins);
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    int rows = 0;
    for (QLayoutItem* item : m_items) {
        const QSize size = item->sizeHint();
        const bool separator = IsSeparator(item);
        const bool rowStart = x == area.x();
        if (separator && rowStart) {
            // The row break stands for it.
            if (apply) item->setGeometry(QRect(area.topLeft(), QSize(0, 0)));
            continue;
        }
        // QRect's right() is the last pixel inside, hence the + 1. At width 100 with margins of 2
        // the area runs from 2 to 97: three buttons of 32 end at 98 and fit, a fourth would end at
        // 130 and wraps. The first item of a row is placed even when it is too wide, so each pass
        // makes progress.
        if (!rowStart && x + size.width() > area.right() + 1) {
            // The next row; a separator that would end this one is its break.
            y += rowHeight + spacing();
            x = area.x();
            rowHeight = 0;
            if (separator) {
                if (apply) item->setGeometry(QRect(area.topLeft(), QSize(0, 0)));
                continue;
            }
        }
        // Counted only when an item really lands at the left edge, so a skipped separator opens no
        // row.
        if (x == area.x()) ++rows;
        if (apply) item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + spacing();
        rowHeight = std::max(rowHeight, size.height());
    }
    // y already includes the top margin: one row 28 high with margins of 2 gives 2 + 28 + 2 = 32.
    return {rows, y + rowHeight - rect.y() + margins.bottom()};
}

int ButtonFlowLayout::heightForWidth(int width) const {
    return Place(QRect(0, 0, width, 0), false).height;
}

int ButtonFlowLayout::RowsAt(int width) const {
    return Place(QRect(0, 0, width, 0), false).rows;
}

QSize ButtonFlowLayout::sizeHint() const {
    const QMargins margins = contentsMargins();
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : m_items) {
        width += item->sizeHint().width() + spacing();
        height = std::max(height, item->sizeHint().height());
    }
    // The loop added a spacing after every item, but there is none after the last.
    if (!m_items.isEmpty()) width -= spacing();
    return QSize(width + margins.left() + margins.right(), height + margins.top() + margins.bottom());
}

QSize ButtonFlowLayout::minimumSize() const {
    const QMargins margins = contentsMargins();
    QSize widest;
    for (const QLayoutItem* item : m_items)
        if (!IsSeparator(item)) widest = widest.expandedTo(item->sizeHint());
    return widest + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void ButtonFlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    Place(rect, true);
}
