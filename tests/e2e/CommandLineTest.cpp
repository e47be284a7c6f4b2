// The program's command line as the real program reads it: Qt's own options
// are switches like any other, take no value and do not reach Qt, so the file
// after them opens and the title stays the editor's; a lone "-" opens nothing.
#include "EditorSession.h"

#include "model/Template.h"

#include <gtest/gtest.h>

#include <QFile>

namespace e2e {
namespace {

const QString kTitle = QStringLiteral("Тальвер - создать");

TEST(CommandLine, QtsOptionsAreIgnoredSwitchesAndTheFileAfterThemOpens) {
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    Template start;
    start.AddInitialSection();
    ASSERT_TRUE(start.Save(QFile::encodeName(work.filePath(QStringLiteral("a.tlv"))).toStdString()));
    const struct {
        QStringList arguments;
        QString title;
    } cases[] = {
        {{"-title", "a.tlv"}, kTitle + QStringLiteral(" a.tlv")},
        {{"-style", "a.tlv"}, kTitle + QStringLiteral(" a.tlv")},
        {{"-stylesheet", "a.tlv", "b.tlv"}, kTitle + QStringLiteral(" a.tlv")},
        {{"-"}, kTitle},
        {{"-", "a.tlv"}, kTitle + QStringLiteral(" a.tlv")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        EditorSession editor(work.path(), c.arguments);
        EXPECT_TRUE(editor.WaitForMainWindow(c.title)) << "the title is " << editor.Title().toStdString();
    }
}

TEST(CommandLine, VersionIsPrintedWithoutAWindow) {
    int exitCode = -1;
    EXPECT_EQ(Output(QStringLiteral(TALVER_BIN), {QStringLiteral("--version")}, &exitCode), QStringLiteral("1.0.0.1"));
    EXPECT_EQ(exitCode, 0);
}

TEST(CommandLine, HelpIsPrintedWithoutAWindow) {
    for (const QStringList& arguments : {QStringList{"--help"}, QStringList{"a.tlv", "--help"}}) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        int exitCode = -1;
        const QString usage = Output(QStringLiteral(TALVER_BIN), arguments, &exitCode);
        EXPECT_EQ(exitCode, 0);
        EXPECT_TRUE(usage.startsWith(QStringLiteral("Использование: talver [ФАЙЛ.tlv]\n"))) << usage.toStdString();
        for (const char* option : {"--help  ", "--version  "})
            EXPECT_TRUE(usage.contains(QLatin1String(option))) << option;
    }
}

}  // namespace
}  // namespace e2e
