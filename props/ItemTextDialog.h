// A large editor for the selected item: a resizable dialog with the item's
// text in a multi-line editor (and a section's name in a line field of its
// own above it), under the same rules as the form's fields: Windows-1251
// characters only, at most 65,535 bytes, and the very bytes the item was
// loaded with for what the user did not change. OK hands the values to the
// caller, which applies them as the form would; Отмена and Esc change nothing.
//
// Its fields are spell-checked as the form's are. The dialog keeps its size
// and place in the settings profile and opens on the screen of the window
// that opened it.
#pragma once

#include "model/Template.h"
#include "props/FieldBytes.h"

#include <QDialog>
#include <QString>

class CMultiLineEdit;
class QLabel;
class QLineEdit;

class ItemTextDialog : public QDialog {
    Q_OBJECT
public:
    // `title` names the item as the tree shows it.
    ItemTextDialog(const TemplateItem& item, const QString& title, QWidget* parent);

    // The values once OK was pressed: the loaded bytes of what was not changed.
    ByteString Name();
    ByteString Text() const;

    QLineEdit* NameField() const { return m_name; }  // null for a parameter
    CMultiLineEdit* TextField() const { return m_text; }
    QLabel* NoteLabel() const { return m_note; }

    void done(int result) override;

private:
    // The saved size and place, on the parent's screen; centred over the parent
    // when none was saved or the saved place lies off the parent's screen.
    void PlaceOnParentsScreen();

    QLineEdit* m_name = nullptr;
    CMultiLineEdit* m_text = nullptr;
    QLabel* m_note = nullptr;
    FieldBytes m_nameBytes{false};
};
