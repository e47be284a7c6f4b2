/*
 * Keeps a target URL and an opener function for a clickable label. Clicks and direct callers both
 * go through Follow, which does nothing while the target is empty and warns the user when the
 * opener is absent or returns false.
 */
#include "app/HyperLink.h"

#include "res/Images.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QMouseEvent>

CHyperLink::CHyperLink(QWidget* parent) : QLabel(parent), m_opener(&QDesktopServices::openUrl) {
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Link));
    setPalette(palette);
    setCursor(res::HandCursor());
    setTextFormat(Qt::PlainText);
}

void CHyperLink::Follow() {
    if (m_target.isEmpty()) return;
    if (!m_opener || !m_opener(m_target))
        QMessageBox::warning(this, window()->windowTitle().trimmed(),
                             QStringLiteral("Не удалось открыть %1").arg(m_target.toString()));
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* event) {
    // Acts on release inside the label, so dragging off it before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Follow();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}
