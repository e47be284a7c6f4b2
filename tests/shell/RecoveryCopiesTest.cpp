// The recovery copies through the whole editor: the copy follows the changes
// and goes when they are saved or given up, and a start offers the copies of
// editors that are no longer running. What a second editor would leave is put
// into the folder directly; a lock the test holds stands for one still running.
#include "tests/support/FrameView.h"
#include "tests/support/ShellFixture.h"

#include "frame/RecoveryCopies.h"
#include "model/RecoveryCopy.h"
#include "res/resource.h"

#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <chrono>
#include <vector>

namespace {

using Answer = FrameServices::Answer;
// An upper bound, not a delay: QTest::qWaitFor returns as soon as its condition holds, so a
// passing wait costs little and a failing one takes the full ten seconds.
constexpr int kPatienceMs = 10000;

// Read from the environment at each call, so a test that unsets the variable has to put it back
// before this is used again.
QString Folder() {
    return qEnvironmentVariable("TALVER_RECOVERY_FOLDER");
}

// The instance name is the file name's stem: "dead" gives dead.talver-recovery in the recovery
// folder.
QString CopyOf(const QString& instance) {
    return QDir(Folder()).filePath(instance + QStringLiteral(".talver-recovery"));
}

// Templates are compared by their saved bytes throughout these tests. A failed save is reported
// with EXPECT because gtest's ASSERT macros can't be used in a function that returns a value.
std::vector<std::uint8_t> Bytes(const Template& t) {
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(t.SaveToBytes(bytes));
    return bytes;
}

// A copy as another editor writes it: one section named `name`.
RecoveryCopy PlantCopy(const QString& instance, const QString& fileName, const QString& filePath, const char* name,
                       const QDateTime& written) {
    // To be found by a start, the copy must be planted before Start. The copy returned is the one
    // written, so a test can compare its bytes with what the editor recovers.
    RecoveryCopy copy;
    copy.instance = instance.toStdString();
    copy.fileName = fileName.toStdString();
    copy.filePath = ModelPath(filePath);
    // Milliseconds since the epoch carry no time zone; a test that expects the time in a question
    // converts it to local time itself.
    copy.writtenAt = written.toMSecsSinceEpoch();
    Template t;
    t.AddInitialSection();
    // The initial section has to exist before the next line can index it as [0][0].
    t.MutableLists()[0][0].name = name;
    t.organization = "org";
    // Taken last, so that the bytes include the name and the organization set above.
    copy.templateBytes = Bytes(t);
    EXPECT_TRUE(WriteRecoveryCopy(ModelPath(CopyOf(instance)), copy, nullptr));
    return copy;
}

class Recovery : public ShellTest {
protected:
    void SetUp() override {
        // Set before the base set-up, so that the short settling time is already in place when the
        // editor starts.
        qputenv("TALVER_RECOVERY_SETTLE_MS", "30");
        ShellTest::SetUp();
    }
    void TearDown() override {
        // The editor is ended first and the folder emptied afterwards, so that nothing it writes
        // or removes on its way out gets mixed up with the clean-up. The loop takes whatever files
        // are left: copies, locks and damaged copies put aside, hidden ones included.
        ShellTest::TearDown();
        qunsetenv("TALVER_RECOVERY_SETTLE_MS");
        QDir folder(Folder());
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) folder.remove(name);
    }

    // Asks the running app, so the path has to be fetched before app is reset.
    QString OwnCopy() const { return app->Recovery()->CopyPath(); }
    // Waits until this editor's copy holds the template as the window has it now.
    bool WaitForCopyOfTheWindow() {
        // Taken once, before the wait: changes made while waiting are not part of what is
        // expected.
        const std::vector<std::uint8_t> expected = Bytes(frame->GetTemplate());
        return QTest::qWaitFor(
            [&] {
                // A fresh object for each poll. A copy that is missing or can't be read counts as
                // not there yet, and the wait goes on.
                RecoveryCopy copy;
                return ReadRecoveryCopy(ModelPath(OwnCopy()), copy).Ok() && copy.templateBytes == expected;
            },
            kPatienceMs);
    }
    // True at once when there is no copy, so it proves a removal only after WaitForCopyOfTheWindow
    // has seen one.
    bool WaitForNoCopy() {
        return QTest::qWaitFor([&] { return !QFileInfo::exists(OwnCopy()); }, kPatienceMs);
    }
    void Change() { frame->CommandAction(ID_NEW_SECTION)->trigger(); }
};

