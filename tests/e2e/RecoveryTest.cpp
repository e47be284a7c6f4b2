// The recovery copies of the real program: an editor edited by keys and then
// killed leaves a copy that the next start offers, and Да brings back the
// window that was on the screen; an editor that still runs keeps its copy to
// itself; a normal exit leaves no copy. The editors of a test share one data
// folder, as the editors of one user do.
#include "EditorSession.h"

#include "model/RecoveryCopy.h"
#include "model/Template.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <map>
#include <vector>

namespace e2e {
namespace {

const QString kTitle = QStringLiteral("Тальвер - создать");
// The question is looked up by this caption because it comes up before the main window is known to
// the session.
const QString kQuestionCaption = QStringLiteral("Восстановление изменений");

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Both recovery copies and saved files are compared with these bytes, so a difference in any field
// of the template shows.
std::vector<std::uint8_t> Encoded(const Template& t) {
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(t.SaveToBytes(bytes));
    return bytes;
}

QByteArray AsBytes(const std::vector<std::uint8_t>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// The fields not set here keep their defaults, which must equal what the editor gives a section
// made with F2, or the byte comparisons fail.
TemplateItem Section(const char* name, const char* text) {
    TemplateItem item;
    item.name = name;
    item.text = text;
    return item;
}

// googletest builds a new fixture for each test, so both folders start empty and no test is
// offered a copy left by another.
class Recovery : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(work.isValid());
        ASSERT_TRUE(data.isValid());
    }
    QString Path(const QString& name) const { return work.filePath(name); }
    QProcessEnvironment Environment() const {
        // Holds only these variables; EditorSession lays them over its own, so XDG_DATA_HOME here
        // replaces the private one and the editors of a test see each other's copies.
        QProcessEnvironment env;
        env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
        // How long after a change the copy is written, in milliseconds: a tenth of a second keeps
        // the tests short.
        env.insert(QStringLiteral("TALVER_RECOVERY_SETTLE_MS"), QStringLiteral("100"));
        return env;
    }
    // The program's own folder in the local data folder.
    QString Folder() const { return data.filePath(QStringLiteral("ProVelmora/Тальвер - создать/recovery")); }
    // The sound copies, by the file name each was written for.
    std::map<std::string, RecoveryCopy> Copies() const {
        std::map<std::string, RecoveryCopy> copies;
        // Searches the whole data folder, not just Folder(), so a copy written in some other place
        // below it is counted too.
        QDirIterator files(data.path(), {QStringLiteral("*.talver-recovery")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            RecoveryCopy copy;
            // A file that does not read as a copy is passed over. Copies for the same file name
            // fall into one entry, so CopyCount counts names, not files.
            if (ReadRecoveryCopy(QFile::encodeName(path).toStdString(), copy).Ok()) copies[copy.fileName] = copy;
        }
        return copies;
    }
    int CopyCount() const { return static_cast<int>(Copies().size()); }
    bool WaitForCopy(const std::string& fileName, const std::vector<std::uint8_t>& bytes) const {
        // Compares the whole template, so a copy written halfway through the typing does not end
        // the wait. It polls with WaitUntil, which does not notice that an editor has ended.
        return WaitUntil([&] {
            const auto copies = Copies();
            const auto found = copies.find(fileName);
            return found != copies.end() && found->second.templateBytes == bytes;
        });
    }
    void Write(const QString& name, const Template& t) const {
        ASSERT_TRUE(t.Save(QFile::encodeName(Path(name)).toStdString()));
    }

    QTemporaryDir work;
    QTemporaryDir data;
};

// The section carries the given name, so templates made for different files differ in their bytes
// and a mixed-up copy is noticed.
Template Start(const char* name) {
    Template t;
    t.author = "ann";
    t.MutableLists().push_back({Section(name, "T")});
    return t;
}

// Follows one change through its life: typed, copied, orphaned by the kill, taken over by the next
// editor, and dropped once it is saved under a new name.
TEST_F(Recovery, AKilledEditorsChangesAreOfferedAndYesGivesTheWindowThatWasOnTheScreen) {
    const Template start = Start("Top");
    Write(QStringLiteral("in.tlv"), start);
    Template shown = start;
    // What F2, the typed name and the typed text should make of the opened file: a second section
    // beside "Top".
    shown.MutableLists()[0].push_back(Section("Hello", "World"));
    {
        EditorSession killed(work.path(), {QStringLiteral("in.tlv")}, Environment());
        ASSERT_TRUE(killed.WaitForMainWindow(kTitle + QStringLiteral(" in.tlv")));
        ASSERT_TRUE(killed.Focus());
        ASSERT_TRUE(killed.Keys({QStringLiteral("F2"), QStringLiteral("Tab")}));
        ASSERT_TRUE(killed.Type(QStringLiteral("Hello")));
        ASSERT_TRUE(killed.Keys({QStringLiteral("Tab")}));
        ASSERT_TRUE(killed.Type(QStringLiteral("World")));
        // Must come before Kill, which gives the editor no chance to write anything more.
        ASSERT_TRUE(WaitForCopy("in.tlv", Encoded(shown))) << "no copy of what the window shows";
        EXPECT_TRUE(QDir(Folder()).exists()) << "the copies live in the program's local data folder";
        killed.Kill();
    }
    ASSERT_EQ(CopyCount(), 1) << "a killed editor's copy stays";

    // Started without a file, so "in.tlv" in its title below can only come from the copy.
    EditorSession next(work.path(), {}, Environment());
    const QString question = next.WaitForWindowNamed(kQuestionCaption);
    ASSERT_FALSE(question.isEmpty()) << "no question about the copy";
    ASSERT_TRUE(next.Focus(question));
    ASSERT_TRUE(next.Keys({QStringLiteral("Return")}));  // Да
    ASSERT_TRUE(next.WaitForMainWindow(kTitle + QStringLiteral(" in.tlv")))
        << "the title is " << next.Title().toStdString();
    // Its copy is the new editor's now, and the file itself is untouched.
    ASSERT_TRUE(WaitUntil([&] { return CopyCount() == 1; }));
    EXPECT_EQ(AsBytes(Copies().at("in.tlv").templateBytes), AsBytes(Encoded(shown)));
    // Recovery fills the window only; the file on disk still holds the template without the new
    // section.
    EXPECT_EQ(FileBytes(Path("in.tlv")), AsBytes(Encoded(start)));

    // Saved under another name in the dialog, which starts in the old file's folder.
    ASSERT_TRUE(next.Focus());
    ASSERT_TRUE(next.Keys({QStringLiteral("ctrl+s")}));
    const QString dialog = next.WaitForDialog();
    ASSERT_FALSE(dialog.isEmpty());
    ASSERT_TRUE(next.Focus(dialog));
    ASSERT_TRUE(next.Keys({QStringLiteral("ctrl+a")}) && next.Type(QStringLiteral("out")));
    ASSERT_TRUE(next.Keys({QStringLiteral("Return")}));
    ASSERT_TRUE(next.WaitForTitle(kTitle + QStringLiteral(" out.tlv")));
    EXPECT_EQ(FileBytes(Path("out.tlv")), AsBytes(Encoded(shown)));
    // Polled, because the title may change before the copy is removed.
    EXPECT_TRUE(WaitUntil([&] { return CopyCount() == 0; })) << "the save leaves no copy";
}

TEST_F(Recovery, AThirdEditorOffersOnlyTheCopyOfTheKilledOneNotOfTheOneStillRunning) {
    for (const char* name : {"a", "b", "c"}) Write(QString::fromLatin1(name) + QStringLiteral(".tlv"), Start(name));
    // F2: a new section beside the first one.
    const auto edited = [](const char* name) {
        // The name that F2 gives a new section, as the raw bytes stored in the template; its text
        // is empty.
        Template t = Start(name);
        t.MutableLists()[0].push_back(Section("\xCD\xEE\xE2\xFB\xE9 \xF0\xE0\xE7\xE4\xE5\xEB", ""));
        return t;
    };
    // Held by pointer so that this session can be ended and destroyed while `running`, created
    // later in the same scope, lives on.
    auto killed = std::make_unique<EditorSession>(work.path(), QStringList{QStringLiteral("a.tlv")}, Environment());
    ASSERT_TRUE(killed->WaitForMainWindow(kTitle + QStringLiteral(" a.tlv")));
    ASSERT_TRUE(killed->Focus() && killed->Keys({QStringLiteral("F2")}));
    ASSERT_TRUE(WaitForCopy("a.tlv", Encoded(edited("a"))));
    EditorSession running(work.path(), {QStringLiteral("b.tlv")}, Environment());
    ASSERT_TRUE(running.WaitForMainWindow(kTitle + QStringLiteral(" b.tlv")));
    ASSERT_TRUE(running.Focus() && running.Keys({QStringLiteral("F2")}));
    ASSERT_TRUE(WaitForCopy("b.tlv", Encoded(edited("b"))));
    // Killed only after `running` is up: had it died earlier, `running` would have met the
    // question about a.tlv instead of opening b.tlv directly.
    killed->Kill();
    killed.reset();

    {
        EditorSession third(work.path(), {QStringLiteral("c.tlv")}, Environment());
        const QString question = third.WaitForWindowNamed(kQuestionCaption);
        ASSERT_FALSE(question.isEmpty());
        ASSERT_TRUE(third.Focus(question) && third.Keys({QStringLiteral("Escape")}));  // Отмена
        // The command line's file opens only once every question is answered:
        // there was just this one.
        ASSERT_TRUE(third.WaitForMainWindow(kTitle + QStringLiteral(" c.tlv")));
        // The main window is known by now, so a second question, about b.tlv, would count as a
        // dialog and fail this.
        EXPECT_TRUE(third.WaitForNoDialog());
        const auto copies = Copies();
        EXPECT_EQ(copies.count("a.tlv"), 1u) << "Отмена keeps the copy";
        EXPECT_EQ(copies.count("b.tlv"), 1u) << "the running editor's copy is left alone";
        third.Kill();
    }

    // The third editor was killed too, yet Отмена there left a.tlv's copy in place, so this start
    // must ask about it again.
    EditorSession fourth(work.path(), {}, Environment());
    const QString question = fourth.WaitForWindowNamed(kQuestionCaption);
    ASSERT_FALSE(question.isEmpty()) << "the kept copy is offered again";
    ASSERT_TRUE(fourth.Focus(question) && fourth.Keys({QStringLiteral("Return")}));
    ASSERT_TRUE(fourth.WaitForMainWindow(kTitle + QStringLiteral(" a.tlv")));
    // Neither the recovery of a.tlv nor the two later starts may have altered or removed the
    // running editor's copy.
    EXPECT_TRUE(WaitForCopy("b.tlv", Encoded(edited("b"))));
}

// The desktop's session manager, the tests' own: it prints its address, and
// ends the session of its client when told.
class SessionManager {
public:
    bool Start() {
        m_process.start(QStringLiteral(SESSION_MANAGER_BIN), {});
        const QString line = NextLine();
        if (!line.startsWith(QStringLiteral("SESSION_MANAGER="))) return false;
        // "SESSION_MANAGER=" is 16 characters long, so what remains is the bare address for the
        // variable of that name.
        m_address = line.mid(16);
        return true;
    }
    ~SessionManager() {
        // Closing its input tells the manager that no more commands come; it is killed only if it
        // does not end on its own.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished()) m_process.kill();
    }
    QString Address() const { return m_address; }
    // Ends the session; `mayAsk`: the editor may ask the user first.
    bool EndSession(bool mayAsk) {
        // True once the command has been handed over. What the session end leads to is learned
        // from WaitFor.
        return m_process.write(mayAsk ? "end any\n" : "end none\n") > 0 && m_process.waitForBytesWritten();
    }
    // Waits for the line that says `what` happened.
    bool WaitFor(const QString& what) {
        // Lines that do not match are read and dropped, so events must be awaited in the order
        // they happen; one skipped over cannot be waited for later.
        for (QString line = NextLine(); !line.isNull(); line = NextLine())
            if (line == what) return true;
        return false;
    }

private:
    QString NextLine() {
        // The limit of 20000 ms applies to each wait for new output, not to the whole line. A null
        // string means that nothing more came.
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(static_cast<int>(std::chrono::milliseconds(kPatience).count()))) return {};
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }

