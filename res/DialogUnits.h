// Dialog templates are laid out in dialog units: x units are a quarter of the
// base width, y units an eighth of the base height. A dialog takes its base
// units from its font's average character width and height; the property forms
// take those of the font they were drawn in, on the platform they were drawn
// for (FormBaseUnits), since the stand-in font here is a little lower.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QSize>

class DialogUnits {
public:
    explicit DialogUnits(const QFont& font) {
        const QFontMetrics fm(font);
        m_baseWidth = fm.averageCharWidth();
        m_baseHeight = fm.height();
    }
    DialogUnits(double baseWidth, double baseHeight) : m_baseWidth(baseWidth), m_baseHeight(baseHeight) {}

    // MS Sans Serif 8 at 96 DPI: 6 x 13 pixels per 4 x 8 units, times the
    // system's scale factor where Qt does not apply it itself (a logical DPI
    // above 96 with fonts grown to match).
    static DialogUnits FormBaseUnits(double scale) { return {6.0 * scale, 13.0 * scale}; }

    // Whole pixels, the fractions cut off as the platform does.
    int X(int units) const { return static_cast<int>(units * m_baseWidth / 4); }
    int Y(int units) const { return static_cast<int>(units * m_baseHeight / 8); }
    QSize Size(int w, int h) const { return {X(w), Y(h)}; }
    QRect Rect(int x, int y, int w, int h) const { return {X(x), Y(y), X(w), Y(h)}; }

private:
    double m_baseWidth;
    double m_baseHeight;
};
