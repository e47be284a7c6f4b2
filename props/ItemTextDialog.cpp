#include "props/ItemTextDialog.h"

#include "props/FieldFilter.h"
#include "props/FieldText.h"
#include "res/Strings.h"
#include "spell/SpellField.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

constexpr QStringView kGeometryKey = u"Text Editor Geometry";

// The program's settings profile.
class Profile : public QSettings {
public:
    Profile()
        : QSettings(QSettings::NativeFormat, QSettings::UserScope, res::profile::kOrganization.toString(),
                    res::AppTitle()) {}
};

QString GeometryKey() {
    return res::profile::kSettingsSection.toString() + QLatin1Char('/') + kGeometryKey.toString();
}

}  // namespace

ItemTextDialog::ItemTextDialog(const TemplateItem& item, const QString& title, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("itemTextDialog"));
    setWindowTitle(title);
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("noteLabel"));
    m_note->setTextFormat(Qt::PlainText);
    const NoteSink notes = [this](const QString& note) { m_note->setText(note); };

    if (item.kind == ItemKind::Section) {
        auto* nameLabel = new QLabel(QStringLiteral("&Название:"), this);
        m_name = new QLineEdit(this);
        m_name->setObjectName(QStringLiteral("nameField"));
        // The validator holds the field to the stored limit, not QLineEdit's 32767.
        m_name->setMaxLength(std::numeric_limits<int>::max());
        m_name->setValidator(new Cp1251LineValidator(notes, m_name));
        const QString shownName = ShownLine(item.name);
        m_name->setText(shownName);
        m_nameBytes.Load(item.name, shownName);
        nameLabel->setBuddy(m_name);
        layout->addWidget(nameLabel);
        layout->addWidget(m_name);
    }
    auto* textLabel = new QLabel(QStringLiteral("&Текст:"), this);
    m_text = new CMultiLineEdit(this);
    m_text->setObjectName(QStringLiteral("textField"));
    m_text->SetNoteSink(notes);
    m_text->SetStoredText(item.text);
    // Here the text has its own undo: the dialog is one step of the template's
    // history as a whole, taken when OK is pressed.
    m_text->setUndoRedoEnabled(true);
    m_text->setTabChangesFocus(true);
    textLabel->setBuddy(m_text);
    layout->addWidget(textLabel);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_note);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Checked as the form's fields are: wavy lines and the spelling entries in the fields' menus.
    if (m_name) spell::SpellField::Attach(m_name);
    spell::SpellField::Attach(m_text);

    m_text->setFocus(Qt::OtherFocusReason);
    PlaceOnParentsScreen();
}

ByteString ItemTextDialog::Name() {
    if (!m_name) return {};
    m_nameBytes.Follow(m_name->text());
    return m_nameBytes.Bytes();
}

ByteString ItemTextDialog::Text() const {
    return m_text->StoredText();
}

void ItemTextDialog::PlaceOnParentsScreen() {
    QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1200, 900);
    // In device-independent pixels, as Qt places windows: the system's scale
    // factor applies on every screen alike.
    const QRect saved = Profile().value(GeometryKey()).toRect();
    // Room to write at first: two thirds of the screen, at most 800 x 600.
    QSize wanted = saved.isValid() ? saved.size() : available.size().boundedTo(QSize(1200, 900)) * 2 / 3;
    resize(wanted.boundedTo(available.size()));
    if (saved.isValid() && available.contains(saved.center())) {
        move(saved.topLeft());
        return;
    }
    // Centred over the window that opened it, whole on its screen.
    QRect placed(QPoint(), size());
    placed.moveCenter(parentWidget() ? parentWidget()->frameGeometry().center() : available.center());
    const auto within = [](int at, int low, int high) { return std::clamp(at, low, std::max(low, high)); };
    placed.moveTopLeft({within(placed.left(), available.left(), available.right() + 1 - placed.width()),
                        within(placed.top(), available.top(), available.bottom() + 1 - placed.height())});
    move(placed.topLeft());
}

void ItemTextDialog::done(int result) {
    // The window's place with its frame, as move() takes it, and its inner size.
    Profile().setValue(GeometryKey(), QRect(pos(), size()));
    QDialog::done(result);
}
