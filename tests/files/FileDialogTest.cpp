// The real file dialogs and the real question box: one filter, the proposed
// name, "tlv" added to a name typed without an extension, a missing name
// accepted for Open, a question before Save replaces a file, and Qt's own
// texts in Russian.
#include "FilesFixture.h"

#include "frame/CoolToolBar.h"
#include "frame/ToolbarCustomizeDialog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>

namespace filetest {
namespace {

// Drives the program through its real modal dialogs, compares what they show with the expected
// texts, then checks the files and the frame's state that result. A test arms a WhenShown handler
// before it presses a key, because the key press returns only when the dialog has closed; the
// handler copies what it sees into DialogSeen or QuestionSeen and ends the dialog itself. Run does
// this for the file dialogs, with a second handler nested inside for the overwrite question, and
// AskByNew does it for the question about unsaved changes. Most assertions then work on the
// copies, as the dialogs are gone by then.
struct DialogSeen {
    QStringList filters;
    QString suffix;
    QString proposed;
    QString folder;  // where the dialog started
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode fileMode = QFileDialog::ExistingFile;
    bool confirmsOverwrite = false;
    QString question;  // the overwrite question, when one came
    QStringList questionButtons;
    // What a person reads on the dialog: its title, then each label and button
    // by object name, "&" marks left out.
    QString title;
    QMap<QString, QString> texts;
};

// Takes a copy and strips the mnemonic marks, so "&Да" reads as "Да".
QString Read(QString text) {
    return text.remove(QLatin1Char('&'));
}

// Sorted, because the order of buttons in a box depends on the platform's style; expected lists
// must be in sorted order too.
QStringList ButtonTexts(const QMessageBox& box) {
    QStringList texts;
    for (QAbstractButton* button : box.buttons()) texts << Read(button->text());
    texts.sort();
    return texts;
}

// Runs the program with the desktop services, so its commands open real dialogs that a handler in
// the test must answer.
class RealDialogs : public ::testing::Test {
protected:
    // The profile is cleared before the application exists, so nothing stored by an earlier test
    // is there at start. The current folder is the temporary one, which keeps a name without a
    // folder from landing elsewhere.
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
        // A template marked as changed could bring up the question box at the end, with no handler
        // left to answer it.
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
            seen.title = d->windowTitle();
            // Hidden labels are left out, because one test compares the whole map and would trip
            // over texts nobody sees.
            for (const QLabel* label : d->findChildren<QLabel*>())
                if (label->isVisible()) seen.texts.insert(label->objectName(), Read(label->text()));
            // Keyed by role, so the same key finds the accepting button whether it reads
            // "Сохранить" or "Открыть".
            if (auto* box = d->findChild<QDialogButtonBox*>())
                for (QAbstractButton* button : box->buttons())
                    seen.texts.insert(QStringLiteral("button %1").arg(box->buttonRole(button)), Read(button->text()));
            // The name of a child in Qt's own dialog; a native dialog has no such widget to find.
            auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            seen.proposed = name->text();
            seen.folder = d->directory().absolutePath();
            // Set, not typed: typing opens a completer that would take the Return.
            name->setText(typed);
            // Armed before accept(), which asks about overwriting from within the call. When no
            // question comes, seen.question stays empty, and the tests rely on that.
            WhenShown question(WhenShown::Kind::Modal, [&](QWidget* q) {
                auto* box = qobject_cast<QMessageBox*>(q);
                ASSERT_NE(box, nullptr);
                seen.question = box->text();
                seen.questionButtons = ButtonTexts(*box);
                box->button(answer)->click();
            });
            // QFileDialog makes accept() protected, while QDialog has it public; the call is
            // virtual, so the file dialog's own checks still run.
            static_cast<QDialog*>(d)->accept();
        });
        Press(key, Qt::ControlModifier);
        // Without this, a key that opened nothing would look like a dialog with empty fields.
        EXPECT_TRUE(dialog.Seen());
        return seen;
    }

    // The question about unsaved changes as it shows; `answer` is clicked.
    struct QuestionSeen {
        QString caption, text;
        QStringList buttons;
        // Starts with an icon that the test does not expect, so a box that never came cannot
        // match.
        QMessageBox::Icon icon = QMessageBox::Warning;
        bool seen = false;
    };
    // The member `seen` stays false when Ctrl+N brought no box, so callers check it as well as the
    // texts.
    QuestionSeen AskByNew(QMessageBox::StandardButton answer) {
        QuestionSeen seen;
        WhenShown question(WhenShown::Kind::Modal, [&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            seen = {box->windowTitle(), box->text(), ButtonTexts(*box), box->icon(), true};
            box->button(answer)->click();
        });
        Press(Qt::Key_N, Qt::ControlModifier);
        return seen;
    }

    // Declared in order of need: the application uses the services, and members are destroyed in
    // reverse, so both go before the folder. The frame is a plain pointer obtained from the
    // application and is not deleted here.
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
    // AnyFile lets the dialog accept a missing name, so it is the frame that reports the missing
    // file; with ExistingFile the dialog would refuse it and stay open.
    EXPECT_EQ(seen.fileMode, QFileDialog::AnyFile);
    EXPECT_EQ(seen.proposed, QStringLiteral("Talver1.tlv"));
    EXPECT_EQ(frame->m_strFileName, QStringLiteral("Talver1.tlv")) << "a name that was not read is not taken";
    // "absent" was typed, yet the message names absent.tlv: the suffix was added before the file
    // was looked for.
    EXPECT_EQ(
        StatusText(*frame),
        QStringLiteral("Не удалось открыть файл %1: файл не найден").arg(QDir::toNativeSeparators(Path("absent.tlv"))));
    EXPECT_EQ(TreeRows(*frame->m_pTree), QStringList{QStringLiteral("Новый раздел")});

    ASSERT_TRUE(SampleTemplate().Save(ModelPathOf(Path("report.tlv"))));
    // Still the first name, since the failed Open changed nothing. Run has finished opening the
    // file when it returns, so the next line already sees its title.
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
    // F2 added a section, so the new bytes must differ; equal ones would mean that Yes left the
    // old file in place.
    EXPECT_NE(ReadBytes(Path("new.tlv")), first);
    EXPECT_EQ(frame->m_bModified, 0);
}