TEST_F(Recovery, TheCopyFollowsTheChangesAndSayWhoseAndWhichFileItIs) {
    ASSERT_TRUE(WriteTemplateFile(Path("a.tlv"), "A"));
    ASSERT_TRUE(frame->OpenTemplateFile(Path("a.tlv")));
    EXPECT_FALSE(QFileInfo::exists(OwnCopy())) << "nothing unsaved, no copy";
    Change();
    ASSERT_TRUE(WaitForCopyOfTheWindow());
    RecoveryCopy copy;
    ASSERT_TRUE(ReadRecoveryCopy(ModelPath(OwnCopy()), copy).Ok());
    EXPECT_EQ(copy.fileName, "a.tlv");
    EXPECT_EQ(copy.filePath, ModelPath(QFileInfo(Path("a.tlv")).absoluteFilePath()));
    EXPECT_EQ(QFileInfo(OwnCopy()).fileName(), QString::fromStdString(copy.instance) + ".talver-recovery");
    // The difference may have either sign; up to a minute each way is accepted.
    EXPECT_LE(std::chrono::abs(std::chrono::milliseconds(QDateTime::currentMSecsSinceEpoch() - copy.writtenAt)),
              std::chrono::minutes(1));
    EXPECT_EQ(QFileInfo(OwnCopy()).absolutePath(), QDir(Folder()).absolutePath()) << "never beside the user's file";

    Change();
    // The added section changes the template's bytes, so the copy left from the first change can't
    // satisfy this wait.
    ASSERT_TRUE(WaitForCopyOfTheWindow()) << "a later change reaches the copy too";
}

TEST_F(Recovery, SaveNewOpenAndUndoingBackToTheSaveRemoveTheCopy) {
    ASSERT_TRUE(WriteTemplateFile(Path("b.tlv"), "B"));
    const struct {
        const char* what;
        std::function<void()> act;
    } cases[] = {
        {"Save",
         [&] {
             services.savePaths.push_back(Path("saved.tlv"));
             frame->OnCommand(ID_FILE_SAVE);
         }},
        {"New, the changes given up",
         [&] {
             // Answers the question about the unsaved changes; it is queued first because the
             // command asks while it runs.
             services.answers.push_back(Answer::No);
             frame->OnCommand(ID_FILE_NEW);
         }},
        {"Open, the changes given up",
         [&] {
             services.answers.push_back(Answer::No);
             services.openPaths.push_back(Path("b.tlv"));
             frame->OnCommand(ID_FILE_OPEN);
         }},
        {"Undo back to the state on disk", [&] { frame->OnCommand(ID_EDIT_UNDO); }},
    };
    // The cases share one window and run in order. Each ends unmodified, which gives the next a
    // clean state to change; the last one undoes back to b.tlv as the case before it opened it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Change();
        ASSERT_TRUE(WaitForCopyOfTheWindow());
        c.act();
        EXPECT_EQ(frame->m_bModified, 0);
        EXPECT_TRUE(WaitForNoCopy());
    }
    // Open cancelled at its dialog: the changes and their copy stay.
    Change();
    ASSERT_TRUE(WaitForCopyOfTheWindow());
    services.answers.push_back(Answer::No);
    services.openPaths.push_back(QString());
    frame->OnCommand(ID_FILE_OPEN);
    EXPECT_TRUE(QFileInfo::exists(OwnCopy()));
}

TEST_F(Recovery, ANormalExitLeavesNoCopyASessionEndKeepsTheNewestUntilTheUserActsAgain) {
    Change();
    ASSERT_TRUE(WaitForCopyOfTheWindow());
    const QString first = OwnCopy();
    app->ExitInstance();
    EXPECT_FALSE(QFileInfo::exists(first)) << "a normal exit";
    Stop();

    Start({});
    Change();
    // The session end writes the change at once, without waiting for it to settle.
    app->Recovery()->SessionEnding();
    // No wait for the copy here: the check after the exit relies on SessionEnding having written
    // it already.
    const std::vector<std::uint8_t> shown = Bytes(frame->GetTemplate());
    app->ExitInstance();
    RecoveryCopy copy;
    ASSERT_TRUE(ReadRecoveryCopy(ModelPath(OwnCopy()), copy).Ok()) << "kept through the exit after a session end";
    EXPECT_EQ(copy.templateBytes, shown);
    const QString kept = OwnCopy();
    app.reset();
    frame = nullptr;
    ASSERT_TRUE(QFileInfo::exists(kept));
    // Left in place, this copy would belong to an ended editor, and the next Start would ask about
    // it.
    ASSERT_TRUE(QFile::remove(kept));

    Start({});
    Change();
    app->Recovery()->SessionEnding();
    // The session end was called off; the user types on and quits later.
    QTest::keyClick(frame, Qt::Key_Shift);
    app->ExitInstance();
    EXPECT_FALSE(QFileInfo::exists(OwnCopy()));
}