    QProcess m_process;
    QString m_address;
};

// Here Нет must not delete the copy, unlike in a normal exit: the session end writes it, and it
// has to outlast the editor's own exit.
TEST_F(Recovery, ASessionEndKeepsTheNewestChangesThroughTheExitThatFollows) {
    Write(QStringLiteral("a.tlv"), Start("a"));
    Template edited = Start("a");
    edited.MutableLists()[0].push_back(Section("\xCD\xEE\xE2\xFB\xE9 \xF0\xE0\xE7\xE4\xE5\xEB", ""));
    SessionManager manager;
    ASSERT_TRUE(manager.Start());
    QProcessEnvironment env = Environment();
    env.insert(QStringLiteral("SESSION_MANAGER"), manager.Address());
    // No copy would follow the change for ten minutes: only the session end writes it.
    env.insert(QStringLiteral("TALVER_RECOVERY_SETTLE_MS"), QStringLiteral("600000"));
    {
        EditorSession editor(work.path(), {QStringLiteral("a.tlv")}, env);
        ASSERT_TRUE(editor.WaitForMainWindow(kTitle + QStringLiteral(" a.tlv")));
        // The manager must know the editor as its client before the session is ended, otherwise
        // the end would not reach it.
        ASSERT_TRUE(manager.WaitFor(QStringLiteral("registered")));
        ASSERT_TRUE(editor.Focus() && editor.Keys({QStringLiteral("F2")}));
        ASSERT_TRUE(manager.EndSession(true));
        // "Документ изменен. Сохранить?", answered Нет: the session may end.
        ASSERT_TRUE(manager.WaitFor(QStringLiteral("interact")));
        const QString question = editor.WaitForDialog();
        ASSERT_FALSE(question.isEmpty());
        ASSERT_TRUE(editor.Focus(question) && editor.Keys({QStringLiteral("Cyrillic_en")}));
        // Awaited before the exit: the editor has then finished its part of the session's saving.
        ASSERT_TRUE(manager.WaitFor(QStringLiteral("save-done")));
        EXPECT_TRUE(editor.WaitForExit()) << "told to die, the editor ends without asking again";
    }
    // No polling is needed, as the editor has already exited and can change nothing any more.
    const auto copies = Copies();
    ASSERT_EQ(copies.count("a.tlv"), 1u) << "the session end keeps the copy";
    EXPECT_EQ(AsBytes(copies.at("a.tlv").templateBytes), AsBytes(Encoded(edited)));

    // Uses the plain environment again, so this editor has no session manager from the test and
    // the short delay.
    EditorSession next(work.path(), {}, Environment());
    const QString question = next.WaitForWindowNamed(kQuestionCaption);
    ASSERT_FALSE(question.isEmpty());
    ASSERT_TRUE(next.Focus(question) && next.Keys({QStringLiteral("Return")}));
    EXPECT_TRUE(next.WaitForMainWindow(kTitle + QStringLiteral(" a.tlv")));
}

TEST_F(Recovery, ANormalExitWithTheChangesGivenUpLeavesNoCopy) {
    Write(QStringLiteral("a.tlv"), Start("a"));
    EditorSession editor(work.path(), {QStringLiteral("a.tlv")}, Environment());
    ASSERT_TRUE(editor.WaitForMainWindow(kTitle + QStringLiteral(" a.tlv")));
    ASSERT_TRUE(editor.Focus() && editor.Keys({QStringLiteral("F2")}));
    // Makes sure there is a copy to remove; without it the zero at the end would prove nothing.
    ASSERT_TRUE(WaitUntil([&] { return CopyCount() == 1; }));
    // Файл, then its last entry, Выход.
    ASSERT_TRUE(editor.Click(editor.Geometry().topLeft() + QPoint(15, 10)));
    ASSERT_TRUE(editor.WaitForPopup());
    // In a menu just opened, Up goes round to the last entry.
    ASSERT_TRUE(editor.Keys({QStringLiteral("Up"), QStringLiteral("Return")}));
    const QString question = editor.WaitForDialog();
    ASSERT_FALSE(question.isEmpty()) << "Документ изменен. Сохранить?";
    // Нет, by its underlined letter.
    ASSERT_TRUE(editor.Focus(question) && editor.Keys({QStringLiteral("Cyrillic_en")}));
    // The copies are counted only after the process has ended, so its clean-up is over by then.
    ASSERT_TRUE(editor.WaitForExit());
    EXPECT_EQ(CopyCount(), 0);
    // Lists the files themselves, since Copies would leave out one that cannot be read.
    EXPECT_EQ(QDir(Folder()).entryList({QStringLiteral("*.talver-recovery")}, QDir::Files), QStringList());
}

}  // namespace
}  // namespace e2e
