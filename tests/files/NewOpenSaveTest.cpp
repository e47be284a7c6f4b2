// New, Open and Save as a person gives them, with the title, the current file
// name, the recent-file list and the modified flag each leaves behind.
#include "FilesFixture.h"

#include "frame/FilePaths.h"

#include <QDir>

namespace filetest {
namespace {

// The start-up template after one new section beside the first.
Template EditedStartTemplate() {
    Template t;
    t.AddInitialSection();
    // Edit() is expected to leave two equal sections side by side, so a copy of the first item
    // gives the same template, built here without the window.
    t.MutableLists()[0].push_back(t.Lists()[0][0]);
    return t;
}

// Follows one successful open from the dialog to the window: the path is queued, Ctrl+O is sent,
// and then the title, tree, form, model, recent list and status line are each checked for the same
// file.
TEST_F(FileCommands, OpenShowsTheFileWithItsFirstItemSelected) {
    const QString path = WriteSample(QStringLiteral("report.tlv"));
    Open(path);
    // Nothing has been opened or saved yet, so the dialog proposes the default name.
    EXPECT_EQ(services.proposedOpenNames, QStringList{QStringLiteral("Talver1.tlv")});
    EXPECT_EQ(frame->windowTitle(), kTitle + QStringLiteral(" report.tlv"));
    EXPECT_EQ(frame->m_strFileName, QStringLiteral("report.tlv"));
    // Two spaces mark a level of depth: "Пункт" is the child of "Договор". The first item has no
    // name, so its row shows its text, "Сумма".
    EXPECT_EQ(Rows(), kSampleRows);
    EXPECT_EQ(SelectedLabel(*frame), QStringLiteral("Сумма"));
    // The first item is a parameter: its form, with the file's information.
    EXPECT_EQ(frame->m_wndPropertyBar->FormId(), IDD_PARAMETER_FORM);
    EXPECT_EQ(FieldText(*frame, IDC_ITEM_TEXT), QStringLiteral("Сумма"));
    // The sample's parameter has choiceOne = 0 and newLine = 1, which is what these two boxes must
    // reflect.
    EXPECT_TRUE(IsChecked(*frame, IDC_CHOICE_ALL));
    EXPECT_TRUE(IsChecked(*frame, IDC_NEW_LINE));
    EXPECT_EQ(FieldText(*frame, IDC_AUTHOR), QStringLiteral("Иванов"));
    EXPECT_EQ(FieldText(*frame, IDC_ORGANIZATION), QStringLiteral("ООО «Ромашка»"));
    EXPECT_EQ(FieldText(*frame, IDC_DATE), QStringLiteral("1 мая"));
    EXPECT_EQ(FieldText(*frame, IDC_RESULT), QStringLiteral("Сумма"));
    // The fields above show only the selected item; this compares the whole model, the unselected
    // items included.
    EXPECT_TRUE(frame->GetTemplate() == SampleTemplate());
    EXPECT_EQ(RecentFiles(), QStringList{path});
    EXPECT_EQ(StatusText(*frame), QStringLiteral("Готово"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor is gone";
    // Filling the information fields was no edit.
    EXPECT_EQ(frame->m_bModified, 0);
    // No answer is queued: a template just read is unmodified, so closing has nothing to ask
    // about.
    EXPECT_TRUE(frame->close());
}

// Runs one edit through eight cases: Open or New, each with Cancel, No, Yes followed by a save,
// and Yes with the save dialog cancelled. The rows expected afterwards tell whether the command
// went on or was given up, and the later checks are derived from them.
TEST_F(FileCommands, EachAnswerToTheQuestionBeforeNewAndOpen) {
    const QString other = WriteSample(QStringLiteral("other.tlv"));
    struct Case {
        const char* name;
        bool open;  // else New
        Answer answer;
        QString savePath;  // "" cancels the save dialog
        QStringList rows;  // what the tree shows afterwards
        bool saved;
    };
    // Both rows read alike because the added section carries the same name as the first. The three
    // possible outcomes differ in length: two rows when the edit stays, three after Open and one
    // after New.
    const QStringList edited = {QStringLiteral("Новый раздел"), QStringLiteral("Новый раздел")};
    const QStringList fresh = {QStringLiteral("Новый раздел")};
    const Case cases[] = {
        {"open, cancel", true, Answer::Cancel, {}, edited, false},
        {"open, no", true, Answer::No, {}, kSampleRows, false},
        {"open, yes, saved", true, Answer::Yes, QStringLiteral("kept.tlv"), kSampleRows, true},
        {"open, yes, save cancelled", true, Answer::Yes, {}, edited, false},
        {"new, cancel", false, Answer::Cancel, {}, edited, false},
        {"new, no", false, Answer::No, {}, fresh, false},
        {"new, yes, saved", false, Answer::Yes, QStringLiteral("kept.tlv"), fresh, true},
        {"new, yes, save cancelled", false, Answer::Yes, {}, edited, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A file left by an earlier case would spoil the check below: "open, yes, saved" writes
        // kept.tlv and the case after next expects none.
        QFile::remove(Path("kept.tlv"));
        // Each case needs its own start, since the questions and proposed names are counted from
        // zero. Restart also replaces the services, so the answers must be queued after it.
        Restart();
        Edit();
        services.answers = {c.answer};
        // An empty path stands for a cancelled dialog. It is queued in the Cancel and No cases
        // too, although the save dialog should not come up there.
        services.savePaths = {c.savePath.isEmpty() ? QString() : Path(c.savePath)};
        if (c.open)
            Open(other);
        else
            New();
        EXPECT_EQ(services.questions.size(), 1u);
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_EQ(QFileInfo::exists(Path("kept.tlv")), c.saved);
        if (c.saved) {
            // The file must hold the edited template, not the one that replaces it: the save has
            // to finish before Open or New changes anything.
            EXPECT_EQ(ReadBytes(Path("kept.tlv")), Encoded(EditedStartTemplate()));
        }
        // Only a command that went on changes the rows. For "new, yes, saved" they become the
        // single fresh row, so the flag must be 0; for "new, yes, save cancelled" the two edited
        // rows stay and it must be 1.
        const bool replaced = c.rows != edited;
        EXPECT_EQ(frame->m_bModified, replaced ? 0 : 1);
        // The question comes before the open dialog, which a refusal never shows.
        EXPECT_EQ(services.proposedOpenNames.size(), c.open && replaced ? 1 : 0);
    }
}

// The start-up form is already the section form and the opened file begins with a section, so no
// change of form can refill the fields. Old text would stay visible if opening relied on such a
// change.
TEST_F(FileCommands, OpeningRefillsTheInformationFieldsAlsoWithoutAFormSwitch) {
    Template t = SampleTemplate();
    std::swap(t.MutableLists()[0][0], t.MutableLists()[0][1]);  // a section first, as the form shown
    t.MutableLists()[0][0].childList = 1;
    t.MutableLists()[0][1].childList = 0;
    t.author = Cp("Петров");
    // An empty date in the file must clear the field, not merely leave it alone; the text typed
    // below is what would remain.
    t.date.clear();
    // Typing the date is also an edit, so Open will ask about unsaved changes; the queued No lets
    // it continue.
    FocusEnd(frame->m_wndPropertyBar->Control(IDC_DATE));
    TypeText(QApplication::focusWidget(), QStringLiteral("вчера"));
    services.answers = {Answer::No};
    Open(WriteSample(QStringLiteral("section.tlv"), t));
    EXPECT_EQ(frame->m_wndPropertyBar->FormId(), IDD_SECTION_FORM);
    EXPECT_EQ(FieldText(*frame, IDC_ITEM_NAME), QStringLiteral("Договор"));
    EXPECT_EQ(FieldText(*frame, IDC_AUTHOR), QStringLiteral("Петров"));
    EXPECT_EQ(FieldText(*frame, IDC_DATE), QString());
    EXPECT_TRUE(frame->GetTemplate() == t);
    EXPECT_EQ(frame->m_bModified, 0);
}

// New replaces the tree and drops the name from the title, while the stored file name and the
// author survive. The title and m_strFileName therefore differ after New, and code that needs the
// current name cannot take it from the title.
TEST_F(FileCommands, NewKeepsTheFileNameAndTheInformation) {
    Open(WriteSample(QStringLiteral("report.tlv")));
    New();
    EXPECT_EQ(frame->windowTitle(), kTitle);
    EXPECT_EQ(Rows(), QStringList{QStringLiteral("Новый раздел")});
    EXPECT_EQ(SelectedLabel(*frame), QStringLiteral("Новый раздел"));
    EXPECT_EQ(frame->m_wndPropertyBar->FormId(), IDD_SECTION_FORM);
    EXPECT_EQ(FieldText(*frame, IDC_ITEM_NAME), QStringLiteral("Новый раздел"));
    EXPECT_EQ(frame->m_strFileName, QStringLiteral("report.tlv"));
    EXPECT_EQ(frame->GetTemplate().author, Cp("Иванов"));
    EXPECT_EQ(FieldText(*frame, IDC_AUTHOR), QStringLiteral("Иванов"));
    EXPECT_EQ(frame->m_bModified, 0);
    // The dialog is cancelled; only the name it proposes matters, and that shows the file name was
    // kept for the next save.
    Save(QString());
    EXPECT_EQ(services.proposedSaveNames, QStringList{QStringLiteral("report.tlv")});
}

TEST_F(FileCommands, SaveWritesTheWholeTemplateAndNamesTheWindowAfterTheFile) {
    // The added section becomes the selected one, so the letter typed next goes to the end of its
    // name. That is why item 1, not item 0, rereads as "Новый разделё".
    Edit();
    FocusEnd(frame->m_wndPropertyBar->Control(IDC_ITEM_NAME));
    TypeText(QApplication::focusWidget(), QStringLiteral("ё"));
    FocusEnd(frame->m_wndPropertyBar->Control(IDC_AUTHOR));
    TypeText(QApplication::focusWidget(), QStringLiteral("Я"));
    const QString path = Path("Отчёт.tlv");
    Save(path);
    EXPECT_EQ(services.proposedSaveNames, QStringList{QStringLiteral("Talver1.tlv")});
    // The bytes are compared with the template in memory, and then the file is loaded into a
    // separate template, so that the typed values are also checked by reading.
    EXPECT_EQ(ReadBytes(path), Encoded(frame->GetTemplate()));
    Template reread;
    ASSERT_TRUE(reread.Load(ModelPathOf(path)));
    EXPECT_EQ(reread.ItemAt(1)->name, Cp("Новый разделё"));
    EXPECT_EQ(reread.author, Cp("Я"));
    EXPECT_EQ(frame->windowTitle(), kTitle + QStringLiteral(" Отчёт.tlv"));
    EXPECT_EQ(frame->m_strFileName, QStringLiteral("Отчёт.tlv"));
    EXPECT_EQ(RecentFiles(), QStringList{path});
    EXPECT_EQ(frame->m_bModified, 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(frame->close()) << "saved: nothing to ask";
}

TEST_F(FileCommands, SaveAlwaysAsksForTheNameProposingTheCurrentOne) {
    Save(Path("one.tlv"));
    Save(QString());  // cancelled: nothing changes
    // Save has no silent path: the second call shows the dialog again although the first one
    // already gave the file a name, and that name is the one proposed.
    EXPECT_EQ(services.proposedSaveNames, (QStringList{"Talver1.tlv", "one.tlv"}));
    EXPECT_EQ(frame->windowTitle(), kTitle + QStringLiteral(" one.tlv"));
    Edit();
    Save(QString());
    EXPECT_EQ(frame->m_bModified, 1) << "a cancelled save leaves the changes unsaved";
}

TEST_F(FileCommands, SaveOverAnExistingFileReplacesItWhole) {
    const QString path = WriteSample(QStringLiteral("report.tlv"));
    Open(path);
    // Opening selects the first row, "Сумма", so one step down reaches "Договор".
    QTest::keyClick(frame->m_pTree, Qt::Key_Down);  // "Договор"
    frame->CommandAction(ID_DELETE_ITEM)->trigger();
    Save(path);
    Template expected = SampleTemplate();
    // Deleting "Договор" must take its children along: the last item of list 0 goes, and so does
    // list 1, which held only "Пункт". The result has less in it than the file it overwrites, so a
    // leftover tail of the old content would show in the comparison.
    expected.MutableLists()[0].pop_back();
    expected.MutableLists().pop_back();
    EXPECT_EQ(ReadBytes(path), Encoded(expected));
    EXPECT_EQ(RecentFiles(), QStringList{path}) << "the same file is listed once";
    // Hidden files are counted too, so a temporary file whose name starts with a dot would also be
    // found.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size() == 1) << "no temporary file stays";
}

// The file shown is unmodified, so no question comes up and the failed read is the only thing that
// could disturb the window.
TEST_F(FileCommands, OpeningANameThatDoesNotExistChangesNothing) {
    Open(WriteSample(QStringLiteral("report.tlv")));
    const QString missing = Path("missing.tlv");
    Open(missing);
    EXPECT_EQ(Rows(), kSampleRows);
    EXPECT_EQ(SelectedLabel(*frame), QStringLiteral("Сумма"));
    EXPECT_EQ(frame->windowTitle(), kTitle + QStringLiteral(" report.tlv")) << "the title stays";
    EXPECT_EQ(frame->m_strFileName, QStringLiteral("report.tlv")) << "the name typed in the dialog is not taken";
    EXPECT_EQ(RecentFiles(), QStringList{Path("report.tlv")});
    EXPECT_EQ(StatusText(*frame), QStringLiteral("Не удалось открыть файл %1: файл не найден").arg(missing));
    EXPECT_EQ(frame->m_bModified, 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(FieldText(*frame, IDC_AUTHOR), QStringLiteral("Иванов"));
    // A failed open must not create the file it was looking for.
    EXPECT_FALSE(QFileInfo::exists(missing));

    // A save right after proposes the file that is shown, and writes it whole.
    Save(Path("report.tlv"));
    EXPECT_EQ(services.proposedSaveNames, QStringList{QStringLiteral("report.tlv")});
    EXPECT_EQ(ReadBytes(Path("report.tlv")), Encoded(SampleTemplate()));
}

// An empty template is a valid file, not a failed read: it gets its title, its place in the recent
// list and the usual status text, but there is no item to select.
TEST_F(FileCommands, ATemplateWithoutListsOpensToAnEmptyTree) {
    const QString path = WriteSample(QStringLiteral("none.tlv"), Template{});
    Open(path);
    EXPECT_TRUE(Rows().isEmpty());
    EXPECT_EQ(frame->windowTitle(), kTitle + QStringLiteral(" none.tlv"));
    EXPECT_EQ(RecentFiles(), QStringList{path});
    EXPECT_EQ(StatusText(*frame), QStringLiteral("Готово"));
    EXPECT_FALSE(frame->m_pTree->GetSelectedItem());
    EXPECT_EQ(frame->m_bModified, 0);
}

TEST_F(FileCommands, TheTitleShowsThePartOfThePathAfterItsLastSeparator) {
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sub")));
    WriteSample(QStringLiteral("bare.tlv"));
    WriteSample(QStringLiteral("sub/deep.tlv"));
    struct Case {
        QStringList arguments;
        QString title;
    };
    const Case cases[] = {
        {{QStringLiteral("bare.tlv")}, kTitle + QStringLiteral(" bare.tlv")},
        {{QStringLiteral("sub/deep.tlv")}, kTitle + QStringLiteral(" deep.tlv")},
        {{Path("sub/deep.tlv")}, kTitle + QStringLiteral(" deep.tlv")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // Arguments take effect only at the start, so each case stops the program and starts it
        // anew.
        Stop();
        Start(c.arguments);
        EXPECT_EQ(frame->windowTitle(), c.title);
        // Cuts the title and the space after it from the expected text: kTitle has 17 characters,
        // so mid(18) of the first case leaves "bare.tlv".
        EXPECT_EQ(frame->m_strFileName, c.title.mid(kTitle.size() + 1));
    }
}

// The path style is passed in, so the rules of both platforms are checked wherever the tests run.
// Windows style ends the folder at the last "/" or "\", whichever comes later; a path without a
// separator is returned whole.
TEST(FileNameOfPath, TakesWhatFollowsThePlatformsLastSeparator) {
    struct Case {
        const char* path;
        PathStyle style;
        const char* name;
    };
    const Case cases[] = {
        {"/home/ann/report.tlv", PathStyle::Posix, "report.tlv"},
        {"report.tlv", PathStyle::Posix, "report.tlv"},
        {"sub/report.tlv", PathStyle::Posix, "report.tlv"},
        {"/home/ann/a\\b.tlv", PathStyle::Posix, "a\\b.tlv"},  // "\" is a letter of Posix names
        {"D:\\work\\report.tlv", PathStyle::Windows, "report.tlv"},
        {"D:/work/report.tlv", PathStyle::Windows, "report.tlv"},
        {"D:\\work/sub\\report.tlv", PathStyle::Windows, "report.tlv"},
        {"\\\\server\\share\\report.tlv", PathStyle::Windows, "report.tlv"},
        {"report.tlv", PathStyle::Windows, "report.tlv"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileNameOfPath(QString::fromUtf8(c.path), c.style), QString::fromUtf8(c.name)) << c.path;
}

TEST_F(FileCommands, TheRecentFilesFollowReadsAndWritesButNotFailures) {
    const QString a = WriteSample(QStringLiteral("a.tlv"));
    const QString b = WriteSample(QStringLiteral("b.tlv"));
    Open(a);
    Open(b);
    Open(a);  // again: moves to the top, listed once
    EXPECT_EQ(RecentFiles(), (QStringList{a, b}));
    Open(Path("absent.tlv"));
    EXPECT_EQ(RecentFiles(), (QStringList{a, b}));
    // The folder does not exist, so the write fails; a path that was never written must not enter
    // the list.
    Save(Path("missing/folder/c.tlv"));
    EXPECT_EQ(RecentFiles(), (QStringList{a, b}));
    Save(Path("c.tlv"));
    EXPECT_EQ(RecentFiles(), (QStringList{Path("c.tlv"), a, b}));

    // A recent file that can no longer be read leaves the list; the rest stay.
    QFile::remove(b);
    // Entries count from zero: with c, a and b in the list, + 2 picks b, the file just removed.
    frame->OnCommand(ID_FILE_MRU_FILE1 + 2);
    EXPECT_EQ(RecentFiles(), (QStringList{Path("c.tlv"), a}));
    EXPECT_EQ(StatusText(*frame), QStringLiteral("Не удалось открыть файл %1: файл не найден").arg(b));
    EXPECT_EQ(frame->m_strFileName, QStringLiteral("c.tlv")) << "a failed read keeps the name";
    // Cancelling the question keeps the entry.
    Edit();
    // The edit makes the program ask first. Cancel stops the command before the read, so nothing
    // may decide that the entry is bad.
    services.answers = {Answer::Cancel};
    // With b gone the list is c and a, so + 1 now picks a.
    frame->OnCommand(ID_FILE_MRU_FILE1 + 1);
    EXPECT_EQ(RecentFiles(), (QStringList{Path("c.tlv"), a}));
}

}  // namespace
}  // namespace filetest