TEST_F(RealDialogs, SaveWithTheProposedNameGoesBackToTheFileThatWasOpened) {
    const QString folder = Path(QStringLiteral("Документы/Договоры"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(Path("elsewhere")));
    const QString report = folder + QStringLiteral("/report.tlv");
    ASSERT_TRUE(SampleTemplate().Save(ModelPathOf(report)));
    // The current folder is neither the opened file's nor the home folder, so a save that wrongly
    // followed it would show up as elsewhere/report.tlv.
    QDir::setCurrent(Path("elsewhere"));

    EXPECT_EQ(Run(Qt::Key_O, report).folder, QDir::homePath()) << "nothing used yet";
    ASSERT_EQ(frame->windowTitle(), kTitle + QStringLiteral(" report.tlv"));
    Press(Qt::Key_F2);
    // Ctrl+S, then Return on what the dialog proposes: the question, then the same file.
    const DialogSeen seen = Run(Qt::Key_S, QStringLiteral("report.tlv"), QMessageBox::Yes);
    EXPECT_EQ(seen.folder, folder);
    EXPECT_EQ(seen.proposed, QStringLiteral("report.tlv"));
    EXPECT_FALSE(seen.question.isEmpty());
    EXPECT_EQ(ReadBytes(report), Encoded(frame->GetTemplate()));
    EXPECT_FALSE(QFile::exists(Path("elsewhere/report.tlv")));
    ASSERT_EQ(app->GetRecentFileList().GetCount(), 1);
    EXPECT_EQ(app->GetRecentFileList()[0], QDir::toNativeSeparators(report));
    EXPECT_EQ(Run(Qt::Key_O, QStringLiteral("report.tlv")).folder, folder);
}

TEST_F(RealDialogs, TheQuestionBoxAsksWithRussianButtons) {
    ASSERT_TRUE(app->QtTextsInRussian());
    Press(Qt::Key_F2);
    const QuestionSeen cancelled = AskByNew(QMessageBox::Cancel);
    ASSERT_TRUE(cancelled.seen);
    EXPECT_EQ(cancelled.caption, QStringLiteral("Предупреждение."));
    EXPECT_EQ(cancelled.text, QStringLiteral("Документ изменен. Сохранить?"));
    EXPECT_EQ(cancelled.buttons, (QStringList{"Да", "Нет", "Отмена"}));
    EXPECT_EQ(cancelled.icon, QMessageBox::NoIcon);
    EXPECT_EQ(TreeRows(*frame->m_pTree).size(), 2) << "Cancel keeps the template";
    EXPECT_EQ(frame->m_bModified, 1);

    // The edit is still unsaved after Cancel, so New asks once more.
    EXPECT_TRUE(AskByNew(QMessageBox::No).seen);
    EXPECT_EQ(TreeRows(*frame->m_pTree), QStringList{QStringLiteral("Новый раздел")}) << "No lets New go on";
    EXPECT_EQ(frame->m_bModified, 0);
}

TEST_F(RealDialogs, FileDialogsAndTheirQuestionSpeakRussian) {
    // This save creates report.tlv; the next one needs it to be there for the overwrite question
    // to come.
    DialogSeen seen = Run(Qt::Key_S, Path("report"));
    EXPECT_EQ(seen.title, QStringLiteral("Сохранить как"));
    const QMap<QString, QString> saveTexts = {
        {"lookInLabel", "Перейти к:"},
        {"fileNameLabel", "Имя файла:"},
        {"fileTypeLabel", "Типы файлов:"},
        {QStringLiteral("button %1").arg(QDialogButtonBox::AcceptRole), "Сохранить"},
        {QStringLiteral("button %1").arg(QDialogButtonBox::RejectRole), "Отмена"},
    };
    // The maps are compared whole, so an unexpected visible label fails as much as a wrong text.
    EXPECT_EQ(seen.texts, saveTexts);

    seen = Run(Qt::Key_S, Path("report"), QMessageBox::No);
    EXPECT_EQ(seen.question, QStringLiteral("report.tlv уже существует.\nЗаменить его?"));
    EXPECT_EQ(seen.questionButtons, (QStringList{"Да", "Нет"}));

#ifndef Q_OS_WIN
    // The type column names a folder as such (a text qtbase_ru lacks). On
    // Windows the system's shell names the types, in the system's language.
    EXPECT_EQ(QFileIconProvider().type(QFileInfo(dir.path())), QStringLiteral("Папка"));
#endif

    seen = Run(Qt::Key_O, Path("report"));
    EXPECT_EQ(seen.title, QStringLiteral("Открыть"));
    EXPECT_EQ(seen.texts.value(QStringLiteral("button %1").arg(QDialogButtonBox::AcceptRole)),
              QStringLiteral("Открыть"));
    EXPECT_EQ(seen.texts.value(QStringLiteral("fileNameLabel")), QStringLiteral("Имя файла:"));
}

// Sizes and dates in the open dialog's detail view are Russian whatever the
// system's locale; ctest runs this case once more under LANG=C.
TEST_F(RealDialogs, TheOpenDialogShowsSizesAndDatesInRussian) {
    QFile file(Path("details.tlv"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 1234 / 1024 = 1.205..., which rounds up to the "1,21 кБ" expected below; with a divisor of
    // 1000 it would be 1,23.
    ASSERT_EQ(file.write(QByteArray(1234, 'x')), 1234);
    // Written out first, so that closing the file changes its time no more.
    ASSERT_TRUE(file.flush());
    const QDateTime changed(QDate(2026, 1, 2), QTime(14, 5));
    ASSERT_TRUE(file.setFileTime(changed, QFileDevice::FileModificationTime));
    file.close();

    QString size, date;
    WhenShown dialog(WhenShown::Kind::Modal, [&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(d, nullptr);
        d->setDirectory(dir.path());
        d->setViewMode(QFileDialog::Detail);
        auto* view = d->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(view, nullptr);
        // The file model reads the folder in a thread of its own.
        QModelIndex row;
        // Called again and again while events run. The root index is fetched anew on each call,
        // and `row` becomes valid only once the file is listed.
        const auto found = [&] {
            const QAbstractItemModel* model = view->model();
            for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
                const QModelIndex name = model->index(r, 0, view->rootIndex());
                if (name.data().toString() == QStringLiteral("details.tlv")) row = name;
            }
            return row.isValid();
        };
        ASSERT_TRUE(QTest::qWaitFor(found));
        // Columns of Qt's file model: 0 name, 1 size, 2 type, 3 date of change.
        size = row.siblingAtColumn(1).data().toString();
        date = row.siblingAtColumn(3).data().toString();
        d->reject();
    });
    Press(Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(dialog.Seen());
    EXPECT_EQ(size, QStringLiteral("1,21 кБ"));
    EXPECT_EQ(date, QStringLiteral("02.01.2026 14:05"));
}

TEST_F(RealDialogs, TheToolbarCustomizationClosesWithARussianButton) {
    // Never shown: the button already has its text when the dialog is built.
    CToolbarCustomizeDialog dialog(*frame->m_wndToolBar, frame);
    auto* box = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(Read(box->buttons().constFirst()->text()), QStringLiteral("Закрыть"));
}

// Not a RealDialogs test, because the translation folders have to be set before InitInstance, and
// that fixture calls InitInstance in SetUp.
TEST(QtTexts, WithoutTheTranslationFileTheProgramRunsWithQtsEnglishAndSaysNothing) {
    ClearProfile();
    QTemporaryDir empty;
    DesktopFrameServices services;
    CCreatorApp app(services);
    app.SetQtTranslationFolders({empty.path(), QString()});
    ASSERT_TRUE(app.InitInstance({}));
    EXPECT_FALSE(app.QtTextsInRussian());
    CMainFrame* frame = app.GetMainWnd();
    // The usual ready text: a missing translation is not reported to the user.
    EXPECT_EQ(StatusText(*frame), QStringLiteral("Готово"));
    EXPECT_EQ(frame->windowTitle(), kTitle);
    QMessageBox box(QMessageBox::NoIcon, kTitle, QString(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(ButtonTexts(box), (QStringList{"Cancel", "No", "Yes"}));
    app.ExitInstance();
}

}  // namespace
}  // namespace filetest