TEST_F(Recovery, AStartOffersOnlyTheCopiesOfEndedEditorsAndYesShowsOneUnsavedUnderItsName) {
    Stop();
    const QDateTime written(QDate::currentDate().addDays(-1), QTime(14, 5));
    const RecoveryCopy dead = PlantCopy("dead", "report.tlv", Path("report.tlv"), "Dead", written);
    // A minute older than the other copy, 14:04 against 14:05. As older copies are asked about
    // first, ignoring the lock would put this one in the first question.
    PlantCopy("alive", "alive.tlv", Path("alive.tlv"), "Alive", written.addSecs(-60));
    QLockFile aliveLock(QDir(Folder()).filePath("alive.lock"));
    // Zero means try once without waiting. The lock object lives to the end of the test, so the
    // lock is held all through Start.
    ASSERT_TRUE(aliveLock.tryLock(0));
    services.answers = {Answer::Yes};
    Start({});

    ASSERT_EQ(services.questions.size(), 1u) << "the running editor's copy is not offered";
    EXPECT_EQ(services.questions[0].text,
              RecoveryCopies::Question(QStringLiteral("report.tlv"), written.toLocalTime()));
    EXPECT_TRUE(services.questions[0].text.contains(QStringLiteral("«report.tlv»")));
    EXPECT_EQ(services.questions[0].owner, frame);
    EXPECT_EQ(services.questions[0].caption, QStringLiteral("Восстановление изменений"));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Тальвер - создать report.tlv"));
    EXPECT_EQ(frame->m_strFileName, QStringLiteral("report.tlv"));
    EXPECT_EQ(frame->m_bModified, 1);
    EXPECT_EQ(Bytes(frame->GetTemplate()), dead.templateBytes);
    EXPECT_EQ(SelectedLabel(*frame), QStringLiteral("Dead"));
    EXPECT_FALSE(QFileInfo::exists(CopyOf("dead"))) << "taken over";
    EXPECT_TRUE(QFileInfo::exists(CopyOf("alive")));
    RecoveryCopy own;
    ASSERT_TRUE(ReadRecoveryCopy(ModelPath(OwnCopy()), own).Ok()) << "the recovered changes are in its own copy";
    EXPECT_EQ(own.templateBytes, dead.templateBytes);
    EXPECT_EQ(own.fileName, "report.tlv");

    // Undo never leads to a state that is on disk.
    Change();
    // Undoing the one change leads back to the recovered state, which still counts as modified,
    // unlike an undo back to a saved or opened file.
    frame->OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(frame->m_bModified, 1);

    // Save proposes the old name in the old folder.
    services.savePaths = {QString()};
    frame->OnCommand(ID_FILE_SAVE);
    ASSERT_FALSE(services.proposedSaveNames.isEmpty());
    EXPECT_EQ(services.proposedSaveNames.constLast(), QStringLiteral("report.tlv"));
    EXPECT_EQ(QDir(services.saveFolders.constLast()).absolutePath(), QDir(dir.path()).absolutePath());
}

TEST_F(Recovery, NoRemovesACopyCancelKeepsItForTheNextStartOldestFirst) {
    Stop();
    const QDateTime older(QDate(2020, 3, 4), QTime(9, 30));
    // Planted newest first, so the order of the questions can't simply follow the order of
    // planting. Cancel then goes to "first" of 4 March and No to "second" of 5 March.
    PlantCopy("second", "", "", "S", older.addDays(1));
    PlantCopy("first", "f.tlv", Path("f.tlv"), "F", older);
    services.answers = {Answer::Cancel, Answer::No};
    Start({});
    ASSERT_EQ(services.questions.size(), 2u);
    EXPECT_TRUE(services.questions[0].text.contains(QStringLiteral("«f.tlv»")));
    EXPECT_TRUE(services.questions[1].text.contains(QStringLiteral("нового шаблона")));
    EXPECT_TRUE(QFileInfo::exists(CopyOf("first")));
    EXPECT_FALSE(QFileInfo::exists(CopyOf("second")));
    EXPECT_EQ(frame->m_bModified, 0);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Тальвер - создать"));
    Stop();

    // The questions add up over several starts; clearing them lets the count below stand for this
    // start alone.
    services.questions.clear();
    Start({});
    ASSERT_EQ(services.questions.size(), 1u) << "asked again";
    EXPECT_TRUE(services.questions[0].text.contains(QStringLiteral("«f.tlv»")));
    EXPECT_EQ(QDir(Folder()).entryList({"*.lock"}, QDir::Files),
              QStringList{QFileInfo(app->Recovery()->LockPath()).fileName()})
        << "the locks of ended editors do not pile up";
}

