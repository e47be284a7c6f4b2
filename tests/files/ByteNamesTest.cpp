// File names that are not UTF-8 (a Windows-1251 name from an old archive, or
// stray bytes): they open from the command line, a drop and the recent files,
// show readably, and are saved back under the very same bytes. Linux names are
// bytes; Windows names are UTF-16 and never meet this.
#include "FilesFixture.h"

#include "app/ProgramArguments.h"

#include <QMimeData>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace filetest {
namespace {

const QString kReplacement(QChar::ReplacementCharacter);

TEST(NativePaths, KeepEveryByteThroughAStringAndShowWhatIsNotUtf8AsReplacement) {
    struct Case {
        QByteArray bytes;
        QString shown;
    };
    const Case cases[] = {
        {"plain.tlv", QStringLiteral("plain.tlv")},
        {"\xd0\xbe\xd1\x82\xd1\x87\xd1\x91\xd1\x82.tlv", QStringLiteral("отчёт.tlv")},  // UTF-8
        {"\xd0\xd0x.tlv", kReplacement + kReplacement + QStringLiteral("x.tlv")},       // Windows-1251 "РР"
        {"bad\xff\xfe.tlv", QStringLiteral("bad") + kReplacement + kReplacement + QStringLiteral(".tlv")},
        {"\xc0\xaf", kReplacement + kReplacement},                             // an overlong "/"
        {"\xed\xa0\x80", kReplacement + kReplacement + kReplacement},          // a surrogate's encoding
        {"cut\xe2\x82", QStringLiteral("cut") + kReplacement + kReplacement},  // a sequence cut short
        {"\xf0\x9f\x93\x84.tlv", QString::fromUtf8("\xf0\x9f\x93\x84.tlv")},   // beyond the 16-bit plane
        {"\xf4\x90\x80\x80", QString(4, QChar::ReplacementCharacter)},         // beyond U+10FFFF
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        const QString path = PathFromNative(c.bytes);
        EXPECT_EQ(NativeFromPath(path), c.bytes);
        EXPECT_EQ(ShownFileName(path), c.shown);
        EXPECT_EQ(ModelPath(path), c.bytes.toStdString());
    }
}

class ByteNames : public FileCommands {
protected:
    void SetUp() override {
        FileCommands::SetUp();
        raw = QFile::encodeName(dir.path()) + "/\xd0\xd0x.tlv";
        ASSERT_TRUE(SampleTemplate().Save(raw.toStdString()));
        path = PathFromNative(raw);
    }
    // The names in the folder, as bytes.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path().toStdString()))
            names.push_back(entry.path().filename().native());
        return names;
    }
    QByteArray ReadRaw() const {
        QByteArray bytes;
        const int fd = ::open(raw.constData(), O_RDONLY);
        char buffer[4096];
        for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
        if (fd >= 0) ::close(fd);
        return bytes;
    }
    const QString shownTitle = kTitle + QStringLiteral(" ") + kReplacement + kReplacement + QStringLiteral("x.tlv");
    QByteArray raw;
    QString path;
};

TEST_F(ByteNames, OpenFromTheCommandLineShowReadablyAndSaveUnderTheSameBytes) {
    QByteArray program("talver");
    QByteArray argument = raw;
    char* argv[] = {program.data(), argument.data(), nullptr};
    const QStringList arguments = ProgramArguments(2, argv);
    ASSERT_EQ(arguments.size(), 1);
    Stop();
    Start(arguments);
    EXPECT_EQ(frame->windowTitle(), shownTitle);
    EXPECT_EQ(Rows(), kSampleRows);

    Edit();
    ASSERT_EQ(frame->m_bModified, 1);
    Save(path);
    EXPECT_EQ(frame->m_bModified, 0);
    EXPECT_EQ(StatusText(*frame), QStringLiteral("Готово"));
    EXPECT_EQ(ReadRaw(), Encoded(frame->GetTemplate()));
    EXPECT_EQ(Names(), std::vector<std::string>{raw.mid(raw.lastIndexOf('/') + 1).toStdString()});
    EXPECT_EQ(services.proposedSaveNames.value(0), FileNameOfPath(path));
}

TEST_F(ByteNames, ADropAndTheRecentFilesOpenThemAcrossARestart) {
    // A file manager sends the bytes percent-encoded.
    const QUrl url = QUrl::fromEncoded("file://" + raw.toPercentEncoding("/"));
    ASSERT_TRUE(url.isLocalFile());
    QMimeData data;
    data.setUrls({url});
    QWidget* target = frame->m_pTree->viewport();
    const QPoint where = target->rect().center();
    QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(where), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->windowTitle(), shownTitle);
    ASSERT_EQ(RecentFiles(), QStringList{path});
    EXPECT_EQ(app->GetRecentFileList().GetDisplayName(0, dir.path()), ShownFileName(FileNameOfPath(path)));

    // The profile keeps the name's bytes, not U+FFFD in their place (the process
    // caches what it wrote, so the file itself is looked at): the next start
    // opens the same file.
    Stop();
    QFile profile(Profile()->fileName());
    ASSERT_TRUE(profile.open(QIODevice::ReadOnly)) << profile.fileName().toStdString();
    EXPECT_FALSE(profile.readAll().contains("\xef\xbf\xbd"));
    Start({});
    ASSERT_EQ(RecentFiles(), QStringList{path});
    frame->OnCommand(ID_FILE_MRU_FILE1);
    EXPECT_EQ(frame->windowTitle(), shownTitle);
    EXPECT_EQ(Rows(), kSampleRows);
}

}  // namespace
}  // namespace filetest
