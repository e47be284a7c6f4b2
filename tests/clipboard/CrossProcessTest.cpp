// Two editors on one X server (run under xvfb-run): a subtree copied in the
// first is pasted in the second, saved there through the save dialog and read
// back with talver-tool. The editors get real input only: keys sent by xdotool
// to their windows, menus opened by their mnemonics.
#include "ClipboardTestSupport.h"

#include "tests/support/Cp1251Text.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace cliptest;

namespace {

constexpr int kPatience = 15000;  // ms; only an upper bound for waits, never a measure

struct Run {
    int exitCode = -1;
    QString out;
};

Run Execute(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    Run run;
    if (!process.waitForFinished(kPatience)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(' ').toStdString() << " did not finish";
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    return run;
}

QString Xdotool(const QStringList& arguments) {
    const Run run = Execute(QStringLiteral("xdotool"), arguments);
    return run.out.trimmed();
}

// One running editor with a settings profile of its own.
class Editor {
public:
    Editor(const QString& profile, const QStringList& arguments) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), profile);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(TALVER_BIN), arguments);
    }
    ~Editor() {
        m_process.kill();
        m_process.waitForFinished();
    }

    // The visible windows of the process, oldest first.
    QStringList Windows() const {
        return Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                        QString::number(m_process.processId())})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Waits for the main window showing exactly `title`; false when it never
    // came. The window is mapped before the file named on the command line has
    // been read: only the file's name in the title says that the template is
    // there and its first item selected.
    bool WaitForMainWindow(const QString& title) {
        return QTest::qWaitFor(
            [&] {
                // Without --all xdotool takes a window that meets any one of the conditions.
                const QString window =
                    Xdotool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                             QStringLiteral("--pid"), QString::number(m_process.processId()), QStringLiteral("--name"),
                             QStringLiteral("^Тальвер")})
                        .section(QLatin1Char('\n'), 0, 0);
                if (window.isEmpty() || Xdotool({QStringLiteral("getwindowname"), window}) != title) return false;
                m_main = window;
                return true;
            },
            kPatience);
    }
    // Waits for a window beside the main window that is no popup (menus and
    // completers bypass the window manager, dialogs do not) and returns it.
    QString WaitForDialog() {
        QString dialog;
        const bool shown = QTest::qWaitFor(
            [&] {
                for (const QString& w : Windows())
                    if (w != m_main && !IsPopup(w)) dialog = w;
                return !dialog.isEmpty();
            },
            kPatience);
        return shown ? dialog : QString();
    }
    QString Title() const { return Xdotool({QStringLiteral("getwindowname"), m_main}); }

    // Gives `window` (default: the main window) the keyboard focus, then
    // presses the keys one after the other.
    void Keys(const QStringList& keys, QString window = {}) {
        Focus(window.isEmpty() ? m_main : window);
        Xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("150")} + keys);
    }
    void Type(const QString& text) {
        Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
    }

private:
    static bool IsPopup(const QString& window) {
        return Execute(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window})
            .out.contains(QStringLiteral("Override Redirect State: yes"));
    }
    static void Focus(const QString& window) {
        Xdotool({QStringLiteral("windowraise"), window});
        Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    }

    QProcess m_process;
    QString m_main;
};

// The source template: a section with a parameter and a subsection that has
// a child of its own, then a second top-level item that must not travel.
Template SourceTemplate() {
    Template t;
    auto& lists = t.MutableLists();
    lists.resize(3);
    TemplateItem top;
    top.name = Cp("Адрес");
    top.text = Cp("г. ");
    top.choiceOne = 0;
    top.childList = 1;
    TemplateItem other;
    other.name = Cp("Другое");
    lists[0] = {top, other};
    TemplateItem city;
    city.kind = ItemKind::Parameter;
    city.text = Cp("Тула");
    city.newLine = 1;
    TemplateItem street;
    street.name = Cp("Улица");
    street.text = Cp("ул. ");
    street.tab = 1;
    street.childList = 2;
    lists[1] = {city, street};
    TemplateItem name;
    name.kind = ItemKind::Parameter;
    name.text = Cp("Ленина");
    name.choiceOne = 0;
    lists[2] = {name};
    return t;
}

// What the second editor holds after the paste: its start-up section, then the
// copied subtree. Its lists come in the order the paste creates them, which
// here is the source's own.
Template ExpectedAfterPaste(const Template& source) {
    Template t = source;
    t.MutableLists()[0].clear();
    t.MutableLists()[0].push_back(TemplateItem{0, kNewSectionName, {}, ItemKind::Section, 1, 0, 0});
    t.MutableLists()[0].push_back(source.Lists()[0][0]);
    return t;
}

QString ExportJson(const QString& path) {
    const Run run = Execute(QStringLiteral(TALVER_TOOL_BIN), {QStringLiteral("export-json"), path});
    EXPECT_EQ(run.exitCode, 0) << "talver-tool export-json " << path.toStdString();
    return run.out;
}

QByteArray ClipboardBlock() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(QStringLiteral("VelmoraTree")) ? data->data(QStringLiteral("VelmoraTree"))
                                                                  : QByteArray();
}

