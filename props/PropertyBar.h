// The property pane along the bottom of the main frame. It shows one of two
// forms, the section form or the parameter form, and writes every change of a
// field straight into the template: item fields through the host, the three
// information fields directly.
#pragma once

#include "model/Template.h"
#include "props/FieldBytes.h"
#include "props/PropertyHost.h"

#include <QWidget>

#include <cstdint>

class CFormWindow;
class QAbstractButton;
class QLineEdit;
struct FormControls;

class CPropertyBar : public QWidget {
    Q_OBJECT
public:
    explicit CPropertyBar(QWidget* parent = nullptr);
    ~CPropertyBar() override;

    // Builds the form window from layout IDD_SECTION_FORM or IDD_PARAMETER_FORM;
    // the bar takes its height. False when a form window exists or the id names no form.
    bool Create(int layoutId, Template& tmpl, PropertyHost* host);
    void DestroyWindow();
    // The layout id of the form window, 0 when there is none.
    int FormId() const;
    // The form that shows items of `kind`: anything but a section gets the parameter form.
    static int FormIdForKind(std::uint8_t kind);

    // The bar's share of a change of the selected item's kind: a new form window
    // for `kind`, its information fields filled and its text notifying. Filling
    // the fields reports them as edited, so the caller puts its modified flag back.
    bool SwitchForm(std::uint8_t kind, Template& tmpl, PropertyHost* host);

    // Writes the item into the item fields without reporting them as edited.
    void ShowItem(const TemplateItem& item);
    // Fills the author, organization and date fields from the template.
    void ShowInfo();
    // The multi-line text reports its changes from now on, until the next form window.
    void EnableTextNotify();
    void SetResult(const ByteString& path);

    // The control with `id` in the form window, or nullptr.
    QWidget* Control(int id) const;

private:
    // The controls of the form window; all null while there is none.
    const FormControls& Controls() const;
    static int CheckState(const QAbstractButton* button);

    void ConnectControls();
    void OnItemEdit();
    void OnChangeAuthor();
    void OnChangeOrganization();
    void OnChangeDate();
    void StoreInfo(const QLineEdit* edit, InfoField field);
    void ShowNote(const QString& note);
    void RestoreFocus();

    bool m_bLoading = false;
    // The stored bytes behind the name field (the text field keeps its own).
    FieldBytes m_nameBytes{false};
    bool m_textNotify = false;
    CFormWindow* m_form = nullptr;
    Template* m_tmpl = nullptr;
    PropertyHost* m_host = nullptr;
    // The control that held the keyboard focus when the last form window went;
    // the next one gives it to its control of the same id.
    int m_focusId;
};
