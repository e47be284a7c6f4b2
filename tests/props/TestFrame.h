// A stand-in for the main frame: it holds the property pane under a focusable
// stand-in for the tree, records what the pane reports, stores item edits into
// its template as the tree control would, and selects items the way the frame does.
#pragma once

#include "model/Template.h"
#include "props/PropertyBar.h"
#include "props/PropertyHost.h"
#include "tests/support/Cp1251Text.h"
#include "tests/support/QtTestSupport.h"

#include <QLineEdit>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <ostream>
#include <vector>

struct EditRecord {
    ByteString name;
    ByteString text;
    int choiceOne = 0;
    int newLine = 0;
    int tab = 0;
    bool operator==(const EditRecord&) const = default;
};
void PrintTo(const EditRecord& record, std::ostream* out);

// Left click on the indicator of a check box or radio button.
void ClickButton(QWidget* button);

// A template with a section at address 0, a parameter at 1 and a second section at 2.
Template SampleTemplate();

class TestFrame : public QWidget, public PropertyHost {
public:
    // Which way the frame switches forms: the steps one by one, or the bar's SwitchForm.
    enum class SwitchWay { Steps, SwitchForm };

    explicit TestFrame(Template tmpl = SampleTemplate(), SwitchWay way = SwitchWay::Steps, bool withHost = true);

    // What the tree does on a selection change.
    void Select(ItemAddress address);
    void OnItemSelected(const TemplateItem& item);

    void OnPropertiesEdited(const ByteString& name, const ByteString& text, int choiceOne, int newLine,
                            int tab) override;
    // Stores the edit as the frame's history would.
    void OnInfoEdited(InfoField field, const ByteString& value) override {
        InfoText(tmpl, field) = value;
        m_bModified = 1;
    }
    void ShowStatusNote(const QString& note) override { notes.push_back(note); }

    QWidget* Control(int id) const { return m_wndPropertyBar.Control(id); }
    QLineEdit* Edit(int id) const;

    Template tmpl;
    CPropertyBar m_wndPropertyBar;
    QLineEdit tree;  // takes the focus away from the pane
    std::uint8_t m_formKind = 1;
    std::uint8_t m_bModified = 0;
    ItemAddress selected = 0;
    std::vector<EditRecord> records;
    std::vector<QString> notes;

private:
    SwitchWay m_way;
};