TEST(CrossProcess, ASubtreeCopiedInOneEditorIsPastedAndSavedInAnother) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sourcePath = dir.filePath(QStringLiteral("source.tlv"));
    const QString savedPath = dir.filePath(QStringLiteral("pasted.tlv"));
    const Template source = SourceTemplate();
    ASSERT_TRUE(source.Save(QFile::encodeName(sourcePath).toStdString()));
    ASSERT_EQ(Execute(QStringLiteral(TALVER_TOOL_BIN), {QStringLiteral("check"), sourcePath}).exitCode, 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("first")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("second")));

    // The first editor opens the source; its first top-level item is selected.
    Editor first(dir.filePath(QStringLiteral("first")), {sourcePath});
    Editor second(dir.filePath(QStringLiteral("second")), {});
    ASSERT_TRUE(first.WaitForMainWindow(QStringLiteral("Тальвер - создать source.tlv"))) << first.Title().toStdString();
    ASSERT_TRUE(second.WaitForMainWindow(QStringLiteral("Тальвер - создать"))) << second.Title().toStdString();

    // "&Создать" > "&Копировать" in the first editor.
    first.Keys({QStringLiteral("alt+Cyrillic_es"), QStringLiteral("Cyrillic_ka")});
    // The block is on the X clipboard under the target "VelmoraTree", byte for
    // byte, while its owner runs its event loop.
    const QByteArray expectedBlock = ToQByteArray(BlockOf(source, 0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ClipboardBlock() == expectedBlock; }, kPatience))
        << "clipboard holds " << ClipboardBlock().size() << " bytes";

    // "&Создать" > "&Вставить" in the second, then Ctrl+S and the save dialog.
    second.Keys({QStringLiteral("alt+Cyrillic_es"), QStringLiteral("Cyrillic_ve")});
    second.Keys({QStringLiteral("ctrl+s")});
    const QString dialog = second.WaitForDialog();
    ASSERT_FALSE(dialog.isEmpty()) << "no save dialog";
    second.Keys({QStringLiteral("ctrl+a")}, dialog);
    second.Type(savedPath);
    second.Keys({QStringLiteral("Return")}, dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(savedPath); }, kPatience)) << "nothing saved";
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return second.Title() == QStringLiteral("Тальвер - создать pasted.tlv"); }, kPatience))
        << second.Title().toStdString();

    const QString expectedPath = dir.filePath(QStringLiteral("expected.tlv"));
    ASSERT_TRUE(ExpectedAfterPaste(source).Save(QFile::encodeName(expectedPath).toStdString()));
    EXPECT_EQ(Execute(QStringLiteral(TALVER_TOOL_BIN), {QStringLiteral("check"), savedPath}).exitCode, 0);
    EXPECT_EQ(ExportJson(savedPath).toStdString(), ExportJson(expectedPath).toStdString());

    // The copy left the first editor's clipboard data in place.
    EXPECT_EQ(ClipboardBlock(), expectedBlock);
}

// A copy reads as text and as HTML in a program that knows nothing of the
// block: xclip asks the editor for the X targets text/plain and text/html.
TEST(CrossProcess, ACopyIsReadableTextAndHtmlForAnotherProgram) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sourcePath = dir.filePath(QStringLiteral("source.tlv"));
    const Template source = SourceTemplate();
    ASSERT_TRUE(source.Save(QFile::encodeName(sourcePath).toStdString()));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("profile")));
    Editor editor(dir.filePath(QStringLiteral("profile")), {sourcePath});
    ASSERT_TRUE(editor.WaitForMainWindow(QStringLiteral("Тальвер - создать source.tlv")))
        << editor.Title().toStdString();
    editor.Keys({QStringLiteral("alt+Cyrillic_es"), QStringLiteral("Cyrillic_ka")});
    const QByteArray expectedBlock = ToQByteArray(BlockOf(source, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ClipboardBlock() == expectedBlock; }, kPatience));

    const auto read = [](const char* target) {
        return Execute(QStringLiteral("xclip"),
                       {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                        QStringLiteral("-t"), QString::fromLatin1(target)});
    };
    const auto text = read("text/plain");
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_EQ(text.out.toStdString(),
              "Адрес\n"
              "г. \n"
              "(выбор: все подразделы)\n"
              "    Параметр: Тула\n"
              "    (с новой строки)\n"
              "\n"
              "    Улица\n"
              "    ул. \n"
              "    (с табуляцией)\n"
              "        Параметр: Ленина\n"
              "        (выбор: все подразделы)\n");
    const auto html = read("text/html");
    EXPECT_EQ(html.exitCode, 0);
    for (const char* part :
         {"<h1>Адрес</h1>", "<p>г. </p>", "<i>Параметр: Тула</i>", "<h2>Улица</h2>", "<i>Параметр: Ленина</i>"})
        EXPECT_TRUE(html.out.contains(QString::fromUtf8(part))) << part << "\n" << html.out.toStdString();
    EXPECT_FALSE(html.out.contains(QStringLiteral("Другое")));
}

}  // namespace
