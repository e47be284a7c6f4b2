// A stand-in for the main frame: it holds the property pane under a focusable
// stand-in for the tree, records what the pane reports, stores item edits into
// its template as the tree control would, and selects items the way the frame does.
#pragma once

#include "model/Template.h"
#include "props/PropertyBar.h"
#include "props/PropertyHost.h"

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

// UTF-8 source text as Windows-1251 bytes.
ByteString Cp(const char* utf8);

// Types `text` into `widget` as a keyboard would, one character per key press;
// "\n" is the Return key. Unlike QTest::keyClicks it is not limited to Latin-1.
void Type(QWidget* widget, const QString& text);
// Gives `field` the focus with the cursor at the end of its text, as a person
// clicking into it and pressing Ctrl+End.
void FocusEnd(QWidget* field);
// Left click on the indicator of a check box or radio button.
void ClickButton(QWidget* button);

// A template with a section at address 0, a parameter at 1 and a second section at 2.
Template SampleTemplate();

class TestFrame : public QWidget, public PropertyHost {
public:
    // Which way the frame switches forms: the steps one by one, or the bar's SwitchForm.
    enum class SwitchWay { Steps, SwitchForm };

    explicit TestFrame(Template tmpl = SampleTemplate(), SwitchWay way = SwitchWay::Steps,
                       bool withHost = true);

    // What the tree does on a selection change.
    void Select(ItemAddress address);
    void OnItemSelected(const TemplateItem& item);

    void OnPropertiesEdited(const ByteString& name, const ByteString& text, int choiceOne, int newLine,
                            int tab) override;
    void SetModified() override { m_bModified = 1; }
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
