// The real file dialogs: one filter, the proposed name, "tlv" added to a name
// typed without an extension, a missing name accepted for Open, and a question
// before Save replaces a file.
#include "FilesFixture.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace filetest {
namespace {

struct DialogSeen {
    QStringList filters;
    QString suffix;
    QString proposed;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode fileMode = QFileDialog::ExistingFile;
    bool confirmsOverwrite = false;
    QString question;  // the overwrite question, when one came
};

class RealDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        ClearProfile();
        QDir::setCurrent(dir.path());
        app = std::make_unique<CCreatorApp>(services);
        ASSERT_TRUE(app->InitInstance({}));
        frame = app->GetMainWnd();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    }
    void TearDown() override {
        frame->m_bModified = 0;
        app->ExitInstance();
        app.reset();
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The offscreen platform does not hand the activation back when a dialog closes.
        frame->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
        QTest::keyClick(frame, key, modifiers);
    }

    // Gives the command `key` while a person types `typed` into the dialog it
    // opens and presses OK; `answer` goes to an overwrite question.
    DialogSeen Run(Qt::Key key, const QString& typed, QMessageBox::StandardButton answer = QMessageBox::NoButton) {
        DialogSeen seen;
        WhenShown dialog(WhenShown::Kind::Modal, [&](QWidget* w) {
            auto* d = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(d, nullptr);
            seen.filters = d->nameFilters();
            seen.suffix = d->defaultSuffix();
            seen.mode = d->acceptMode();
            seen.fileMode = d->fileMode();
            seen.confirmsOverwrite = !d->testOption(QFileDialog::DontConfirmOverwrite);
            auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            seen.proposed = name->text();
            // Set, not typed: typing opens a completer that would take the Return.
            name->setText(typed);
            WhenShown question(WhenShown::Kind::Modal, [&](QWidget* q) {
                auto* box = qobject_cast<QMessageBox*>(q);
                ASSERT_NE(box, nullptr);
                seen.question = box->text();
                box->button(answer)->click();
            });
            static_cast<QDialog*>(d)->accept();
        });
        Press(key, Qt::ControlModifier);
        EXPECT_TRUE(dialog.Seen());
        return seen;
    }

    QTemporaryDir dir;
    DesktopFrameServices services;
    std::unique_ptr<CCreatorApp> app;
    CMainFrame* frame = nullptr;
};

const QStringList kFilter = {QStringLiteral("Файлы шаблонов (*.tlv)")};

TEST_F(RealDialogs, OpenOffersTemplateFilesAndTakesANameThatDoesNotExist) {
    const DialogSeen seen = Run(Qt::Key_O, Path("absent"));
    EXPECT_EQ(seen.filters, kFilter);
    EXPECT_EQ(seen.suffix, QStringLiteral("tlv"));
    EXPECT_EQ(seen.mode, QFileDialog::AcceptOpen);
    EXPECT_EQ(seen.fileMode, QFileDialog::AnyFile);
    EXPECT_EQ(seen.proposed, QStringLiteral("Talver1.tlv"));
    EXPECT_EQ(frame->m_strFileName, QStringLiteral("Talver1.tlv")) << "a name that was not read is not taken";
    EXPECT_EQ(StatusText(*frame),
              QStringLiteral("Не удалось открыть файл %1: файл не найден").arg(Path("absent.tlv")));
    EXPECT_EQ(TreeRows(*frame->m_pTree), QStringList{QStringLiteral("Новый раздел")});

    ASSERT_TRUE(SampleTemplate().Save(ModelPathOf(Path("report.tlv"))));
    EXPECT_EQ(Run(Qt::Key_O, Path("report")).proposed, QStringLiteral("Talver1.tlv"));
    EXPECT_EQ(frame->windowTitle(), kTitle + QStringLiteral(" report.tlv"));
    EXPECT_EQ(TreeRows(*frame->m_pTree), kSampleRows);
}

TEST_F(RealDialogs, SaveAddsTheExtensionAndAsksBeforeReplacingAFile) {
    DialogSeen seen = Run(Qt::Key_S, Path("new"));
    EXPECT_EQ(seen.filters, kFilter);
    EXPECT_EQ(seen.suffix, QStringLiteral("tlv"));
    EXPECT_EQ(seen.mode, QFileDialog::AcceptSave);
    EXPECT_TRUE(seen.confirmsOverwrite);
    EXPECT_EQ(seen.proposed, QStringLiteral("Talver1.tlv"));
    EXPECT_TRUE(seen.question.isEmpty()) << "a new file needs no question";
    const QByteArray first = ReadBytes(Path("new.tlv"));
    EXPECT_EQ(first, Encoded(frame->GetTemplate()));
    EXPECT_EQ(frame->windowTitle(), kTitle + QStringLiteral(" new.tlv"));

    // Changed, then saved over the same file: No keeps it, Yes replaces it.
    Press(Qt::Key_F2);
    seen = Run(Qt::Key_S, Path("new"), QMessageBox::No);
    EXPECT_EQ(seen.proposed, QStringLiteral("new.tlv"));
    EXPECT_TRUE(seen.question.contains(QStringLiteral("new.tlv"))) << seen.question.toStdString();
    EXPECT_EQ(ReadBytes(Path("new.tlv")), first);
    EXPECT_EQ(frame->m_bModified, 1);

    seen = Run(Qt::Key_S, Path("new"), QMessageBox::Yes);
    EXPECT_FALSE(seen.question.isEmpty());
    EXPECT_EQ(ReadBytes(Path("new.tlv")), Encoded(frame->GetTemplate()));
    EXPECT_NE(ReadBytes(Path("new.tlv")), first);
    EXPECT_EQ(frame->m_bModified, 0);
}

}  // namespace
}  // namespace filetest