TEST_F(Recovery, ADamagedCopyIsPutAsideAndSaidNeverAsked) {
    Stop();
    PlantCopy("bad", "bad.tlv", Path("bad.tlv"), "X", QDateTime::currentDateTime());
    QFile file(CopyOf("bad"));
    // ReadWrite keeps the contents, so three bytes in the middle are overwritten in place: in a
    // file of 200 bytes, those at 100 to 102.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(file.size() / 2));
    ASSERT_TRUE(file.write("\x01\x02\x03", 3) == 3);
    file.close();
    // Read back before Start, which moves the file to another name.
    const QByteArray damagedBytes = [&] {
        QFile f(CopyOf("bad"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    Start({});
    EXPECT_TRUE(services.questions.empty());
    EXPECT_FALSE(QFileInfo::exists(CopyOf("bad")));
    QFile aside(CopyOf("bad") + ".damaged");
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly)) << "kept aside, not deleted";
    EXPECT_EQ(aside.readAll(), damagedBytes);
    EXPECT_TRUE(StatusText(*frame).contains(QStringLiteral("повреждена"))) << StatusText(*frame).toStdString();
    EXPECT_TRUE(StatusText(*frame).contains(QDir::toNativeSeparators(CopyOf("bad"))));
}

TEST_F(Recovery, TheFolderIsTheProgramsLocalDataFolderNeverARelativeOne) {
    const QByteArray chosen = qgetenv("TALVER_RECOVERY_FOLDER");
    qunsetenv("TALVER_RECOVERY_FOLDER");
    const QString folder = RecoveryCopies::DefaultFolder();
    // Put back before any check. TearDown empties Folder(), and with the variable unset that would
    // be an empty path, which QDir takes as the current directory.
    qputenv("TALVER_RECOVERY_FOLDER", chosen);
    EXPECT_EQ(folder, QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/recovery");
    EXPECT_TRUE(folder.endsWith(QStringLiteral("/ProVelmora/Тальвер - создать/recovery"))) << folder.toStdString();

    // An empty folder and a relative one are both refused: Start returns false.
    for (const QString& bad : {QString(), QStringLiteral("recovery")}) {
        RecoveryCopies copies(*frame, services, bad, {});
        EXPECT_FALSE(copies.Start()) << bad.toStdString();
    }
    EXPECT_FALSE(QDir(dir.path()).exists(QStringLiteral("recovery"))) << "nothing in the current folder";
}

TEST(RecoveryQuestion, NamesTheFileAndTheTimeInRussian) {
    const int year = QDate::currentDate().year();
    const struct {
        QString fileName;
        QDateTime written;
        QString expected;
    } cases[] = {
        {"report.tlv", QDateTime(QDate(year, 1, 2), QTime(14, 5)),
         "Найдены несохранённые изменения шаблона «report.tlv» от 2 января, 14:05. Восстановить?"},
        {"отчёт.tlv", QDateTime(QDate(year, 11, 30), QTime(8, 7)),
         "Найдены несохранённые изменения шаблона «отчёт.tlv» от 30 ноября, 08:07. Восстановить?"},
        {"", QDateTime(QDate(2019, 5, 9), QTime(23, 59)),
         "Найдены несохранённые изменения нового шаблона от 9 мая 2019, 23:59. Восстановить?"},
    };
    // The year is named only when it isn't the current one, as for 2019. The day has no leading
    // zero but the hour does, as in 08:07, and an empty file name gives the wording for a new
    // template.
    for (const auto& c : cases) EXPECT_EQ(RecoveryCopies::Question(c.fileName, c.written), c.expected);
}

}  // namespace
