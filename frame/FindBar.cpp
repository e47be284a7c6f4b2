/*
 * Lays out the find and replace rows and runs the search that moves the tree's selection. The next
 * and previous buttons and Enter end in Find, which reads the needle and the two field boxes,
 * searches the template from the selected item, maps the hit to a tree item and selects it, so
 * that the next search goes on from there. The status label is shared: searches, ShowNote and the
 * field boxes overwrite it, and typing empties it.
 */
#include "frame/FindBar.h"

#include "model/Cp1251.h"
#include "tree/TemplateTree.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* TextButton(const QString& text, const QString& tip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tip);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

FindBar::FindBar(const Template& tmpl, CTemplateTree* tree, QWidget* parent)
    : QWidget(parent),
      m_tmpl(tmpl),
      m_tree(tree),
      m_needle(new QLineEdit(this)),
      m_next(TextButton(QStringLiteral("Следующее"), QStringLiteral("Найти следующее (Enter)"), this)),
      m_previous(TextButton(QStringLiteral("Предыдущее"), QStringLiteral("Найти предыдущее (Shift+Enter)"), this)),
      m_inLabel(new QCheckBox(QStringLiteral("в названии"), this)),
      m_inText(new QCheckBox(QStringLiteral("в тексте"), this)),
      m_status(new QLabel(this)),
      m_close(TextButton(QStringLiteral("✕"), QStringLiteral("Закрыть (Esc)"), this)) {
    auto* caption = new QLabel(QStringLiteral("Найти:"), this);
    caption->setBuddy(m_needle);
    m_needle->setClearButtonEnabled(true);
    // Ticked before the toggled signals are connected, so UpdateButtons does not run here, while
    // the replace buttons it needs are still null.
    m_inLabel->setChecked(true);
    m_inText->setChecked(true);

    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto* layout = new QHBoxLayout;
    rows->addLayout(layout);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(caption);
    layout->addWidget(m_needle, 1);
    layout->addWidget(m_next);
    layout->addWidget(m_previous);
    layout->addWidget(m_inLabel);
    layout->addWidget(m_inText);
    layout->addWidget(m_status, 1);
    layout->addWidget(m_close);

    BuildReplaceRow(*rows);

    connect(m_next, &QToolButton::clicked, this, &FindBar::FindNext);
    connect(m_previous, &QToolButton::clicked, this, &FindBar::FindPrevious);
    connect(m_close, &QToolButton::clicked, this, &FindBar::Close);
    // What the line said was about the last search.
    connect(m_needle, &QLineEdit::textChanged, m_status, &QLabel::clear);
    connect(m_inLabel, &QCheckBox::toggled, this, &FindBar::UpdateButtons);
    connect(m_inText, &QCheckBox::toggled, this, &FindBar::UpdateButtons);
}

// The caption, field, buttons and check box are children of m_replaceRow, so showing or hiding
// that one widget switches them together.
void FindBar::BuildReplaceRow(QVBoxLayout& rows) {
    m_replaceRow = new QWidget(this);
    m_replaceRow->setObjectName(QStringLiteral("replaceRow"));
    auto* caption = new QLabel(QStringLiteral("Заменить на:"), m_replaceRow);
    m_replacement = new QLineEdit(m_replaceRow);
    m_replacement->setObjectName(QStringLiteral("replacementField"));
    caption->setBuddy(m_replacement);
    m_replaceOne =
        TextButton(QStringLiteral("Заменить"), QStringLiteral("Заменить найденное и найти следующее"), m_replaceRow);
    m_replaceAll = TextButton(QStringLiteral("Заменить все"), QStringLiteral("Заменить везде в названиях и текстах"),
                              m_replaceRow);
    m_matchCase = new QCheckBox(QStringLiteral("С учётом регистра"), m_replaceRow);
    auto* layout = new QHBoxLayout(m_replaceRow);
    layout->setContentsMargins(4, 0, 4, 2);
    layout->addWidget(caption);
    layout->addWidget(m_replacement, 1);
    layout->addWidget(m_replaceOne);
    layout->addWidget(m_replaceAll);
    layout->addWidget(m_matchCase);
    layout->addStretch(1);
    rows.addWidget(m_replaceRow);
    // Hidden explicitly, because Qt then keeps the row hidden when Open shows the bar; OpenReplace
    // has to show it by name.
    m_replaceRow->hide();
    connect(m_replaceOne, &QToolButton::clicked, this, [this] { emit replaceRequested(false); });
    connect(m_replaceAll, &QToolButton::clicked, this, [this] { emit replaceRequested(true); });
}

