// Dialog templates are laid out in dialog units: x units are a quarter of the
// font's average character width, y units an eighth of its height. Converting
// with the metrics of the form's own font keeps every size on every platform.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QSize>

class DialogUnits {
public:
    explicit DialogUnits(const QFont& font) {
        const QFontMetrics fm(font);
        m_charWidth = fm.averageCharWidth();
        m_charHeight = fm.height();
    }
    DialogUnits(int averageCharWidth, int charHeight) : m_charWidth(averageCharWidth), m_charHeight(charHeight) {}

    int X(int units) const { return units * m_charWidth / 4; }
    int Y(int units) const { return units * m_charHeight / 8; }
    QSize Size(int w, int h) const { return {X(w), Y(h)}; }
    QRect Rect(int x, int y, int w, int h) const { return {X(x), Y(y), X(w), Y(h)}; }

private:
    int m_charWidth;
    int m_charHeight;
};
