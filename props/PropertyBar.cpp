#include "props/PropertyBar.h"

#include "props/FieldText.h"
#include "props/FormWindow.h"
#include "res/resource.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>

CPropertyBar::CPropertyBar(QWidget* parent) : QWidget(parent), m_focusId(kNoControlId) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

CPropertyBar::~CPropertyBar() = default;

int CPropertyBar::FormIdForKind(std::uint8_t kind) {
    return kind == ItemKind::Section ? IDD_SECTION_FORM : IDD_PARAMETER_FORM;
}

bool CPropertyBar::Create(int layoutId, Template& tmpl, PropertyHost* host) {
    if (m_form) return false;
    const FormLayout* form = FindFormLayout(layoutId);
    if (!form) return false;

    m_tmpl = &tmpl;
    m_host = host;
    m_textNotify = false;
    m_nameBytes.Load({}, {});
    m_form = new CFormWindow(
        *form, [this](const QString& note) { ShowNote(note); }, this);
    layout()->addWidget(m_form);
    setFixedHeight(m_form->LayoutSize().height());
    ConnectControls();
    m_form->show();
    RestoreFocus();
    return true;
}

void CPropertyBar::DestroyWindow() {
    if (!m_form) return;
    const QWidget* focus = window()->focusWidget();
    m_focusId = focus ? m_form->IdOf(focus) : kNoControlId;
    // Deleted at once, so that the next form's controls are the only ones with
    // these ids; nothing calls this from inside a signal of the form itself.
    delete m_form;
    m_form = nullptr;
    m_textNotify = false;
}

void CPropertyBar::RestoreFocus() {
    if (m_focusId == kNoControlId) return;
    QWidget* target = m_form->Control(m_focusId);
    if (!target || target->focusPolicy() == Qt::NoFocus) target = m_form->FirstTabStop();
    if (target) target->setFocus(Qt::OtherFocusReason);
    m_focusId = kNoControlId;
}

int CPropertyBar::FormId() const {
    return m_form ? m_form->Id() : 0;
}

bool CPropertyBar::SwitchForm(std::uint8_t kind, Template& tmpl, PropertyHost* host) {
    DestroyWindow();
    if (!Create(FormIdForKind(kind), tmpl, host)) return false;
    ShowInfo();
    EnableTextNotify();
    return true;
}

QWidget* CPropertyBar::Control(int id) const {
    return m_form ? m_form->Control(id) : nullptr;
}

const FormControls& CPropertyBar::Controls() const {
    static const FormControls kNone;
    return m_form ? m_form->Controls() : kNone;
}

int CPropertyBar::CheckState(const QAbstractButton* button) {
    return button && button->isChecked() ? 1 : 0;
}

void CPropertyBar::ConnectControls() {
    const FormControls& c = Controls();
    if (c.name) connect(c.name, &QLineEdit::textChanged, this, &CPropertyBar::OnItemEdit);
    if (c.text) {
        connect(c.text, &CMultiLineEdit::StoredTextChanged, this, [this] {
            if (m_textNotify) OnItemEdit();
        });
    }
    // clicked, not toggled: setting a check state reports nothing, and a click on
    // the radio button that already carries the mark still counts as an edit.
    const std::array<QAbstractButton*, 4> buttons{c.choiceOne, c.choiceAll, c.newLine, c.tab};
    for (QAbstractButton* button : buttons) {
        if (button) connect(button, &QAbstractButton::clicked, this, &CPropertyBar::OnItemEdit);
    }
    if (c.author) connect(c.author, &QLineEdit::textChanged, this, &CPropertyBar::OnChangeAuthor);
    if (c.organization) {
        connect(c.organization, &QLineEdit::textChanged, this, &CPropertyBar::OnChangeOrganization);
    }
    if (c.date) connect(c.date, &QLineEdit::textChanged, this, &CPropertyBar::OnChangeDate);
}

void CPropertyBar::ShowItem(const TemplateItem& item) {
    const FormControls& c = Controls();
    m_bLoading = true;
    if (c.name) {
        c.name->setText(ShownLine(item.name));
        m_nameBytes.Load(item.name, c.name->text());
    }
    if (c.text) c.text->SetStoredText(item.text);
    // Checking one button of the exclusive pair takes the mark from the other.
    if (QRadioButton* marked = item.choiceOne == 1 ? c.choiceOne : c.choiceAll) marked->setChecked(true);
    // A two-state box shows any stored value but 0 as checked; an edit writes 1 back.
    if (c.newLine) c.newLine->setChecked(item.newLine != 0);
    if (c.tab) c.tab->setChecked(item.tab != 0);
    m_bLoading = false;
}

void CPropertyBar::ShowInfo() {
    if (!m_tmpl) return;
    const FormControls& c = Controls();
    if (c.author) c.author->setText(ShownLine(m_tmpl->author));
    if (c.organization) c.organization->setText(ShownLine(m_tmpl->organization));
    if (c.date) c.date->setText(ShownLine(m_tmpl->date));
}

void CPropertyBar::EnableTextNotify() {
    if (Controls().text) m_textNotify = true;
}

void CPropertyBar::SetResult(const ByteString& path) {
    if (QLineEdit* result = Controls().result) {
        result->setText(ShownLine(path));
        result->setCursorPosition(0);  // a long path shows its beginning
    }
}

void CPropertyBar::OnItemEdit() {
    if (m_bLoading) return;
    const FormControls& c = Controls();
    // Both texts as their fields keep them: what the user did not change keeps the
    // bytes it was loaded with, whatever was edited.
    static const ByteString kNone;
    if (c.name) m_nameBytes.Follow(c.name->text());
    const ByteString& name = c.name ? m_nameBytes.Bytes() : kNone;
    const ByteString& text = c.text ? c.text->StoredText() : kNone;
    // The pair is exclusive, so the first button alone decides.
    const int choiceOne = CheckState(c.choiceOne);
    if (m_host) {
        m_host->OnPropertiesEdited(name, text, choiceOne, CheckState(c.newLine), CheckState(c.tab));
    }
}

void CPropertyBar::OnChangeAuthor() {
    StoreInfo(Controls().author, InfoField::Author);
}

void CPropertyBar::OnChangeOrganization() {
    StoreInfo(Controls().organization, InfoField::Organization);
}

void CPropertyBar::OnChangeDate() {
    StoreInfo(Controls().date, InfoField::Date);
}

// Runs for every change, also while ShowInfo fills the fields; the callers of
// ShowInfo restore their modified flag afterwards.
void CPropertyBar::StoreInfo(const QLineEdit* edit, InfoField field) {
    const ByteString value = edit ? StoredLine(edit->text()) : ByteString();
    if (m_host) {
        if (edit) m_host->OnInfoEdited(field, value);
        return;
    }
    if (edit && m_tmpl) InfoText(*m_tmpl, field) = value;
}

void CPropertyBar::ShowNote(const QString& note) {
    if (m_host) m_host->ShowStatusNote(note);
}
