// Reads and writes that fail: the status line says which file and why, the old
// file stays whole, and nothing pretends that the template was saved.
#include "FilesFixture.h"

#include "frame/FileNotes.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace filetest {
namespace {

#ifdef Q_OS_WIN
// Another program holding `path` open and sharing nothing: Windows then lets
// nobody read, replace or delete it. (Folder and file permissions are ACLs
// there, which Wine does not enforce; this is what keeps a file from every
// Windows program alike.)
class HeldByAnotherProgram {
public:
    // The file must exist already (OPEN_EXISTING). The share mode of 0 is what shuts out other
    // opens for as long as the handle lives, those of this process included.
    explicit HeldByAnotherProgram(const QString& path)
        : m_handle(::CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()), GENERIC_READ,
                                 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~HeldByAnotherProgram() {
        // CreateFileW reports failure with INVALID_HANDLE_VALUE, not with null, so a handle that
        // was never opened is not closed.
        if (m_handle != INVALID_HANDLE_VALUE) ::CloseHandle(m_handle);
    }
    HeldByAnotherProgram(const HeldByAnotherProgram&) = delete;
    HeldByAnotherProgram& operator=(const HeldByAnotherProgram&) = delete;
    bool Ok() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle;
};
#endif

// The execute bits stay, since without them a folder cannot be entered and the file in it could
// not be read back; only creating, renaming and deleting entries is barred.
constexpr QFile::Permissions kReadOnlyFolder =
    QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
constexpr QFile::Permissions kReadOnlyFile = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;

class FailedWrites : public FileCommands {
protected:
    void TearDown() override {
        // The temporary folder must be removable again.
        QFile::setPermissions(Path("locked"), kReadOnlyFolder | QFile::WriteOwner);
        // Runs once the permissions are back. In a test that made no "locked" folder,
        // setPermissions above merely returns false, which is ignored.
        FileCommands::TearDown();
    }
};

// Each failing save is tried on a document that is already open and edited, so the title, file
// name, recent files and changed mark all have a value that the failure must leave alone. A final
// good save shows that the failure text goes away.
TEST_F(FailedWrites, TheOldFileStaysTheStatusLineSaysWhyAndClosingStillAsks) {
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("locked")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("folder.tlv")));
    // Written before the folder is locked or the file held below, since either would get in the
    // sample's way.
    const QString lockedFile = WriteSample(QStringLiteral("locked/report.tlv"));
    const QString readOnlyFile = WriteSample(QStringLiteral("readonly.tlv"));
    ASSERT_TRUE(QFile::setPermissions(readOnlyFile, kReadOnlyFile));
#ifdef Q_OS_WIN
    const char* const lockedCase = "a file another program holds open";
    // Held until the test body ends, so the handle is closed before TearDown.
    const HeldByAnotherProgram held(lockedFile);
    ASSERT_TRUE(held.Ok());
#else
    const char* const lockedCase = "a folder that cannot be written";
    ASSERT_TRUE(QFile::setPermissions(Path("locked"), kReadOnlyFolder));
#endif
    const QByteArray sample = Encoded(SampleTemplate());

    struct Case {
        const char* name;
        QString path;
        QString reason;
        bool unprivileged;  // the superuser could write there
    };
    // "missing" is never created and folder.tlv exists as a folder, so each case fails for a
    // reason of its own and the status line must tell them apart.
    const Case cases[] = {
        {lockedCase, lockedFile, QStringLiteral("нет прав на запись в папку %1").arg(Path("locked")), true},
        {"a read-only file", readOnlyFile, QStringLiteral("файл защищён от записи"), false},
        {"a folder that does not exist", Path("missing/x.tlv"),
         QStringLiteral("папка %1 не существует").arg(Path("missing")), false},
        {"a folder of that name", Path("folder.tlv"), QStringLiteral("это папка, а не файл"), false},
    };
    Open(WriteSample(QStringLiteral("start.tlv")));
    Edit();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Rights are given up for each case and come back at the end of this block, before the
            // checks. The flag only decides whether the test must stop when they could not be
            // dropped.
            const WithoutSuperuserRights rights;
            ASSERT_TRUE(!c.unprivileged || rights.Ok());
            Save(c.path);
        }
        EXPECT_EQ(StatusText(*frame), QStringLiteral("Не удалось сохранить файл %1: %2").arg(c.path, c.reason));
        EXPECT_EQ(frame->windowTitle(), kTitle + QStringLiteral(" start.tlv"));
        EXPECT_EQ(frame->m_strFileName, QStringLiteral("start.tlv"));
        EXPECT_EQ(RecentFiles(), QStringList{Path("start.tlv")});
        EXPECT_EQ(frame->m_bModified, 1);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
