// A field hands on the bytes it was loaded with until the user edits that very
// field, and an edit replaces only the bytes of what it changed. Line breaks are
// where this shows: a stored CR LF, a lone CR and a lone LF all show as one break,
// and re-encoding a whole text would turn every lone one into CR LF, one byte
// longer, until the text no longer fits the 65535 bytes a template can store.
#include "TestFrame.h"

#include "model/Cp1251.h"
#include "props/FieldBytes.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>

#include <algorithm>
#include <functional>
#include <string>

namespace {

constexpr std::size_t kLimit = 65535;
const QString kTooLong = "В поле помещается не более 65535 байт";
const QString kCutBack = "Текст длиннее 65535 байт сохранить нельзя: лишнее отброшено";

// `count` lines of `width` letters, each ended by `lineBreak`.
ByteString Lines(std::size_t count, std::size_t width, const ByteString& lineBreak) {
    ByteString text;
    for (std::size_t i = 0; i < count; ++i) {
        text.append(width, static_cast<char>('a' + i % 26));
        text += lineBreak;
    }
    return text;
}

// What the text field shows for `stored`: every CR LF, lone CR and lone LF is one break.
QString Shows(const ByteString& stored) {
    QString shown;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (stored[i] == '\r' || stored[i] == '\n') {
            if (stored[i] == '\r' && i + 1 < stored.size() && stored[i + 1] == '\n') ++i;
            shown += u'\n';
        } else {
            shown += QChar(cp1251::ToUnicode(static_cast<unsigned char>(stored[i])));
        }
    }
    return shown;
}

// The notes, readable in a failure message.
std::string Notes(const std::vector<QString>& notes) {
    std::string joined;
    for (const QString& n : notes) joined += (joined.empty() ? "" : " | ") + n.toStdString();
    return joined;
}
std::string Notes(std::initializer_list<QString> notes) {
    return Notes(std::vector<QString>(notes));
}

// Long texts compared by size and first difference, not printed whole.
::testing::AssertionResult SameBytes(std::string_view actual, std::string_view expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    const auto at = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    const std::size_t offset = static_cast<std::size_t>(at.first - actual.begin());
    return ::testing::AssertionFailure() << actual.size() << " bytes instead of " << expected.size()
                                         << ", first difference at " << offset;
}

QPlainTextEdit* TextField(const TestFrame& frame) {
    return qobject_cast<QPlainTextEdit*>(frame.Control(IDC_ITEM_TEXT));
}

QString FieldShows(const TestFrame& frame) {
    QString text = TextField(frame)->document()->toRawText();
    return text.replace(QChar::ParagraphSeparator, u'\n');
}

// The item at `address` gets `text` (and `name`) and is selected, as opening a file leaves it.
void LoadItem(TestFrame& frame, ItemAddress address, const ByteString& text, const ByteString& name = "") {
    const TemplateItem item = *frame.tmpl.ItemAt(address);
    frame.tmpl.SetItemProperties(address, item.kind == ItemKind::Section ? name : item.name, text, item.choiceOne,
                                 item.newLine, item.tab);
    frame.Select(address);
}

void Paste(QWidget* field, const QString& text) {
    QApplication::clipboard()->setText(text);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
}

struct UntouchedCase {
    const char* name;
    ByteString text;
};
void PrintTo(const UntouchedCase& c, std::ostream* out) {
    *out << c.name;
}

const UntouchedCase kUntouched[] = {
    {"LoneLf", Cp("один\nдва\nтри")},
    {"LoneCr", Cp("один\rдва\r")},
    {"CrBeforeCrLf", Cp("а\r\r\nб")},  // two breaks, not one
    {"LfCr", Cp("а\n\rб\r\n")},
    {"Nul", ByteString("x\0\ny", 4)},
    // 65,000 bytes: as CR LF it would take 66,000 and could not be saved.
    {"ThousandLoneLfs", Lines(1000, 64, "\n")},
};

struct EditCase {
    const char* name;
    ItemAddress item;  // 0 a section, 1 a parameter
    std::function<void(TestFrame&)> edit;
};
void PrintTo(const EditCase& c, std::ostream* out) {
    *out << c.name;
}

