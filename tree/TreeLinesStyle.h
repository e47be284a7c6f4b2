// The tree control joins its items with dotted lines and shows +/- buttons, as
// the platform's classic tree view does; the desktop's own style (Fusion, say)
// may draw neither. The item under the pointer is hot-tracked: its label is
// underlined in the hot-track (link) colour, whether or not it is selected.
// Everything else is left to the style in force.
#pragma once

#include <QProxyStyle>

#include <memory>

class TreeLinesStyle : public QProxyStyle {
public:
    TreeLinesStyle();
    ~TreeLinesStyle() override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

private:
    std::unique_ptr<QStyle> m_lines;  // the classic style, which draws the branches
};
