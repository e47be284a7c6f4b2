/*
 * Paints through two styles: branch indicators go to a separately created Windows style, and
 * everything else goes to the proxied base style. Item rows under the pointer also reach the base
 * style, but through an altered copy of their option.
 */
#include "tree/TreeLinesStyle.h"

#include <QStyleFactory>
#include <QStyleOptionViewItem>

// QStyleFactory::create returns null for a style it does not have, so m_lines may be empty;
// drawPrimitive then leaves the branches to the base style.
TreeLinesStyle::TreeLinesStyle() : m_lines(QStyleFactory::create(QStringLiteral("Windows"))) {
}

TreeLinesStyle::~TreeLinesStyle() = default;

void TreeLinesStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const {
    if (element == PE_IndicatorBranch && m_lines) {
        m_lines->drawPrimitive(element, option, painter, widget);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void TreeLinesStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
    if (element == CE_ItemViewItem && item && (item->state & State_MouseOver)) {
        // The option is const and the caller's own, so the hover look is put on a copy.
        QStyleOptionViewItem hot(*item);
        hot.font.setUnderline(true);
        // A selected item keeps the selection's text colour, underlined.
        if (!(hot.state & State_Selected)) hot.palette.setColor(QPalette::Text, hot.palette.color(QPalette::Link));
        QProxyStyle::drawControl(element, &hot, painter, widget);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}