const EditCase kEdits[] = {
    {"TypeIntoTheName", 0,
     [](TestFrame& f) {
         FocusEnd(f.Control(IDC_ITEM_NAME));
         TypeText(f.Control(IDC_ITEM_NAME), "ё");
     }},
    {"ClickNewLine", 0, [](TestFrame& f) { ClickButton(f.Control(IDC_NEW_LINE)); }},
    {"ClickAllSubsections", 0, [](TestFrame& f) { ClickButton(f.Control(IDC_CHOICE_ALL)); }},
    {"ParameterClickTab", 1, [](TestFrame& f) { ClickButton(f.Control(IDC_TAB)); }},
    {"ParameterClickOneSubsection", 1, [](TestFrame& f) { ClickButton(f.Control(IDC_CHOICE_ONE)); }},
};

class UntouchedText : public ::testing::TestWithParam<std::tuple<UntouchedCase, EditCase>> {};

TEST_P(UntouchedText, KeepsItsBytesThroughEditsOfOtherFields) {
    const auto& [text, edit] = GetParam();
    const ByteString name = Cp("имя\r\nс\nпереводом");
    TestFrame frame;
    LoadItem(frame, edit.item, text.text, name);
    ASSERT_EQ(FieldShows(frame), Shows(text.text));

    edit.edit(frame);

    ASSERT_EQ(frame.records.size(), 1u);  // the edit did reach the template
    EXPECT_TRUE(SameBytes(frame.tmpl.ItemAt(edit.item)->text, text.text));
    if (edit.item == 0) {
        const bool typed = std::string(edit.name) == "TypeIntoTheName";
        EXPECT_EQ(frame.tmpl.ItemAt(0)->name, typed ? name + Cp("ё") : name);
    }
}

INSTANTIATE_TEST_SUITE_P(LineBreaksAndOtherBytes, UntouchedText,
                         ::testing::Combine(::testing::ValuesIn(kUntouched), ::testing::ValuesIn(kEdits)),
                         [](const auto& param) {
                             return std::string(std::get<0>(param.param).name) + "_" + std::get<1>(param.param).name;
                         });

TEST(StoredBytes, TypingReplacesOnlyTheBytesOfWhatChanged) {
    TestFrame frame;
    const ByteString loaded = Cp("один\nдва\rтри\r\nчетыре");
    LoadItem(frame, 0, loaded);
    QWidget* field = frame.Control(IDC_ITEM_TEXT);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_End);  // after "два"

    // A new break is CR LF; the lone ones stay. The text shows the lone CR and the
    // new break alike, so which of the two counts as new is the field's choice.
    TypeText(field, "!\n");
    EXPECT_EQ(frame.tmpl.ItemAt(0)->text, Cp("один\nдва!\r\r\nтри\r\nчетыре"));
    EXPECT_EQ(FieldShows(frame), "один\nдва!\n\nтри\nчетыре");

    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(frame.tmpl.ItemAt(0)->text, loaded);

    QTest::keyClick(field, Qt::Key_Delete);  // the lone CR goes, and only it
    EXPECT_EQ(frame.tmpl.ItemAt(0)->text, Cp("один\nдватри\r\nчетыре"));
}

TEST(StoredBytes, JoiningALoneCrToALoneLfKeepsBothBreaks) {
    TestFrame frame;
    LoadItem(frame, 0, Cp("а\rб\nв"));
    QWidget* field = frame.Control(IDC_ITEM_TEXT);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Delete);  // "б": CR and LF meet, and must not become one CR LF

    EXPECT_EQ(FieldShows(frame), "а\n\nв");
    const ByteString stored(frame.tmpl.ItemAt(0)->text);
    EXPECT_EQ(Shows(stored), "а\n\nв");
    EXPECT_EQ(stored, Cp("а\r\n\nв"));
}

// 65,534 bytes with 1,000 lone line feeds: as CR LF it would take 66,534.
TEST(StoredBytes, TheLimitCountsTheBytesTheTextHolds) {
    TestFrame frame;
    const ByteString loaded = Lines(1000, 64, "\n") + ByteString(534, 'z');
    ASSERT_EQ(loaded.size(), kLimit - 1);
    LoadItem(frame, 0, loaded);
    QWidget* field = frame.Control(IDC_ITEM_TEXT);
    FocusEnd(field);

    TypeText(field, "\n");  // two bytes
    EXPECT_TRUE(SameBytes(frame.tmpl.ItemAt(0)->text, loaded));
    EXPECT_EQ(Notes(frame.notes), Notes({kTooLong}));

    TypeText(field, "яю");
    EXPECT_TRUE(SameBytes(frame.tmpl.ItemAt(0)->text, loaded + Cp("я")));
    EXPECT_EQ(Notes(frame.notes), Notes({kTooLong, kTooLong}));
    EXPECT_EQ(FieldShows(frame), Shows(loaded + Cp("я")));

    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_TRUE(SameBytes(frame.tmpl.ItemAt(0)->text, loaded));
}

