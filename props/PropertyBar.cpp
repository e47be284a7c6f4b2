#include "props/PropertyBar.h"

#include "props/FieldText.h"
#include "props/FormWindow.h"
#include "res/resource.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QVBoxLayout>

CPropertyBar::CPropertyBar(QWidget* parent) : QWidget(parent), m_focusId(kNoControlId) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

CPropertyBar::~CPropertyBar() = default;

int CPropertyBar::FormIdForKind(std::uint8_t kind) {
    return kind == Section ? IDD_SECTION_FORM : IDD_PARAMETER_FORM;
}

bool CPropertyBar::Create(int templateId, Template& tmpl, PropertyHost* host) {
    if (m_form) return false;
    const FormTemplate* form = FindFormTemplate(templateId);
    if (!form) return false;

    m_tmpl = &tmpl;
    m_host = host;
    m_textNotify = false;
    m_nameBytes.Load({}, {});
    m_form = new CFormWindow(*form, [this](const QString& note) { ShowNote(note); }, this);
    layout()->addWidget(m_form);
    setFixedHeight(m_form->TemplateSize().height());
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

QLineEdit* CPropertyBar::LineEdit(int id) const {
    return qobject_cast<QLineEdit*>(Control(id));
}

CMultiLineEdit* CPropertyBar::TextEdit() const {
    return qobject_cast<CMultiLineEdit*>(Control(IDC_ITEM_TEXT));
}

QAbstractButton* CPropertyBar::Button(int id) const {
    return qobject_cast<QAbstractButton*>(Control(id));
}

int CPropertyBar::CheckState(int id) const {
    const QAbstractButton* button = Button(id);
    return button && button->isChecked() ? 1 : 0;
}

void CPropertyBar::ConnectControls() {
    if (QLineEdit* name = LineEdit(IDC_ITEM_NAME)) {
        connect(name, &QLineEdit::textChanged, this, &CPropertyBar::OnItemEdit);
    }
    if (CMultiLineEdit* text = TextEdit()) {
        connect(text, &CMultiLineEdit::StoredTextChanged, this, [this] {
            if (m_textNotify) OnItemEdit();
        });
    }
    // clicked, not toggled: setting a check state reports nothing, and a click on
    // the radio button that already carries the mark still counts as an edit.
    for (const int id : {IDC_CHOICE_ONE, IDC_CHOICE_ALL, IDC_NEW_LINE, IDC_TAB}) {
        if (QAbstractButton* button = Button(id)) {
            connect(button, &QAbstractButton::clicked, this, &CPropertyBar::OnItemEdit);
        }
    }
    if (QLineEdit* author = LineEdit(IDC_AUTHOR)) {
        connect(author, &QLineEdit::textChanged, this, &CPropertyBar::OnChangeAuthor);
    }
    if (QLineEdit* organization = LineEdit(IDC_ORGANIZATION)) {
        connect(organization, &QLineEdit::textChanged, this, &CPropertyBar::OnChangeOrganization);
    }
    if (QLineEdit* date = LineEdit(IDC_DATE)) {
        connect(date, &QLineEdit::textChanged, this, &CPropertyBar::OnChangeDate);
    }
}

void CPropertyBar::ShowItem(const TemplateItem& item) {
    m_bLoading = true;
    if (QLineEdit* name = LineEdit(IDC_ITEM_NAME)) {
        name->setText(ShownLine(item.name));
        m_nameBytes.Load(item.name, name->text());
    }
    if (CMultiLineEdit* text = TextEdit()) text->SetStoredText(item.text);
    // Checking one button of the exclusive pair takes the mark from the other.
    if (QAbstractButton* marked = Button(item.choiceOne == 1 ? IDC_CHOICE_ONE : IDC_CHOICE_ALL)) {
        marked->setChecked(true);
    }
    // A two-state box shows any stored value but 0 as checked; an edit writes 1 back.
    if (QAbstractButton* newLine = Button(IDC_NEW_LINE)) newLine->setChecked(item.newLine != 0);
    if (QAbstractButton* tab = Button(IDC_TAB)) tab->setChecked(item.tab != 0);
    m_bLoading = false;
}

void CPropertyBar::ShowInfo() {
    if (!m_tmpl) return;
    if (QLineEdit* author = LineEdit(IDC_AUTHOR)) author->setText(ShownLine(m_tmpl->author));
    if (QLineEdit* organization = LineEdit(IDC_ORGANIZATION)) {
        organization->setText(ShownLine(m_tmpl->organization));
    }
    if (QLineEdit* date = LineEdit(IDC_DATE)) date->setText(ShownLine(m_tmpl->date));
}

void CPropertyBar::EnableTextNotify() {
    if (TextEdit()) m_textNotify = true;
}

void CPropertyBar::SetResult(const ByteString& path) {
    if (QLineEdit* result = LineEdit(IDC_RESULT)) {
        result->setText(ShownLine(path));
        result->setCursorPosition(0);  // a long path shows its beginning
    }
}

void CPropertyBar::OnItemEdit() {
    if (m_bLoading) return;
    // Both texts as their fields keep them: what the user did not change keeps the
    // bytes it was loaded with, whatever was edited.
    static const ByteString kNone;
    const QLineEdit* nameEdit = LineEdit(IDC_ITEM_NAME);
    if (nameEdit) m_nameBytes.Follow(nameEdit->text());
    const CMultiLineEdit* textEdit = TextEdit();
    const ByteString& name = nameEdit ? m_nameBytes.Bytes() : kNone;
    const ByteString& text = textEdit ? textEdit->StoredText() : kNone;
    // The pair is exclusive, so the first button alone decides.
    const int choiceOne = CheckState(IDC_CHOICE_ONE);
    if (m_host) {
        m_host->OnPropertiesEdited(name, text, choiceOne, CheckState(IDC_NEW_LINE), CheckState(IDC_TAB));
    }
}

void CPropertyBar::OnChangeAuthor() {
    StoreInfo(IDC_AUTHOR, m_tmpl->author);
}

void CPropertyBar::OnChangeOrganization() {
    StoreInfo(IDC_ORGANIZATION, m_tmpl->organization);
}

void CPropertyBar::OnChangeDate() {
    StoreInfo(IDC_DATE, m_tmpl->date);
}

// Runs for every change, also while ShowInfo fills the fields; the callers of
// ShowInfo restore their modified flag afterwards.
void CPropertyBar::StoreInfo(int id, ByteString& field) {
    if (const QLineEdit* edit = LineEdit(id)) field = StoredLine(edit->text());
    if (m_host) m_host->SetModified();
}

void CPropertyBar::ShowNote(const QString& note) {
    if (m_host) m_host->ShowStatusNote(note);
}
