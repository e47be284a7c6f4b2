// One property form, built from its layout: the controls are placed in pixels
// converted from dialog units with the metrics of the form's font, and the tab
// stops are chained in layout order. The controls are siblings, as in the
// layout; the group boxes only frame them.
#pragma once

#include "props/FieldFilter.h"
#include "props/FormLayouts.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QRadioButton;

// The font the forms are laid out in, with its stand-in where it is missing.
QFont FormFont();

// The controls of one form by what they hold, each of the type it was made as;
// null where the form has none (the parameter form has no name).
struct FormControls {
    QLineEdit* name = nullptr;
    CMultiLineEdit* text = nullptr;
    QCheckBox* newLine = nullptr;
    QCheckBox* tab = nullptr;
    QRadioButton* choiceOne = nullptr;
    QRadioButton* choiceAll = nullptr;
    QLineEdit* author = nullptr;
    QLineEdit* organization = nullptr;
    QLineEdit* date = nullptr;
    QLineEdit* result = nullptr;
};

class CFormWindow : public QWidget {
    Q_OBJECT
public:
    // `notes` hears why a field refused an input.
    CFormWindow(const FormLayout& form, const NoteSink& notes, QWidget* parent = nullptr);

    int Id() const { return m_id; }
    // Filled once, as the controls are made; they live as long as this window.
    const FormControls& Controls() const { return m_fields; }
    // The control with `id`, or nullptr when this form has none.
    QWidget* Control(int id) const { return m_controls.value(id, nullptr); }
    // The id of the control that holds or contains `widget`, or kNoControlId.
    int IdOf(const QWidget* widget) const;
    QWidget* FirstTabStop() const { return m_tabStops.isEmpty() ? nullptr : m_tabStops.front(); }
    // The layout's size in this form's pixels.
    QSize LayoutSize() const { return m_layoutSize; }
    // The frame opens wide enough for the whole form, but may be made narrower.
    QSize sizeHint() const override { return m_layoutSize; }

protected:
    bool focusNextPrevChild(bool next) override;

private:
    QWidget* MakeControl(const ControlRow& row, const NoteSink& notes);
    // Files `control` under what control `id` holds, when its type fits; returns it.
    template <typename Widget>
    Widget* Keep(int id, Widget* control);

    int m_id;
    QSize m_layoutSize;
    FormControls m_fields;
    QHash<int, QWidget*> m_controls;
    QList<QWidget*> m_tabStops;  // layout order
};