#ifndef Q_OS_WIN
    // On Windows the file is still held without sharing here, so it cannot be read for comparison.
    EXPECT_EQ(ReadBytes(lockedFile), sample);
#endif
    EXPECT_EQ(ReadBytes(readOnlyFile), sample);
    // Hidden files are listed too, so a leftover temporary file with a leading dot would be seen.
    EXPECT_EQ(QDir(Path("locked")).entryList(QDir::Files | QDir::Hidden), QStringList{"report.tlv"});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"readonly.tlv", "start.tlv"}))
        << "no temporary file stays";
    // CloseAsks answers Cancel, which keeps the window for the save that follows.
    EXPECT_TRUE(CloseAsks());
    // Once a save succeeds, no failure note stays beside it.
    Save(Path("fine.tlv"));
    EXPECT_EQ(StatusText(*frame), QStringLiteral("Готово"));
    EXPECT_EQ(frame->m_bModified, 0);
}

TEST_F(FailedWrites, YesToTheQuestionWithAFailedSaveKeepsTheWindowAndTheChanges) {
    Edit();
    services.answers = {Answer::Yes};
    // The folder "missing" does not exist, so the save that Yes starts fails; close() must then
    // return false rather than drop the edit.
    services.savePaths = {Path("missing/x.tlv")};
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->m_bModified, 1);
    EXPECT_TRUE(StatusText(*frame).startsWith(QStringLiteral("Не удалось сохранить файл")));
}

TEST_F(FileCommands, FilesThatCannotBeReadSayWhy) {
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("folder.tlv")));
    const QString unreadable = WriteSample(QStringLiteral("secret.tlv"));
#ifdef Q_OS_WIN
    const HeldByAnotherProgram held(unreadable);
    ASSERT_TRUE(held.Ok());
#else
    // Owner write only: with no read bit anywhere, reading fails for an ordinary user but not for
    // the superuser, hence the `true` in its case.
    ASSERT_TRUE(QFile::setPermissions(unreadable, QFile::WriteOwner));
#endif
    struct Case {
        const char* name;
        QString path;
        QString reason;
        bool unprivileged;
    };
    const Case cases[] = {
        {"missing", Path("missing.tlv"), QStringLiteral("файл не найден"), false},
        {"a folder", Path("folder.tlv"), QStringLiteral("это папка, а не файл"), false},
        {"not readable", unreadable, QStringLiteral("нет прав на чтение"), true},
    };
    for (const bool modified : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (modified ? ", after an edit" : ""));
            Restart();
            if (modified) Edit();
            // Taken after the edit and before Open. Even though No gives the changes up, a read
            // that fails must leave them in place.
            const Seen before = Look();
            services.answers = {Answer::No};
            {
                const WithoutSuperuserRights rights;
                ASSERT_TRUE(!c.unprivileged || rights.Ok());
                Open(c.path);
            }
            EXPECT_EQ(StatusText(*frame), QStringLiteral("Не удалось открыть файл %1: %2").arg(c.path, c.reason));
            EXPECT_EQ(Look(), before);
            EXPECT_TRUE(RecentFiles().isEmpty());
        }
    }
    // The last round left an edited template, so opening the good file asks again.
    services.answers = {Answer::No};
    Open(WriteSample(QStringLiteral("good.tlv")));
    EXPECT_EQ(StatusText(*frame), QStringLiteral("Готово"));
}

