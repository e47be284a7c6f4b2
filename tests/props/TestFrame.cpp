/*
 * Plays the main frame around the property bar: it owns the template and receives the bar's item
 * edits. Select notes the address and OnItemSelected changes the form if the kind differs, then
 * loads the item. Edits return through OnPropertiesEdited, which logs them in `records` and writes
 * them to the item at `selected`, so that address must be current before the user types.
 */
#include "TestFrame.h"

#include "model/Cp1251.h"
#include "res/resource.h"

#include <QTest>
#include <QVBoxLayout>

void PrintTo(const EditRecord& r, std::ostream* out) {
    *out << "{name \"" << cp1251::ToUtf8(r.name) << "\", text \"" << cp1251::ToUtf8(r.text) << "\", " << r.choiceOne
         << ", " << r.newLine << ", " << r.tab << "}";
}

void ClickButton(QWidget* button) {
    // Qt check boxes and radio buttons react only over their mark and label, so the centre of a
    // wide one could miss; 6 pixels from the left edge hits the mark.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
}

Template SampleTemplate() {
    Template t;
    t.author = Cp("Иванов");
    t.organization = Cp("ООО «Ромашка»");
    t.date = Cp("1 мая");
    auto& top = t.MutableLists().emplace_back();
    top.push_back({.childList = 0,
                   .name = Cp("Договор"),
                   .text = Cp("Текст договора"),
                   .kind = ItemKind::Section,
                   .choiceOne = 1,
                   .newLine = 0,
                   .tab = 1});
    // The parameter has a name that its form does not show, which lets tests see an edit empty it.
    top.push_back({.childList = 0,
                   .name = Cp("старое имя"),
                   .text = Cp("Сумма"),
                   .kind = ItemKind::Parameter,
                   .choiceOne = 0,
                   .newLine = 1,
                   .tab = 0});
    top.push_back({.childList = 0,
                   .name = Cp("Акт"),
                   .text = Cp("Текст акта"),
                   .kind = ItemKind::Section,
                   .choiceOne = 1,
                   .newLine = 0,
                   .tab = 0});
    return t;
}

TestFrame::TestFrame(Template t, SwitchWay way, bool withHost)
    : tmpl(std::move(t)), m_wndPropertyBar(this), tree(this), m_way(way) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(&tree, 1);
    layout->addWidget(&m_wndPropertyBar);
    // As the frame's creation handler: the section form, notifying, information not filled.
    m_wndPropertyBar.Create(IDD_SECTION_FORM, tmpl, withHost ? this : nullptr);
    m_wndPropertyBar.EnableTextNotify();
    resize(800, 400);
    show();
    // Keyboard focus needs an active window, hence the wait that follows.
    activateWindow();
    (void)QTest::qWaitForWindowActive(this);
}

QLineEdit* TestFrame::Edit(int id) const {
    return qobject_cast<QLineEdit*>(Control(id));
}

void TestFrame::Select(ItemAddress address) {
    selected = address;
    OnItemSelected(*tmpl.ItemAt(address));
}

void TestFrame::OnItemSelected(const TemplateItem& item) {
    if (item.kind != m_formKind) {
        if (m_way == SwitchWay::Steps) {
            m_wndPropertyBar.DestroyWindow();
            // Create refuses while a window exists, so DestroyWindow has to come first.
            m_wndPropertyBar.Create(item.kind == 1 ? IDD_SECTION_FORM : IDD_PARAMETER_FORM, tmpl, this);
            m_formKind = item.kind;
            // Refilling the information fields can look like an edit; saving and restoring the
            // flag keeps a mere selection from changing it.
            const std::uint8_t saved = m_bModified;
            m_wndPropertyBar.ShowInfo();
            m_wndPropertyBar.EnableTextNotify();
            m_bModified = saved;
        } else {
            const std::uint8_t saved = m_bModified;
            m_wndPropertyBar.SwitchForm(item.kind, tmpl, this);
            m_formKind = item.kind;
            m_bModified = saved;
        }
    }
    m_wndPropertyBar.ShowItem(item);
}

void TestFrame::OnPropertiesEdited(const ByteString& name, const ByteString& text, int choiceOne, int newLine,
                                   int tab) {
    records.push_back({name, text, choiceOne, newLine, tab});
    tmpl.SetItemProperties(selected, name, text, static_cast<std::uint8_t>(choiceOne),
                           static_cast<std::uint8_t>(newLine), static_cast<std::uint8_t>(tab));
    // Set even when the values are the same as before, as after a click on a marked radio button.
    m_bModified = 1;
}