void FindBar::OpenReplace() {
    m_replaceRow->show();
    Open();
}

void FindBar::ShowNote(const QString& note) {
    m_status->setText(note);
}

// Leaves the replace row as it is: a call while that row is visible does not take it away.
void FindBar::Open() {
    show();
    m_needle->setFocus(Qt::ShortcutFocusReason);
    m_needle->selectAll();
}

void FindBar::Close() {
    hide();
    // Find opens the bar without it; Replace shows it again.
    m_replaceRow->hide();
    if (m_tree != nullptr) m_tree->setFocus(Qt::OtherFocusReason);
    // The signal comes last, so a listener finds the bar hidden and the focus already moved.
    emit closed();
}

bool FindBar::FindNext() {
    return Find(FindDirection::Forward);
}

bool FindBar::FindPrevious() {
    return Find(FindDirection::Backward);
}

FindFields FindBar::Fields() const {
    return FindFields{m_inLabel->isChecked(), m_inText->isChecked()};
}

// A toggle that leaves a box ticked also wipes the last result, which was for other fields.
void FindBar::UpdateButtons() {
    const bool anywhere = Fields().Any();
    for (QToolButton* button : {m_next, m_previous, m_replaceOne, m_replaceAll}) button->setEnabled(anywhere);
    m_status->setText(anywhere ? QString() : QStringLiteral("Отметьте, где искать"));
}

bool FindBar::Find(FindDirection direction) {
    const FindFields fields = Fields();
    // Enter gets here even with the buttons off; the status line is then left as it is.
    if (!fields.Any()) return false;
    const QString typed = m_needle->text();
    // An empty needle is no failed search, so the line is emptied instead of saying that nothing
    // was found.
    if (typed.isEmpty() || m_tree == nullptr) {
        m_status->clear();
        return false;
    }
    // A character that Windows-1251 cannot hold is in no item.
    ByteString bytes;
    std::optional<FoundItem> found;
    // When the text does not convert, found stays empty and the code below reports it like any
    // other miss, without searching.
    if (cp1251::FromUtf16(typed.toStdU16String(), bytes)) {
        // With nothing selected, FindItem is given no starting address.
        const TreeItem selected = m_tree->GetSelectedItem();
        const std::optional<ItemAddress> from =
            selected ? std::optional<ItemAddress>(m_tree->GetItemData(selected)) : std::nullopt;
        found = FindItem(m_tmpl, from, TextNeedle(bytes), fields, direction);
    }
    // The search works on the template, not on the tree, so its hit still has to be located as a
    // tree item; if the tree gives none, that counts as not found too.
    const TreeItem item = found ? m_tree->FindItemByAddress(found->address, found->path) : TreeItem{};
    if (!item) {
        m_status->setText(QStringLiteral("Не найдено"));
        return false;
    }
    m_tree->SelectItem(item);
    // found has a value here, since a valid item can only come from it. A hit after coming round
    // is still a success and returns true.
    if (!found->wrapped)
        m_status->clear();
    else
        m_status->setText(direction == FindDirection::Forward ? QStringLiteral("Поиск продолжен с начала")
                                                              : QStringLiteral("Поиск продолжен с конца"));
    return true;
}

void FindBar::keyPressEvent(QKeyEvent* event) {
    // The field hands Enter on once it has done with it, and so do the buttons
    // and check boxes, which have no use for it here.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (event->modifiers() & Qt::ShiftModifier)
            FindPrevious();
        else
            FindNext();
        event->accept();
        return;
    case Qt::Key_Escape:
        Close();
        event->accept();
        return;
    // QWidget ignores a key it has no use for, and Qt then offers it to the parent widget; the
    // keys handled above stop here.
    default: QWidget::keyPressEvent(event);
    }
}
