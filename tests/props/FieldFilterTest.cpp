// The fields hold only what the template can store: Windows-1251 characters, up
// to 65535 bytes, line breaks of the text stored as CR LF. What cannot be stored
// is refused as it is typed or pasted, with a note, and the field stays as it was.
#include "TestFrame.h"

#include "props/FieldText.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTest>

namespace {

const QString kTooLong = "В поле помещается не более 65535 байт";

QString Refused(const QString& ch) {
    return "Символ «" + ch + "» не входит в кодировку Windows-1251";
}

struct Field {
    const char* name;
    ItemAddress item;
    int id;
};

const Field kFields[] = {
    {"SectionName", 0, IDC_ITEM_NAME},
    {"SectionText", 0, IDC_ITEM_TEXT},
    {"ParameterText", 1, IDC_ITEM_TEXT},
    {"Author", 1, IDC_AUTHOR},
    {"Date", 0, IDC_DATE},
};

void PrintTo(const Field& f, std::ostream* out) {
    *out << f.name;
}

ByteString Stored(const TestFrame& frame, int id) {
    const TemplateItem* item = frame.tmpl.ItemAt(frame.selected);
    switch (id) {
    case IDC_ITEM_NAME: return ByteString(item->name);
    case IDC_ITEM_TEXT: return ByteString(item->text);
    case IDC_AUTHOR: return frame.tmpl.author;
    case IDC_DATE: return frame.tmpl.date;
    }
    return "?";
}

QString Shown(const TestFrame& frame, int id) {
    if (auto* text = qobject_cast<QPlainTextEdit*>(frame.Control(id))) return text->toPlainText();
    return frame.Edit(id)->text();
}

// Puts `value` into the model and shows it, as selecting or opening a file would.
void Load(TestFrame& frame, int id, const ByteString& value) {
    TemplateItem* item = &frame.tmpl.MutableLists()[AddressList(frame.selected)][AddressPosition(frame.selected)];
    switch (id) {
    case IDC_ITEM_NAME: item->name = value; break;
    case IDC_ITEM_TEXT: item->text = value; break;
    case IDC_AUTHOR: frame.tmpl.author = value; break;
    case IDC_DATE: frame.tmpl.date = value; break;
    }
    frame.m_wndPropertyBar.ShowItem(*item);
    frame.m_wndPropertyBar.ShowInfo();
    frame.m_bModified = 0;
}

class FieldFilter : public ::testing::TestWithParam<Field> {
protected:
    TestFrame frame;
    QWidget* field = nullptr;

    void SetUp() override {
        frame.Select(GetParam().item);
        Load(frame, GetParam().id, Cp("ок"));
        field = frame.Control(GetParam().id);
        FocusEnd(field);
    }
    void Paste(const QString& text) {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    }
};

TEST_P(FieldFilter, RefusesTypedCharactersThatCannotBeStored) {
    TypeText(field, "аΩб😀в");
    EXPECT_EQ(Shown(frame, GetParam().id), "окабв");
    EXPECT_EQ(Stored(frame, GetParam().id), Cp("окабв"));
    EXPECT_EQ(frame.notes, (std::vector<QString>{Refused("Ω"), Refused("😀")}));
}

TEST_P(FieldFilter, RefusesAPasteHoldingACharacterThatCannotBeStored) {
    Paste("да\u4E2Dнет");
    EXPECT_EQ(Shown(frame, GetParam().id), "ок");
    EXPECT_EQ(Stored(frame, GetParam().id), Cp("ок"));
    EXPECT_EQ(frame.notes, std::vector<QString>{Refused("中")});
    EXPECT_EQ(frame.m_bModified, 0);

    Paste("€ №…");  // all of it in the code page
    EXPECT_EQ(Shown(frame, GetParam().id), "ок€ №…");
    EXPECT_EQ(Stored(frame, GetParam().id), Cp("ок€ №…"));
    EXPECT_EQ(frame.notes.size(), 1u);
}

TEST_P(FieldFilter, TakesAtMost65535Bytes) {
    const bool multiLine = GetParam().id == IDC_ITEM_TEXT;
    // One byte short of the limit; the text spends two of them on a line break.
    const ByteString almostFull = multiLine ? ByteString(65530, 'a') + "\r\nbb" : ByteString(65534, 'a');
    Load(frame, GetParam().id, almostFull);
    EXPECT_EQ(StoredLine(Shown(frame, GetParam().id)).size(), multiLine ? 65533u : 65534u);
    FocusEnd(field);

    if (multiLine) {
        TypeText(field, "\n");  // a line break does not fit into one byte
        EXPECT_EQ(Stored(frame, GetParam().id), almostFull);
        EXPECT_EQ(frame.notes, std::vector<QString>{kTooLong});
    }
    TypeText(field, "яю");
    EXPECT_EQ(Stored(frame, GetParam().id), almostFull + Cp("я"));
    EXPECT_EQ(frame.notes.back(), kTooLong);

    // Replacing the selection counts what goes out as well as what comes in.
    QTest::keyClick(field, Qt::Key_Left, Qt::ShiftModifier);
    Paste("ж");
    EXPECT_EQ(Stored(frame, GetParam().id), almostFull + Cp("ж"));
    QTest::keyClick(field, Qt::Key_Left, Qt::ShiftModifier);
    Paste("жж");
    EXPECT_EQ(Stored(frame, GetParam().id), almostFull + Cp("ж"));
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfField, FieldFilter, ::testing::ValuesIn(kFields),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(FieldText, StoresTheLineBreaksOfTheTextAsCrLf) {
    TestFrame frame;
    frame.Select(0);
    Load(frame, IDC_ITEM_TEXT, Cp("первая\r\nвторая\r\n"));
    auto* text = qobject_cast<QPlainTextEdit*>(frame.Control(IDC_ITEM_TEXT));
    EXPECT_EQ(text->toPlainText(), "первая\nвторая\n");

    FocusEnd(text);
    TypeText(text, "третья\nи");
    EXPECT_EQ(frame.tmpl.ItemAt(0)->text, Cp("первая\r\nвторая\r\nтретья\r\nи"));
    QApplication::clipboard()->setText("\r\nиз буфера\nконец");
    QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(frame.tmpl.ItemAt(0)->text, Cp("первая\r\nвторая\r\nтретья\r\nи\r\nиз буфера\r\nконец"));
    EXPECT_TRUE(frame.notes.empty());
}

TEST(FieldText, KeepsEveryByteOfTheCodePageThroughAnEdit) {
    // A no-break space, 0x98 (which the code page leaves undefined) and a tab stay
    // what they are when the text around them is edited.
    const ByteString special = Cp("a\u00A0b\u0098c\td");
    TestFrame frame;
    frame.Select(0);
    Load(frame, IDC_ITEM_TEXT, special);
    Load(frame, IDC_ITEM_NAME, special);
    for (const int id : {IDC_ITEM_TEXT, IDC_ITEM_NAME}) {
        QWidget* field = frame.Control(id);
        FocusEnd(field);
        TypeText(field, "!");
    }
    EXPECT_EQ(frame.tmpl.ItemAt(0)->text, special + "!");
    EXPECT_EQ(frame.tmpl.ItemAt(0)->name, special + "!");
}

}  // namespace
