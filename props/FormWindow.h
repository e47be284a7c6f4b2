// One property form, built from its template: the controls are placed in pixels
// converted from dialog units with the metrics of the form's font, and the tab
// stops are chained in template order. The controls are siblings, as in the
// template; the group boxes only frame them.
#pragma once

#include "props/FieldFilter.h"
#include "props/FormTemplates.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QWidget>

// The font the forms are laid out in, with its stand-in where it is missing.
QFont FormFont();

class CFormWindow : public QWidget {
    Q_OBJECT
public:
    // `notes` hears why a field refused an input.
    CFormWindow(const FormTemplate& form, const NoteSink& notes, QWidget* parent = nullptr);

    int Id() const { return m_id; }
    // The control with `id`, or nullptr when this form has none.
    QWidget* Control(int id) const { return m_controls.value(id, nullptr); }
    // The id of the control that holds or contains `widget`, or kNoControlId.
    int IdOf(const QWidget* widget) const;
    QWidget* FirstTabStop() const { return m_tabStops.isEmpty() ? nullptr : m_tabStops.front(); }
    // The template's size in this form's pixels.
    QSize TemplateSize() const { return m_templateSize; }
    // The frame opens wide enough for the whole form, but may be made narrower.
    QSize sizeHint() const override { return m_templateSize; }

protected:
    bool focusNextPrevChild(bool next) override;

private:
    QWidget* MakeControl(const ControlRow& row, const NoteSink& notes);

    int m_id;
    QSize m_templateSize;
    QHash<int, QWidget*> m_controls;
    QList<QWidget*> m_tabStops;  // template order
};
