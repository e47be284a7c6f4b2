// The editor as a person runs it: started from the command line, driven by
// real key presses on a real X server, saved through its save dialog. What it
// wrote is checked byte for byte, or through talver-tool.
#include "EditorSession.h"

#include "model/Template.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <vector>

namespace e2e {
namespace {

const QString kTitle = QStringLiteral("Тальвер - создать");

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray Encoded(const Template& t) {
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(t.SaveToBytes(bytes));
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

TemplateItem Section(const char* name, const char* text, std::int32_t childList = 0) {
    TemplateItem item;
    item.name = name;
    item.text = text;
    item.childList = childList;
    return item;
}

// Ctrl+S, the name typed into the save dialog (without extension), Return;
// true once the title names the written file.
bool SaveThroughTheDialog(const EditorSession& editor, const QString& baseName) {
    if (!editor.Keys({QStringLiteral("ctrl+s")})) return false;
    const QString dialog = editor.WaitForDialog();
    if (dialog.isEmpty() || !editor.Focus(dialog)) return false;
    if (!editor.Keys({QStringLiteral("ctrl+a")}) || !editor.Type(baseName)) return false;
    if (!editor.Keys({QStringLiteral("Return")})) return false;
    return editor.WaitForTitle(kTitle + QLatin1Char(' ') + baseName + QStringLiteral(".tlv"));
}

class KeyInput : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(work.isValid()); }
    QString Path(const QString& name) const { return work.filePath(name); }
    QTemporaryDir work;
};

TEST_F(KeyInput, AFileNamedOnTheCommandLineIsEditedByKeysAndSavedThroughTheDialog) {
    Template start;
    start.author = "ann";
    start.MutableLists().push_back({Section("Top", "T")});
    ASSERT_TRUE(start.Save(QFile::encodeName(Path("in.tlv")).toStdString()));

    EditorSession editor(work.path(), {QStringLiteral("in.tlv")});
    ASSERT_TRUE(editor.WaitForMainWindow(kTitle + QStringLiteral(" in.tlv")));
    ASSERT_TRUE(editor.Focus());
    // A new section beside "Top"; Tab leads from the tree to its name, then to its text.
    ASSERT_TRUE(editor.Keys({QStringLiteral("F2"), QStringLiteral("Tab")}));
    ASSERT_TRUE(editor.Type(QStringLiteral("Hello")));
    ASSERT_TRUE(editor.Keys({QStringLiteral("Tab")}));
    ASSERT_TRUE(editor.Type(QStringLiteral("World")));
    ASSERT_TRUE(SaveThroughTheDialog(editor, QStringLiteral("out")));

    Template expected = start;
    expected.MutableLists()[0].push_back(Section("Hello", "World"));
    EXPECT_EQ(FileBytes(Path("out.tlv")), Encoded(expected));
    EXPECT_EQ(FileBytes(Path("in.tlv")), Encoded(start)) << "the file that was opened is untouched";
}

TEST_F(KeyInput, EditingKeysAndArrowsBuildTheTreeThatIsSaved) {
    EditorSession editor(work.path(), {});
    ASSERT_TRUE(editor.WaitForMainWindow(kTitle));
    ASSERT_TRUE(editor.Focus());
    // From the first section A: a child section B, below B a parameter P; up to B
    // and a section C beside it; left to A and a section D beside A; then Home,
    // Right into B and a second parameter Q below B.
    ASSERT_TRUE(editor.Keys({"F3", "F4", "Up", "F2", "Left", "F2", "Home", "Right", "F4"}));
    // Nothing opened yet: the dialog starts in the home folder.
    ASSERT_TRUE(SaveThroughTheDialog(editor, QStringLiteral("tree")));
    ASSERT_TRUE(QFile::rename(QDir(editor.Home()).filePath(QStringLiteral("tree.tlv")), Path("tree.tlv")));

    int exitCode = -1;
    const QString dump = Output(QStringLiteral(TALVER_TOOL_BIN), {QStringLiteral("dump"), Path("tree.tlv")}, &exitCode);
    EXPECT_EQ(exitCode, 0);
    const QString section = QStringLiteral("section \"Новый раздел\" text=\"\" choiceOne=1 newLine=0 tab=0");
    const QString parameter =
        QStringLiteral("parameter \"Новый параметр\" text=\"Новый параметр\" choiceOne=1 newLine=0 tab=0");
    const QStringList expected = {
        QStringLiteral("author: \"\""),
        QStringLiteral("organization: \"\""),
        QStringLiteral("date: \"\""),
        section,             // A
        "  " + section,      //   B
        "    " + parameter,  //     P
        "    " + parameter,  //     Q
        "  " + section,      //   C
        section,             // D
    };
    EXPECT_EQ(dump.split(QLatin1Char('\n')), expected) << dump.toStdString();
}

}  // namespace
}  // namespace e2e
