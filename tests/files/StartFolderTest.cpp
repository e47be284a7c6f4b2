// Where the open and save dialogs start: the folder of the current file, else
// the folder last used (which a new start remembers), else the home folder;
// never simply the working directory.
#include "FilesFixture.h"

#include <QDir>

namespace filetest {
namespace {

class StartFolders : public FileCommands {
protected:
    void SetUp() override {
        FileCommands::SetUp();
        for (const char* folder : {"contracts", "letters", "saved", "dropped", "gone", "work"})
            ASSERT_TRUE(QDir(dir.path()).mkpath(QString::fromLatin1(folder)));
        // The program was started somewhere else than where the files lie.
        QDir::setCurrent(Path("work"));
    }
    // Where the next open dialog and the next save dialog start (both cancelled),
    // in the system's spelling: a dialog takes "/" and "\\" alike on Windows.
    QStringList Folders() {
        services.openFolders.clear();
        services.saveFolders.clear();
        services.openPaths = {QString()};
        services.savePaths = {QString()};
        Press(Qt::Key_O, Qt::ControlModifier);
        Press(Qt::Key_S, Qt::ControlModifier);
        QStringList folders = services.openFolders + services.saveFolders;
        for (QString& folder : folders) folder = QDir::toNativeSeparators(folder);
        return folders;
    }
    QStringList Both(const QString& folder) {
        const QString native = QDir::toNativeSeparators(folder);
        return {native, native};
    }
};

TEST_F(StartFolders, TheCurrentFilesFolderThenTheLastUsedThenHome) {
    EXPECT_EQ(Folders(), Both(QDir::homePath())) << "a first start with nothing used yet";

    Open(WriteSample(QStringLiteral("contracts/report.tlv")));
    EXPECT_EQ(Folders(), Both(Path("contracts")));

    // A name chosen in another folder that cannot be read: the file shown is
    // still the one from "contracts".
    services.answers = {Answer::No};
    Open(Path("letters/missing.tlv"));
    ASSERT_EQ(frame->windowTitle(), kTitle + QStringLiteral(" report.tlv"));
    EXPECT_EQ(Folders(), Both(Path("contracts")));

    // New: no current file; the folder last used is the one chosen last.
    New();
    EXPECT_EQ(Folders(), Both(Path("letters")));

    Save(Path("saved/copy.tlv"));
    EXPECT_EQ(Folders(), Both(Path("saved")));

    // A file opened from outside the dialogs counts as well.
    const QString dropped = WriteSample(QStringLiteral("dropped/in.tlv"));
    frame->OnDropFiles(dropped);
    EXPECT_EQ(Folders(), Both(Path("dropped")));

    // The next start begins where this one ended.
    Stop();
    Start({});
    EXPECT_EQ(Folders(), Both(Path("dropped")));
    // A file named on the command line, relative to the working directory.
    ASSERT_TRUE(QFile::copy(dropped, Path("work/here.tlv")));
    Stop();
    Start({QStringLiteral("here.tlv")});
    EXPECT_EQ(Folders(), Both(Path("work")));
}

TEST_F(StartFolders, AFolderThatHasGoneIsPassedOver) {
    Open(WriteSample(QStringLiteral("gone/report.tlv")));
    ASSERT_EQ(Folders(), Both(Path("gone")));
    ASSERT_TRUE(QDir(Path("gone")).removeRecursively());
    EXPECT_EQ(Folders(), Both(QDir::homePath())) << "neither the current file's folder nor the last one exists";
}

}  // namespace
}  // namespace filetest
