// The registered clipboard format "VelmoraTree" between the editor and another
// Windows program: clipboard-peer (a plain Win32 program of ours) registers the
// name, reads what the editor copied and offers a block for it to paste.
#include "tests/clipboard/ClipboardTestSupport.h"
#include "tests/support/FrameView.h"
#include "tests/support/ShellFixture.h"

#include "frame/FilePaths.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>

using namespace cliptest;

namespace {

constexpr int kPatience = 20000;  // ms; an upper bound for waits, never a measure

struct PeerRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs clipboard-peer while this program goes on answering its window messages:
// the clipboard asks the editor for the block only when the peer reads it.
// Wine on a busy machine now and then fails to create a process, the program
// never having run: such a start is tried again.
PeerRun RunPeer(const QStringList& arguments) {
    QProcess peer;
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("clipboard-peer.exe"));
    PeerRun run;
    bool started = false;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        peer.start(program, arguments);
        started = peer.waitForStarted(kPatience);
    }
    if (!started) {
        ADD_FAILURE() << "clipboard-peer did not start: " << peer.errorString().toStdString();
        return run;
    }
    if (!QTest::qWaitFor([&] { return peer.state() == QProcess::NotRunning; }, kPatience)) {
        peer.kill();
        peer.waitForFinished();
        ADD_FAILURE() << "clipboard-peer " << arguments.join(' ').toStdString() << " did not finish";
        return run;
    }
    run.exitCode = peer.exitStatus() == QProcess::NormalExit ? peer.exitCode() : -1;
    run.out = QString::fromUtf8(peer.readAllStandardOutput());
    run.err = QString::fromUtf8(peer.readAllStandardError());
    return run;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A section with a parameter and a subsection that has a child of its own, then
// a second top-level item that must not travel.
Template Source() {
    Template t;
    auto& lists = t.MutableLists();
    lists.resize(3);
    lists[0] = {TemplateItem{1, Cp("Адрес"), Cp("г. "), ItemKind::Section, 0, 0, 0},
                TemplateItem{0, Cp("Другое"), {}, ItemKind::Section, 1, 0, 0}};
    lists[1] = {TemplateItem{0, {}, Cp("Тула"), ItemKind::Parameter, 1, 1, 0},
                TemplateItem{2, Cp("Улица"), Cp("ул. "), ItemKind::Section, 1, 0, 1}};
    lists[2] = {TemplateItem{0, {}, Cp("Ленина"), ItemKind::Parameter, 0, 0, 0}};
    return t;
}

class ClipboardExchange : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("windows"));
    }
    void Open(const Template& t) {
        const QString path = Path(QStringLiteral("source.tlv"));
        ASSERT_TRUE(t.Save(ModelPath(path)));
        ASSERT_TRUE(frame->LoadTemplateFile(path));
    }
};

TEST_F(ClipboardExchange, AnotherProgramReadsTheCopiedSubtreeUnderTheBareRegisteredName) {
    const Template source = Source();
    Open(source);
    frame->CommandAction(ID_COPY_SECTION)->trigger();
    ASSERT_TRUE(QGuiApplication::clipboard()->ownsClipboard()) << "the copy did not reach the clipboard";

    const QString out = Path(QStringLiteral("read.bin"));
    const PeerRun read = RunPeer({QStringLiteral("read"), out});
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    // The whole block: the subtree of the first item, in a block of whole kibibytes.
    EXPECT_EQ(ReadAll(out), Padded(BlockOf(source, 0)));

    // The format carries the bare name, not Qt's "application/x-qt-windows-mime" wrapping.
    const PeerRun formats = RunPeer({QStringLiteral("formats")});
    ASSERT_EQ(formats.exitCode, 0) << formats.err.toStdString();
    QStringList names = formats.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& name : names) name = name.trimmed();  // a console program's lines end in CR LF
    EXPECT_TRUE(names.contains(QStringLiteral("VelmoraTree"))) << formats.out.toStdString();
    EXPECT_FALSE(formats.out.contains(QStringLiteral("x-qt-windows-mime"))) << formats.out.toStdString();
}

// A program that knows nothing of the block, a word processor say, pastes the
// copy as Unicode text with Windows line ends; the second top-level item stays out.
TEST_F(ClipboardExchange, AProgramThatKnowsOnlyTextReadsTheCopyAsUnicodeText) {
    Open(Source());
    frame->CommandAction(ID_COPY_SECTION)->trigger();
    ASSERT_TRUE(QGuiApplication::clipboard()->ownsClipboard()) << "the copy did not reach the clipboard";

    const QString out = Path(QStringLiteral("text.txt"));
    const PeerRun text = RunPeer({QStringLiteral("text"), out});
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    EXPECT_EQ(ReadAll(out).toStdString(),
              "Адрес\r\n"
              "г. \r\n"
              "(выбор: все подразделы)\r\n"
              "    Параметр: Тула\r\n"
              "    (с новой строки)\r\n"
              "\r\n"
              "    Улица\r\n"
              "    ул. \r\n"
              "    (с табуляцией)\r\n"
              "        Параметр: Ленина\r\n"
              "        (выбор: все подразделы)\r\n");
}

TEST_F(ClipboardExchange, ABlockAnotherProgramOffersIsPastedBesideTheSelection) {
    const QString in = Path(QStringLiteral("offer.bin"));
    {
        QFile file(in);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(ToQByteArray(Example2())), static_cast<qint64>(Example2().size()));
    }
    const PeerRun offer = RunPeer({QStringLiteral("offer"), in});
    ASSERT_EQ(offer.exitCode, 0) << offer.err.toStdString();
    frame->m_bModified = 0;

    frame->CommandAction(ID_PASTE_SECTION)->trigger();
    EXPECT_EQ(TreeRows(*frame->m_pTree), (QStringList{QStringLiteral("Новый раздел"), QStringLiteral("Новый раздел"),
                                                      QStringLiteral("  Новый параметр")}));
    EXPECT_EQ(SelectedLabel(*frame), QStringLiteral("Новый раздел"));
    EXPECT_EQ(frame->m_pTree->GetItemData(frame->m_pTree->GetSelectedItem()), 1u) << "the pasted section";
    EXPECT_EQ(Shape(frame->GetTemplate(), 1), Shape(WithChildParameterTemplate(), 0));
    EXPECT_EQ(frame->m_bModified, 1);
}

}  // namespace
