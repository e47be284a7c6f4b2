// The open file changed by another program: a second process rewrites it,
// replaces it (a new file renamed over it) or deletes it. Save then asks before
// it writes over that other version, and the window, when it becomes active
// again, says in the status line that the file changed.
#include "FilesFixture.h"

#include <QProcess>

namespace filetest {
namespace {

// What the other program does to the file, as a shell command over $1.
struct Change {
    const char* what;
    const char* script;
    bool gone;
    bool sameSize;  // zeros in place of every byte: only the modification time tells
};
void PrintTo(const Change& change, std::ostream* os) {
    *os << change.what;
}

const Change kChanges[] = {
    {"rewritten", "printf 'other program' > \"$1\"", false, false},
    {"rewrittenToTheSameSize", "n=$(wc -c < \"$1\") && head -c \"$n\" /dev/zero > \"$1\"", false, true},
    {"replaced", "printf 'other program' > \"$1.new\" && mv \"$1.new\" \"$1\"", false, false},
    {"deleted", "rm \"$1\"", true, false},
};

class ChangedOnDisk : public FileCommands, public ::testing::WithParamInterface<Change> {
protected:
    void SetUp() override {
        FileCommands::SetUp();
        path = WriteSample(QStringLiteral("report.tlv"));
        Open(path);
        ASSERT_EQ(frame->windowTitle(), kTitle + QStringLiteral(" report.tlv"));
    }
    // The other program, run to its end.
    void ChangeByAnotherProgram() {
        before = ReadBytes(path);
        QProcess other;
        other.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"), QString::fromUtf8(GetParam().script), QStringLiteral("sh"), path});
        ASSERT_TRUE(other.waitForFinished());
        ASSERT_EQ(other.exitCode(), 0);
    }
    QByteArray OtherVersion() const {
        if (GetParam().gone) return {};
        return GetParam().sameSize ? QByteArray(before.size(), '\0') : QByteArray("other program");
    }
    QString path;
    QByteArray before;  // the file as the other program found it
};

const QString kQuestion =
    QStringLiteral("Файл «report.tlv» изменён другой программой после того, как он был открыт. Заменить его?");

TEST_P(ChangedOnDisk, SaveAsksFirstAndNoLeavesTheFileAndTheTemplate) {
    Edit();
    const QStringList rows = Rows();
    ChangeByAnotherProgram();
    services.answers = {Answer::No};
    Save(path);
    ASSERT_EQ(services.questions.size(), 1u);
    EXPECT_EQ(services.questions[0].text, kQuestion);
    EXPECT_EQ(services.questions[0].caption, QStringLiteral("Предупреждение."));
    EXPECT_EQ(ReadBytes(path), OtherVersion());
    EXPECT_EQ(QFileInfo::exists(path), !GetParam().gone);
    EXPECT_EQ(frame->m_bModified, 1);
    EXPECT_EQ(Rows(), rows);

    // Да writes over it; from then on the file is the one the window knows.
    services.answers = {Answer::Yes};
    Save(path);
    ASSERT_EQ(services.questions.size(), 2u);
    EXPECT_EQ(ReadBytes(path), Encoded(frame->GetTemplate()));
    EXPECT_EQ(frame->m_bModified, 0);
    Edit();
    Save(path);
    EXPECT_EQ(services.questions.size(), 2u);
    EXPECT_EQ(ReadBytes(path), Encoded(frame->GetTemplate()));
}

TEST_P(ChangedOnDisk, ANoteSaysSoWhenTheWindowIsActiveAgainUntilTheNextCommand) {
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ChangeByAnotherProgram();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    const QString shown = QDir::toNativeSeparators(path);
    EXPECT_EQ(StatusText(*frame), GetParam().gone
                                      ? QStringLiteral("Файл %1 удалён или переименован другой программой").arg(shown)
                                      : QStringLiteral("Файл %1 изменён другой программой").arg(shown));
    // Said once: the same change is not said again at the next activation.
    Edit();
    EXPECT_EQ(StatusText(*frame), QStringLiteral("Готово"));
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    EXPECT_EQ(StatusText(*frame), QStringLiteral("Готово"));
}

INSTANTIATE_TEST_SUITE_P(ByAnotherProgram, ChangedOnDisk, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& change) { return std::string(change.param.what); });

TEST_F(FileCommands, SavingOverAnUnchangedFileOrUnderAnotherNameAsksNothing) {
    const QString path = WriteSample(QStringLiteral("report.tlv"));
    Open(path);
    Edit();
    Save(path);
    EXPECT_TRUE(services.questions.empty());
    ASSERT_TRUE(WriteBytes(path, "other program"));
    Edit();
    Save(Path(QStringLiteral("copy.tlv")));
    EXPECT_TRUE(services.questions.empty());
    EXPECT_EQ(ReadBytes(path), QByteArray("other program"));
}

}  // namespace
}  // namespace filetest
