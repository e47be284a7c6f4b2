#include "props/FormWindow.h"

#include "res/DialogUnits.h"
#include "res/resource.h"
#include "spell/SpellField.h"

#include <QCheckBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <limits>

namespace {

// QLineEdit cuts every text to its maxLength, 32767 by default. The validator
// holds the fields to the stored limit instead, and a result path, joined from
// many texts, may be longer than any one field.
constexpr int kUnlimitedLength = std::numeric_limits<int>::max();

QLineEdit* MakeLineEdit(QWidget* parent, const NoteSink& notes) {
    auto* edit = new QLineEdit(parent);
    edit->setMaxLength(kUnlimitedLength);
    edit->setValidator(new Cp1251LineValidator(notes, edit));
    return edit;
}

CMultiLineEdit* MakeMultiLineEdit(QWidget* parent, const NoteSink& notes) {
    auto* edit = new CMultiLineEdit(parent);
    edit->SetNoteSink(notes);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);  // scrolls sideways instead
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setTabChangesFocus(true);  // Tab walks the form as in every other field
    return edit;
}

QLineEdit* MakeResultEdit(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setMaxLength(kUnlimitedLength);
    edit->setReadOnly(true);
    return edit;
}

QGroupBox* MakeGroupBox(QWidget* parent, const QString& title) {
    auto* box = new QGroupBox(title, parent);
    box->setAlignment(Qt::AlignHCenter);
    // The box comes after the controls it frames and would otherwise take their clicks.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    return box;
}

QLabel* MakeLabel(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// Where a control goes in FormControls, by its id and the type it is made as;
// nullptr for a control that holds nothing the pane reads or writes.
QLineEdit** SlotOf(FormControls& fields, int id, QLineEdit*) {
    switch (id) {
    case IDC_ITEM_NAME: return &fields.name;
    case IDC_AUTHOR: return &fields.author;
    case IDC_ORGANIZATION: return &fields.organization;
    case IDC_DATE: return &fields.date;
    case IDC_RESULT: return &fields.result;
    }
    return nullptr;
}

CMultiLineEdit** SlotOf(FormControls& fields, int id, CMultiLineEdit*) {
    return id == IDC_ITEM_TEXT ? &fields.text : nullptr;
}

QCheckBox** SlotOf(FormControls& fields, int id, QCheckBox*) {
    switch (id) {
    case IDC_NEW_LINE: return &fields.newLine;
    case IDC_TAB: return &fields.tab;
    }
    return nullptr;
}

QRadioButton** SlotOf(FormControls& fields, int id, QRadioButton*) {
    switch (id) {
    case IDC_CHOICE_ONE: return &fields.choiceOne;
    case IDC_CHOICE_ALL: return &fields.choiceAll;
    }
    return nullptr;
}

}  // namespace

QFont FormFont() {
    QFont font(QString::fromLatin1(kFormFontFamily), kFormFontPointSize, QFont::Normal, false);
    font.setFamilies({QString::fromLatin1(kFormFontFamily), QString::fromLatin1(kFormFontStandIn)});
    return font;
}

CFormWindow::CFormWindow(const FormLayout& form, const NoteSink& notes, QWidget* parent)
    : QWidget(parent), m_id(form.id) {
    setFont(FormFont());
    // The form font's own base units, not the stand-in's (whose line is a pixel
    // lower), scaled with the logical DPI that the fonts follow as well.
    const DialogUnits units = DialogUnits::FormBaseUnits(logicalDpiY() / 96.0);
    m_layoutSize = units.Size(form.width, form.height);

    for (const ControlRow& row : form.controls) {
        QWidget* control = MakeControl(row, notes);
        control->setGeometry(units.Rect(row.x, row.y, row.w, row.h));
        if (row.id != kNoControlId) m_controls.insert(row.id, control);
        if (row.kind == ControlKind::GroupBox) control->lower();

        if (row.tabStop) {
            control->setFocusPolicy(Qt::StrongFocus);
            if (!m_tabStops.isEmpty()) QWidget::setTabOrder(m_tabStops.back(), control);
            m_tabStops.append(control);
        } else if (row.kind == ControlKind::ResultEdit) {
            control->setFocusPolicy(Qt::ClickFocus);  // its text can still be selected and copied
        } else {
            control->setFocusPolicy(Qt::NoFocus);
        }
    }
    // The item's own words are spell checked; the information and the result are not.
    if (m_fields.name) spell::SpellField::Attach(m_fields.name);
    if (m_fields.text) spell::SpellField::Attach(m_fields.text);
}

QWidget* CFormWindow::MakeControl(const ControlRow& row, const NoteSink& notes) {
    const QString text = QString::fromUtf8(row.text);
    switch (row.kind) {
    case ControlKind::Edit: return Keep(row.id, MakeLineEdit(this, notes));
    case ControlKind::RichEdit: return Keep(row.id, MakeMultiLineEdit(this, notes));
    case ControlKind::CheckBox: return Keep(row.id, new QCheckBox(text, this));
    case ControlKind::RadioButton: return Keep(row.id, new QRadioButton(text, this));  // exclusive among siblings
    case ControlKind::GroupBox: return MakeGroupBox(this, text);
    case ControlKind::Label: return MakeLabel(this, text);
    case ControlKind::ResultEdit: return Keep(row.id, MakeResultEdit(this));
    }
    return MakeLabel(this, text);
}

template <typename Widget>
Widget* CFormWindow::Keep(int id, Widget* control) {
    if (Widget** slot = SlotOf(m_fields, id, control)) *slot = control;
    return control;
}

// Qt's own walk skips the unmarked button of an exclusive pair; in the form
// both radio buttons are tab stops, so Tab inside the form follows the layout.
bool CFormWindow::focusNextPrevChild(bool next) {
    const qsizetype at = m_tabStops.indexOf(Control(IdOf(window()->focusWidget())));
    const qsizetype to = at + (next ? 1 : -1);
    if (at >= 0 && to >= 0 && to < m_tabStops.size()) {
        m_tabStops[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

int CFormWindow::IdOf(const QWidget* widget) const {
    for (; widget && widget != this; widget = widget->parentWidget()) {
        for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it) {
            if (it.value() == widget) return it.key();
        }
    }
    return kNoControlId;
}
