/*
 * Turns the about box's dialog template into child widgets. The template's font is set first, that
 * font gives the scale from dialog units to pixels, and each control is then created according to
 * its kind and placed. The last step binds the link and sets the focus, so it must follow the loop
 * that makes both widgets.
 */
#include "app/AboutDlg.h"

#include "app/HyperLink.h"
#include "res/AboutBox.h"
#include "res/DialogUnits.h"
#include "res/Images.h"
#include "res/resource.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>

namespace {

// Where Arial is missing a metric-compatible face keeps the template's sizes.
QFont TemplateFont(const res::AboutLayout& t) {
    const QString family = t.fontFamily.toString();
    if (!QFontDatabase::hasFamily(family)) {
        for (const char* standIn : {"Liberation Sans", "Arimo"})
            if (QFontDatabase::hasFamily(QString::fromLatin1(standIn))) {
                QFont::insertSubstitution(family, QString::fromLatin1(standIn));
                break;
            }
    }
    return QFont(family, t.fontPointSize);
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    const res::AboutLayout t = res::AboutBoxLayout();
    setObjectName(QStringLiteral("aboutBox"));
    setWindowTitle(t.caption);
    setFont(TemplateFont(t));
    // Built from the dialog's own font, so it has to come after setFont, or every size below would
    // be scaled for another font.
    const DialogUnits units(font());
    setFixedSize(units.Size(t.width, t.height));

    for (const res::AboutControl& c : t.controls) {
        QWidget* control = nullptr;
        switch (c.kind) {
        case res::AboutControlKind::Icon: {
            auto* icon = new QLabel(this);
            icon->setPixmap(res::AppIcon().pixmap(32, 32));
            icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            control = icon;
            break;
        }
        case res::AboutControlKind::DefaultButton:
            m_ok = new QPushButton(c.text, this);
            m_ok->setDefault(true);
            connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
            control = m_ok;
            break;
        case res::AboutControlKind::Label: {
            auto* label = new QLabel(c.text, this);
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            control = label;
            break;
        }
        case res::AboutControlKind::Link:
            m_emailLink = new CHyperLink(this);
            m_emailLink->setText(c.text);
            control = m_emailLink;
            break;
        }
        control->setGeometry(units.Rect(c.x, c.y, c.w, c.h));
        // An id of 0 leaves the control unnamed; an id of 1 gives "control1".
        if (c.id) control->setObjectName(QStringLiteral("control%1").arg(c.id));
    }
    OnInitDialog();
}

void CAboutDlg::OnInitDialog() {
    // The link's visible text doubles as the address, so changing the template's text changes the
    // target too.
    if (m_emailLink) m_emailLink->SetTarget(QUrl(QStringLiteral("mailto:") + m_emailLink->text()));
    if (m_ok) m_ok->setFocus();
}