// Every reason the model can give reads in Russian, whichever way the file was used.
TEST(FailureReasons, EveryErrorCodeHasARussianWording) {
    const QString path = QStringLiteral("/папка/x.tlv");
    // Walks the codes by number, so it covers them only while they are consecutive and Abandoned
    // is the last; a code added after it would go unchecked.
    for (int code = static_cast<int>(FileErrc::None) + 1; code <= static_cast<int>(FileErrc::Abandoned); ++code) {
        SCOPED_TRACE(code);
        FileError error;
        error.code = static_cast<FileErrc>(code);
        error.path = "/x.tlv";
        error.sysError = 5;
        // The folder named in a reason is the system's spelling of it ("Z:\папка" on
        // Windows): only the words around it must be Russian.
        const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
        for (QString reason : {filenotes::ReadFailureReason(error), filenotes::WriteFailureReason(path, error)}) {
            EXPECT_FALSE(reason.isEmpty());
            reason.replace(folder, QStringLiteral("папка"));
            // Starts with a small letter because the reason follows a colon in the status line.
            // The letter ё is listed apart, as it lies outside the range а-я.
            EXPECT_TRUE(reason.contains(QRegularExpression(QStringLiteral("^[а-яё]")))) << reason.toStdString();
            EXPECT_FALSE(reason.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << reason.toStdString();
        }
    }
}

// Every repair the model can make is named in Russian, and a file with several
// kinds of damage names each once.
TEST(FailureReasons, EveryRepairKindHasARussianWording) {
    using Kind = LinkRepair::Kind;
    for (int kind = static_cast<int>(Kind::HighBitsNormalised); kind <= static_cast<int>(Kind::Renumbered); ++kind) {
        SCOPED_TRACE(kind);
        LinkRepair repair;
        repair.kind = static_cast<Kind>(kind);
        repair.itemCount = 3;
        const QString done = filenotes::RepairsDone({repair});
        EXPECT_TRUE(done.contains(QRegularExpression(QStringLiteral("^[а-яё]")))) << done.toStdString();
        EXPECT_FALSE(done.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << done.toStdString();
    }
    LinkRepair cycle, cut, orphan, other, reordered;
    cycle.kind = Kind::Cycle;
    cut.kind = Kind::MissingList;
    orphan.kind = Kind::UnreachedList;
    orphan.itemCount = 4;
    other.kind = Kind::UnreachedList;
    other.itemCount = 2;
    reordered.kind = Kind::Renumbered;
    // The cycle and the missing list share one wording, which is said once. The two unreached
    // lists are added up: 2 lists with 4 + 2 = 6 items.
    EXPECT_EQ(filenotes::RepairsDone({cycle, orphan, cut, other, reordered}),
              QStringLiteral("повреждённые связи списков исправлены; удалены недостижимые списки: 2 (элементов: 6); "
                             "списки расставлены в порядке дерева"));
    EXPECT_EQ(filenotes::Repaired(QStringLiteral("/папка/x.tlv"), {cut}),
              QStringLiteral("Файл %1 был повреждён и восстановлен: повреждённые связи списков исправлены")
                  .arg(QDir::toNativeSeparators(QStringLiteral("/папка/x.tlv"))));
}

TEST(FailureReasons, AFullDiskIsSaidAsSuch) {
    FileError error;
    error.code = FileErrc::DiskFull;
    error.sysError = 28;
    // Compared whole: neither the path nor the system's error number belongs in the text.
    EXPECT_EQ(filenotes::WriteFailureReason(QStringLiteral("/x.tlv"), error), QStringLiteral("диск переполнен"));
}

}  // namespace
}  // namespace filetest