TEST(StoredBytes, APasteCountsTheBytesTheTextHolds) {
    TestFrame frame;
    const ByteString loaded = Lines(1000, 59, "\n");  // 60,000 bytes, 61,000 as CR LF
    LoadItem(frame, 0, loaded);
    QWidget* field = frame.Control(IDC_ITEM_TEXT);
    FocusEnd(field);

    Paste(field, QString(5535, u'б'));  // exactly up to the limit
    EXPECT_TRUE(SameBytes(frame.tmpl.ItemAt(0)->text, loaded + ByteString(5535, '\xE1')));
    EXPECT_EQ(Notes(frame.notes), "");

    Paste(field, "в");
    EXPECT_EQ(frame.tmpl.ItemAt(0)->text.size(), kLimit);
    EXPECT_EQ(Notes(frame.notes), Notes({kTooLong}));

    // A huge text replacing all of it: refused whole, the field stays as it was.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    Paste(field, QString(70000, u'г'));
    EXPECT_TRUE(SameBytes(frame.tmpl.ItemAt(0)->text, loaded + ByteString(5535, '\xE1')));
    EXPECT_EQ(Notes(frame.notes), Notes({kTooLong, kTooLong}));
    // One that fits does replace it.
    Paste(field, QString(kLimit, u'г'));
    EXPECT_TRUE(SameBytes(frame.tmpl.ItemAt(0)->text, ByteString(kLimit, '\xE3')));
    EXPECT_EQ(Notes(frame.notes), Notes({kTooLong, kTooLong}));
}

// Undo puts back what was deleted; the field remembers the bytes of only so many
// deletions, and a break it no longer knows comes back as CR LF. Where that would
// pass the limit, the field cuts the excess off again and says so.
TEST(StoredBytes, AnEditThatWouldPassTheLimitIsCutBackInTheField) {
    constexpr std::size_t kBreaks = FieldBytes::kRememberedRemovals + 60;
    const ByteString loaded = ByteString(kLimit - 1 - kBreaks, 'a') + ByteString(kBreaks, '\n');
    TestFrame frame;
    LoadItem(frame, 0, loaded);
    QWidget* field = frame.Control(IDC_ITEM_TEXT);
    // The field's own undo (off in the editor, whose history takes typing back)
    // is the one way Qt changes a text past the checks on typing and pasting:
    // with it on, the field still never holds more than can be stored.
    static_cast<QPlainTextEdit*>(field)->setUndoRedoEnabled(true);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Home, Qt::ControlModifier);
    TypeText(field, "x");  // now at the limit
    QTest::keyClick(field, Qt::Key_End, Qt::ControlModifier);
    for (std::size_t i = 0; i < kBreaks; ++i) QTest::keyClick(field, Qt::Key_Backspace);
    ASSERT_TRUE(SameBytes(frame.tmpl.ItemAt(0)->text, "x" + ByteString(kLimit - 1 - kBreaks, 'a')));
    ASSERT_EQ(Notes(frame.notes), "");

    for (std::size_t i = 0; i < kBreaks; ++i) {
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        QCoreApplication::processEvents();  // as between two key presses
        const ByteString stored(frame.tmpl.ItemAt(0)->text);
        ASSERT_LE(stored.size(), kLimit) << "after undo " << i;
        ASSERT_EQ(Shows(stored), FieldShows(frame)) << "after undo " << i;
    }
    const ByteString stored(frame.tmpl.ItemAt(0)->text);
    EXPECT_EQ(stored.size(), kLimit);
    EXPECT_EQ(stored.substr(0, kLimit - kBreaks), "x" + ByteString(kLimit - 1 - kBreaks, 'a'));
    ASSERT_FALSE(frame.notes.empty());
    EXPECT_EQ(frame.notes.back().toStdString(), kCutBack.toStdString());
}

}  // namespace
