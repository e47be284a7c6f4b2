// Start-up, the settings profile, the recent-file list, the command line and
// the about box.
#include "tests/support/FrameView.h"
#include "tests/support/ShellFixture.h"

#include "app/AboutDlg.h"
#include "app/CommandLine.h"
#include "app/HyperLink.h"
#include "app/ProgramArguments.h"
#include "app/StartupProbe.h"
#include "res/DialogUnits.h"
#include "res/resource.h"

#include <QAbstractItemModel>
#include <QCursor>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <vector>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace {

using Answer = FrameServices::Answer;

// childKeys() gives the keys relative to the opened group, so an entry reads "File1=..." without
// the group's name. Callers compare the whole list, so a left-over key fails them just as a wrong
// path does.
QStringList ProfileEntries() {
    auto profile = Profile();
    profile->beginGroup(QStringLiteral("Recent File List"));
    QStringList entries;
    for (const QString& key : profile->childKeys()) entries << key + QLatin1Char('=') + profile->value(key).toString();
    return entries;
}

TEST_F(ShellTest, SettingsLiveInTheProfileOfProVelmora) {
    frame->AddToRecentFileList(Path("a.tlv"));
    auto profile = Profile();
#ifdef Q_OS_WIN
    // The registry key, inside the key that the tests' main puts in the place of
    // HKEY_CURRENT_USER.
    EXPECT_EQ(profile->fileName(), QStringLiteral("\\HKEY_CURRENT_USER\\Software\\ProVelmora\\Тальвер - создать"));
    EXPECT_FALSE(qEnvironmentVariableIsEmpty("TALVER_TEST_REGISTRY_KEY"));
#else
    EXPECT_TRUE(profile->fileName().endsWith(QStringLiteral("/ProVelmora/Тальвер - создать.conf")))
        << profile->fileName().toStdString();
    EXPECT_TRUE(profile->fileName().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
#endif
    // Nothing has put this key into the profile, so 0 is what the program uses when the key is
    // absent.
    EXPECT_EQ(app->PreviewPages(), 0);
    EXPECT_FALSE(profile->contains(QStringLiteral("Settings/PreviewPages"))) << "read, never written";
}

// The line that bench/startup.py waits for: once, after the tree was painted
// with the file of the command line already in it.
TEST_F(ShellTest, StartupProbeAnswersOnceAfterTheFirstPaintOfTheOpenedTree) {
    // The fixture's own window has to go first: the probe must exist before the window it reports
    // on is built, and the file must be on that window's command line.
    Stop();
    Template t;
    // Three items tell this file's tree from that of the initial template, which has one row: an
    // answer given before the file is in the tree cannot count 3.
    t.MutableLists().resize(1);
    for (const char* name : {"Первый", "Второй", "Третий"}) {
        TemplateItem item;
        item.kind = 1;
        item.name = Cp(name);
        t.MutableLists()[0].push_back(item);
    }
    ASSERT_TRUE(t.Save(ModelPath(Path("probe.tlv"))));

    QEventLoop shown;
    std::vector<int> rowsWhenShown;
    CTemplateTree* reported = nullptr;
    // Each answer adds the row count of that moment, so the size of the vector is also the number
    // of answers.
    StartupProbe probe([&](CTemplateTree& tree) {
        rowsWhenShown.push_back(tree.model()->rowCount());
        reported = &tree;
        shown.quit();
    });
    Start({Path("probe.tlv")});
    // The paint may already have come inside Start(). Its quit() then reached a loop that was not
    // running and had no effect, so entering the loop now would wait out the whole time limit.
    if (rowsWhenShown.empty()) {
        QTimer::singleShot(30000, &shown, &QEventLoop::quit);  // a bound for a probe that never answers
        shown.exec();
    }
    ASSERT_EQ(rowsWhenShown.size(), 1u);
    EXPECT_EQ(rowsWhenShown[0], 3);
    EXPECT_EQ(reported, frame->m_pTree);

    // repaint() paints at once, and the two calls after it deliver whatever that paint may have
    // queued, so a second answer, direct or posted, would be in the vector before it is counted.
    frame->m_pTree->viewport()->repaint();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(rowsWhenShown.size(), 1u) << "only the first paint answers";
}

TEST_F(ShellTest, PreviewPagesIsReadFromTheProfile) {
    // The value is taken in at start-up, so it is put into the profile between the end of one run
    // and the start of the next.
    Stop();
    Profile()->setValue(QStringLiteral("Settings/PreviewPages"), 3);
    Start({});
    EXPECT_EQ(app->PreviewPages(), 3);
}

TEST_F(ShellTest, RecentFilesAreFullPathsMostRecentFirstFourAtMost) {
    CRecentFileList& list = app->GetRecentFileList();
    EXPECT_EQ(list.GetSize(), 4);
    // Newest first, the list goes 1; 2 1; 3 2 1; then the second "2.tlv" moves its entry up
    // instead of adding one: 2 3 1; then 4 2 3 1; and "5.tlv" pushes out the oldest, leaving 5 4 2
    // 3.
    for (const char* name : {"1.tlv", "2.tlv", "3.tlv", "2.tlv", "4.tlv", "5.tlv"})
        frame->AddToRecentFileList(QString::fromLatin1(name));  // relative to the current directory
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list[0], Path("5.tlv"));
    EXPECT_EQ(list[1], Path("4.tlv"));
    EXPECT_EQ(list[2], Path("2.tlv"));
    EXPECT_EQ(list[3], Path("3.tlv"));
    // Written at every change: a crash loses nothing.
    EXPECT_EQ(ProfileEntries(), (QStringList{"File1=" + Path("5.tlv"), "File2=" + Path("4.tlv"),
                                             "File3=" + Path("2.tlv"), "File4=" + Path("3.tlv")}));
}

TEST_F(ShellTest, RecentFilesComeBackAtTheNextStartAndExitWritesExactlyTheEntries) {
    frame->AddToRecentFileList(Path("x.tlv"));
    frame->AddToRecentFileList(Path("y.tlv"));
    // Written behind the running program's back, under a number its four entries never use.
    // Rewriting File1 and File2 alone would leave it there, so the exit has to clear the group
    // before it writes.
    Profile()->setValue(QStringLiteral("Recent File List/File7"), QStringLiteral("stale"));
    Stop();
    EXPECT_EQ(ProfileEntries(), (QStringList{"File1=" + Path("y.tlv"), "File2=" + Path("x.tlv")}));
    Start({});
    EXPECT_EQ(app->GetRecentFileList().GetCount(), 2);
    EXPECT_EQ(app->GetRecentFileList()[0], Path("y.tlv"));
}

TEST_F(ShellTest, RecentFileThatCannotBeReadIsRemoved) {
    ASSERT_TRUE(WriteTemplateFile(Path("good.tlv")));
    frame->AddToRecentFileList(Path("good.tlv"));
    // Added last, so it stands first in the list and the first recent-file command names it. No
    // file of this name was ever written, so the reading must fail.
    frame->AddToRecentFileList(Path("deleted.tlv"));
    frame->OnCommand(ID_FILE_MRU_FILE1);  // deleted.tlv
    ASSERT_EQ(app->GetRecentFileList().GetCount(), 1);
    EXPECT_EQ(app->GetRecentFileList()[0], Path("good.tlv"));
    EXPECT_EQ(ProfileEntries(), QStringList{"File1=" + Path("good.tlv")});
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Тальвер - создать")) << "a failed read keeps the title";
    // An assertion that stops the test, because the next line indexes list 0.
    ASSERT_EQ(frame->GetTemplate().ListCount(), 1u) << "a failed read keeps the template";
    EXPECT_EQ(frame->GetTemplate().Lists()[0].size(), 1u);
    EXPECT_EQ(frame->m_bModified, 0);
}

TEST_F(ShellTest, RecentFileIsKeptWhenTheQuestionIsCancelled) {
    ASSERT_TRUE(WriteTemplateFile(Path("good.tlv")));
    frame->AddToRecentFileList(Path("good.tlv"));
    // A new section makes the template modified; without a change, opening another file would have
    // no reason to ask.
    frame->CommandAction(ID_NEW_SECTION)->trigger();
    services.answers = {Answer::Cancel};
    frame->OnCommand(ID_FILE_MRU_FILE1);
    EXPECT_EQ(services.questions.size(), 1u);
    EXPECT_EQ(app->GetRecentFileList().GetCount(), 1);
    EXPECT_EQ(frame->m_bModified, 1);

    // "No" drops the new section and lets the opening go on, so the same command that was
    // cancelled above now changes the title and clears the modified mark.
    services.answers = {Answer::No};
    frame->OnCommand(ID_FILE_MRU_FILE1);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Тальвер - создать good.tlv"));
    EXPECT_EQ(app->GetRecentFileList()[0], Path("good.tlv"));
    EXPECT_EQ(frame->m_bModified, 0);
}

TEST_F(ShellTest, RecentFileCommandsBeyondTheListDoNothing) {
    // The list holds at most four entries, so the sixteenth command can never have one behind it.
    frame->OnCommand(ID_FILE_MRU_FILE16);
    EXPECT_TRUE(services.questions.empty());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Тальвер - создать"));
}

// With a limit of 30, a path that fits is shown whole, and a longer one keeps its root and first
// folder, then "...", then as many of the last folders as fit. "/srv/.../contracts/report.tlv" has
// 29 characters; "spring" before "contracts" would make it 36. If even the form with no last
// folders is too long, the name stands alone: "/home/.../report-with-long-name.tlv" would have 35.
TEST(RecentFileDisplayName, ShortenedAsMenusShowThem) {
    struct Case {
        const char* path;
        const char* currentDirectory;
        PathStyle style;
        const char* shown;
    };
    // A file directly in the current directory is shown by name alone, with or without a slash at
    // the end of the directory, and without regard to case for Windows paths. A file in a folder
    // below it keeps its path. For a network path the server and the share together are the root
    // part that is kept.
    const Case cases[] = {
        {"/home/ann/report.tlv", "/home/ann", PathStyle::Posix, "report.tlv"},
        {"/home/ann/report.tlv", "/home/ann/", PathStyle::Posix, "report.tlv"},
        {"/home/ann/sub/report.tlv", "/home/ann", PathStyle::Posix, "/home/ann/sub/report.tlv"},
        {"/srv/templates/2024/spring/contracts/report.tlv", "/", PathStyle::Posix, "/srv/.../contracts/report.tlv"},
        {"/home/ann/projects/templates/2024/report.tlv", "/tmp", PathStyle::Posix, "/home/.../2024/report.tlv"},
        {"/a/report-long-name-2024.tlv", "/tmp", PathStyle::Posix, "/a/report-long-name-2024.tlv"},
        {"/home/ann/report-with-a-very-long-name.tlv", "/tmp", PathStyle::Posix, "report-with-a-very-long-name.tlv"},
        {"/home/ann/projects/report-with-long-name.tlv", "/tmp", PathStyle::Posix, "report-with-long-name.tlv"},
        {"C:\\work\\templates\\2024\\march\\report.tlv", "D:\\", PathStyle::Windows,
         "C:\\work\\...\\march\\report.tlv"},
        {"C:\\Work\\report.tlv", "c:\\work", PathStyle::Windows, "report.tlv"},
        {"C:\\Documents and Settings\\ann\\report.tlv", "D:\\", PathStyle::Windows, "report.tlv"},
        {"\\\\server\\share\\dept\\2024\\templates\\report.tlv", "D:\\", PathStyle::Windows,
         "\\\\server\\share\\...\\report.tlv"},
    };
    for (const Case& c : cases) {
        const QString shown =
            RecentFileDisplayName(QString::fromUtf8(c.path), QString::fromUtf8(c.currentDirectory), 30, c.style);
        EXPECT_EQ(shown, QString::fromUtf8(c.shown)) << c.path;
        // Only a bare name may pass the limit, since names are never cut:
        // "report-with-a-very-long-name.tlv" has 32 characters and is shown in full. A result that
        // still has a separator must fit in 30.
        EXPECT_TRUE(shown.size() <= 30 || !shown.contains(QLatin1Char(c.style == PathStyle::Posix ? '/' : '\\')))
            << c.path;
    }
}

// Switches may stand before or after the file, and later names are ignored. A file name turns the
// plain start into an opening but does not override a command that a switch has set: "-p a.tlv"
// and "a.tlv -p" both give FilePrint with "a.tlv".
TEST(CommandLine, FirstNonSwitchArgumentNamesTheFile) {
    using Info = CCommandLineInfo;
    struct Case {
        QStringList arguments;
        // Decides whether a slash begins a switch. With Dash, "/home/ann/a.tlv" has to stay a file
        // name, and for the same reason "/p" is one too.
        SwitchStyle style;
        Info::ShellCommand command;
        const char* file;
    };
    // Case counts for the print switch, so "-P" is an unknown switch and "a.tlv" is simply opened,
    // while "-Unregister" is recognised in mixed case. A second dash changes nothing: "--dde"
    // works as "-dde" does.
    const Case cases[] = {
        {{}, SwitchStyle::Dash, Info::FileNew, ""},
        {{"a.tlv"}, SwitchStyle::Dash, Info::FileOpen, "a.tlv"},
        {{"a.tlv", "b.tlv"}, SwitchStyle::Dash, Info::FileOpen, "a.tlv"},
        {{"-x", "a.tlv"}, SwitchStyle::Dash, Info::FileOpen, "a.tlv"},
        {{"/home/ann/a.tlv"}, SwitchStyle::Dash, Info::FileOpen, "/home/ann/a.tlv"},
        {{"-p", "a.tlv"}, SwitchStyle::Dash, Info::FilePrint, "a.tlv"},
        {{"a.tlv", "-p"}, SwitchStyle::Dash, Info::FilePrint, "a.tlv"},
        {{"-pt", "a.tlv", "printer"}, SwitchStyle::Dash, Info::FilePrintTo, "a.tlv"},
        {{"-dde"}, SwitchStyle::Dash, Info::FileDDE, ""},
        {{"--dde", "a.tlv"}, SwitchStyle::Dash, Info::FileDDE, "a.tlv"},
        {{"-P", "a.tlv"}, SwitchStyle::Dash, Info::FileOpen, "a.tlv"},
        {{"-regserver"}, SwitchStyle::Dash, Info::AppRegister, ""},
        {{"-Unregister", "a.tlv"}, SwitchStyle::Dash, Info::AppUnregister, "a.tlv"},
        {{"/p", "a.tlv"}, SwitchStyle::DashOrSlash, Info::FilePrint, "a.tlv"},
        {{"/p", "a.tlv"}, SwitchStyle::Dash, Info::FileOpen, "/p"},
        {{"/dde"}, SwitchStyle::DashOrSlash, Info::FileDDE, ""},
        // A lone "-" is an empty switch, not a file name.
        {{"-"}, SwitchStyle::Dash, Info::FileNew, ""},
        {{"-", "a.tlv"}, SwitchStyle::Dash, Info::FileOpen, "a.tlv"},
        {{"/"}, SwitchStyle::DashOrSlash, Info::FileNew, ""},
        // Qt's own options are switches like any other and take no value.
        {{"-style", "a.tlv"}, SwitchStyle::Dash, Info::FileOpen, "a.tlv"},
        {{"-title", "a.tlv", "b.tlv"}, SwitchStyle::Dash, Info::FileOpen, "a.tlv"},
        {{"-platform", "offscreen"}, SwitchStyle::Dash, Info::FileOpen, "offscreen"},
        {{"--version", "a.tlv"}, SwitchStyle::Dash, Info::FileOpen, "a.tlv"},
    };
    for (const Case& c : cases) {
        const Info info = ParseCommandLine(c.arguments, c.style);
        EXPECT_EQ(info.m_nShellCommand, c.command) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(info.m_strFileName, QString::fromUtf8(c.file)) << c.arguments.join(' ').toStdString();
    }
}

#ifndef _WIN32
TEST(CommandLine, QtIsGivenTheProgramNameAloneAndTheProgramEveryArgument) {
    // Arrays rather than literals, because argv holds pointers to writable characters.
    char program[] = "talver";
    char style[] = "-style";
    char name[] = "\xd0\xb4\xd0\xb0.tlv";  // "да.tlv" in UTF-8
    char title[] = "-title";
    char* argv[] = {program, style, name, title, nullptr};
    EXPECT_EQ(ProgramArguments(4, argv), (QStringList{"-style", QStringLiteral("да.tlv"), "-title"}));
    // Given the full list, Qt would take the file name after "-style" as that option's value. It
    // sees a count of 1, with the null pointer that must end an argv right after the program's
    // name.
    QtArgv qt(4, argv);
    EXPECT_EQ(qt.Count(), 1);
    EXPECT_STREQ(qt.Values()[0], "talver");
    EXPECT_EQ(qt.Values()[1], nullptr);
}
#endif

TEST_F(ShellTest, FileOnTheCommandLineIsOpenedAtStartUp) {
    ASSERT_TRUE(WriteTemplateFile(Path("start.tlv"), "Start"));
    Stop();
    // A relative name is taken from the current directory: the title shows the bare name, but the
    // recent-file list holds the full path. The second name is ignored.
    Start({QStringLiteral("start.tlv"), QStringLiteral("other.tlv")});
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Тальвер - создать start.tlv"));
    EXPECT_EQ(frame->GetTemplate().ItemAt(0)->name, "Start");
    EXPECT_EQ(app->GetRecentFileList()[0], Path("start.tlv"));
    EXPECT_TRUE(services.questions.empty());
    EXPECT_TRUE(frame->acceptDrops());
}

// The command line's file is read while the window is built; a file written
// after that reading is read again, so that the window shows, and remembers,
// the file as it is when the window opens it.
TEST_F(ShellTest, CommandLineFileWrittenAfterItWasReadIsReadAgainAtStartUp) {
    ASSERT_TRUE(WriteTemplateFile(Path("start.tlv"), "Old"));
    Stop();
    const QStringList arguments{Path("start.tlv")};
    std::unique_ptr<TemplatePreload> preload = CCreatorApp::PreloadCommandLineFile(arguments);
    ASSERT_TRUE(preload);
    // The old content must be completely read before the file is overwritten. Otherwise the
    // reading could pick up the new content by itself, and the test would pass without a second
    // reading.
    preload->Wait();
    // The longer name changes the size of the file too, so the two versions differ even where two
    // quick writes get the same file time.
    ASSERT_TRUE(WriteTemplateFile(Path("start.tlv"), "Newer and longer"));
    app = std::make_unique<CCreatorApp>(services);
    // Has to come before InitInstance(), which opens the command line's file; this is why the
    // program is put together by hand here instead of through Start(). The program takes over
    // ownership of the reading.
    app->UsePreload(std::move(preload));
    ASSERT_TRUE(app->InitInstance(arguments));
    // Stop() ended the window that frame stood for, so it is set again before the checks use it.
    frame = app->GetMainWnd();
    EXPECT_EQ(frame->GetTemplate().ItemAt(0)->name, "Newer and longer");
    EXPECT_EQ(TreeRows(*frame->m_pTree), QStringList{QStringLiteral("Newer and longer")});
    // Saving over it asks nothing: the version shown is the version remembered.
    services.savePaths.push_back(Path("start.tlv"));
    EXPECT_TRUE(frame->OnFileSave());
    EXPECT_TRUE(services.questions.empty());
}

// The tree of the command line's file is built beside its reading; it must be
// the tree that opening the file builds, item data and pictures included.
TEST_F(ShellTest, CommandLineFileShowsTheTreeThatOpeningItShows) {
    Template t;
    auto& lists = t.MutableLists();
    // The child lists are numbered against the order of the walk: "Корень" points to list 2 and
    // "Вложенный" to list 1. Saving swaps them, so an address carried over from before the save
    // would show up as wrong item data.
    lists.resize(3);
    // A section is labelled by its name and a parameter by its text, so the label goes into the
    // field the tree shows. A child of 0 means no list below, as list 0 is the top level.
    const auto add = [&](std::size_t list, std::uint8_t kind, const char* label, std::uint8_t choiceOne,
                         std::int32_t child) {
        TemplateItem item;
        item.kind = kind;
        (kind == ItemKind::Section ? item.name : item.text) = Cp(label);
        item.choiceOne = choiceOne;
        item.childList = child;
        lists[list].push_back(item);
    };
    add(0, ItemKind::Section, "Корень", 1, 2);
    add(0, ItemKind::Parameter, "Один", 1, 0);
    add(2, ItemKind::Section, "Вложенный", 0, 1);
    add(2, ItemKind::Parameter, "Два", 0, 0);
    add(1, ItemKind::Parameter, "Лист", 1, 0);
    // Saved, the lists follow the walk: "Корень"'s list is 1, "Вложенный"'s 2.
    ASSERT_TRUE(t.Save(ModelPath(Path("nested.tlv"))));
    const auto shown = [this] {
        QStringList rows;
        const CTemplateTree& tree = *frame->m_pTree;
        // A lambda cannot name itself, so it is passed to itself as self. Children come right
        // after their parent and before its next sibling, each level indented by two spaces.
        const auto visit = [&](auto&& self, TreeItem first, int depth) -> void {
            for (TreeItem item = first; item; item = tree.GetNextSiblingItem(item)) {
                // Starts at -1 so that a picture that is not filled in shows in the row instead of
                // passing for picture 0.
                int image = -1;
                int selected = -1;
                tree.GetItemImage(item, image, selected);
                rows << QStringLiteral("%1%2 @%3 [%4/%5]")
                            .arg(QString(depth * 2, QLatin1Char(' ')), Shown(tree.GetItemText(item)))
                            .arg(tree.GetItemData(item), 0, 16)
                            .arg(image)
                            .arg(selected);
                self(self, tree.GetChildItem(item), depth + 1);
            }
        };
        visit(visit, tree.GetRootItem(), 0);
        return rows;
    };
    Stop();
    Start({Path("nested.tlv")});
    // Item data is the address in hex, with the list above the low 16 bits: 10001 is list 1,
    // position 1. Pictures come in pairs, normal and selected: sections begin at 0, parameters at
    // 4, and choiceOne 0 adds 2. "Два", a parameter with choiceOne 0, therefore has 6 and 7.
    const QStringList expected{
        QStringLiteral("Корень @0 [0/1]"),       QStringLiteral("  Вложенный @10000 [2/3]"),
        QStringLiteral("    Лист @20000 [4/5]"), QStringLiteral("  Два @10001 [6/7]"),
        QStringLiteral("Один @1 [4/5]"),
    };
    EXPECT_EQ(shown(), expected);
    ASSERT_TRUE(frame->OpenTemplateFile(Path("nested.tlv")));
    // Both trees are held against the same written-out rows, not against each other, so a mistake
    // common to both ways of building still fails.
    EXPECT_EQ(shown(), expected);
}

#ifndef Q_OS_WIN
// A FIFO that nobody writes to, named on the command line: the reading ahead
// must neither wait for a writer nor keep the window from starting.
TEST_F(ShellTest, AFifoOnTheCommandLineIsRefusedWithoutWaiting) {
    // Opening a FIFO for reading normally blocks until someone opens it for writing, so a plain
    // open of this path would hang the start-up.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("pipe.tlv")).constData(), 0600), 0);
    Stop();
    QCursor::setPos(0, 0);
    Start({Path("pipe.tlv")});
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Тальвер - создать"));
    EXPECT_TRUE(StatusText(*frame).startsWith(QStringLiteral("Не удалось открыть файл ")))
        << StatusText(*frame).toStdString();
    EXPECT_EQ(TreeRows(*frame->m_pTree), QStringList{QStringLiteral("Новый раздел")});
}
#endif

TEST(TemplatePreload, GivesItsReadingOnceAndOnlyForItsOwnFile) {
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.tlv"));
    ASSERT_TRUE(WriteTemplateFile(a, "A"));
    {
        // Asking for another file uses the reading up as well: after the request for "b.tlv", even
        // the right name gets nothing.
        TemplatePreload preload(a);
        EXPECT_FALSE(preload.Take(dir.filePath(QStringLiteral("b.tlv"))));
        EXPECT_FALSE(preload.Take(a)) << "a reading is offered once";
    }
    TemplatePreload preload(a);
    // No Wait() comes first: Take() itself has to hold back until the reading is finished.
    const std::optional<TemplateReading> reading = preload.Take(a);
    ASSERT_TRUE(reading);
    EXPECT_TRUE(reading->read);
    EXPECT_EQ(reading->tmpl.ItemAt(0)->name, "A");
    EXPECT_FALSE(preload.Take(a));
}

TEST_F(ShellTest, DamagedCommandLineFileGivesTheSameNoteAsAnOpenOfIt) {
    // The object only carries the name and never opens the file, so it can be made before the file
    // exists; size() and resize() then work on the file by its name.
    QFile file(Path("cut.tlv"));
    ASSERT_TRUE(WriteTemplateFile(Path("cut.tlv"), "Cut short"));
    ASSERT_TRUE(file.resize(file.size() - 3));
    frame->OpenTemplateFile(Path("cut.tlv"));
    const QString opened = StatusText(*frame);
    // Makes sure there is a note to compare. If the damaged file were opened without one, both
    // texts could be the idle one and the last comparison would prove nothing.
    ASSERT_NE(opened, QStringLiteral("Готово"));
    Stop();
    // Away from the toolbar: a window that opens under a resting pointer shows the prompt of the button there.
    QCursor::setPos(0, 0);
    Start({Path("cut.tlv")});
    EXPECT_EQ(StatusText(*frame), opened);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Тальвер - создать"));
}

TEST_F(ShellTest, ALoneDashStartsWithTheInitialTemplateAndNoNote) {
    Stop();
    // The pointer away from where the toolbar will be: a window that opens under
    // a resting pointer shows the prompt of the button there.
    QCursor::setPos(0, 0);
    // The dash counts as a switch, so no file is named: nothing is looked for under "-", and
    // nothing enters the recent-file list.
    Start({QStringLiteral("-")});
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Тальвер - создать"));
    EXPECT_EQ(TreeRows(*frame->m_pTree), QStringList{QStringLiteral("Новый раздел")});
    EXPECT_EQ(StatusText(*frame), QStringLiteral("Готово"));
    EXPECT_EQ(app->GetRecentFileList().GetCount(), 0);
}

TEST_F(ShellTest, QtsOwnOptionsDoNotSwallowTheFileName) {
    ASSERT_TRUE(WriteTemplateFile(Path("a.tlv"), "A"));
    // To Qt, "-style", "-title" and "-stylesheet" take the next argument as their value, while
    // "-reverse" takes none; the program must find the file after either sort.
    for (const char* option : {"-style", "-title", "-stylesheet", "-reverse"}) {
        SCOPED_TRACE(option);
        Stop();
        // Must stand between the two: Stop() writes the recent files on exit, and an entry left
        // from the last round would let the check below pass even if this round opened nothing.
        ClearProfile();
        Start({QString::fromLatin1(option), QStringLiteral("a.tlv")});
        EXPECT_EQ(frame->windowTitle(), QStringLiteral("Тальвер - создать a.tlv"));
        EXPECT_EQ(frame->GetTemplate().ItemAt(0)->name, "A");
        EXPECT_EQ(app->GetRecentFileList()[0], Path("a.tlv"));
    }
}

TEST_F(ShellTest, PrintSwitchOpensNoFile) {
    ASSERT_TRUE(WriteTemplateFile(Path("start.tlv"), "Start"));
    Stop();
    // The command line does yield the file's name here, but with the print command, and start-up
    // opens and remembers a file only for the open command.
    Start({QStringLiteral("-p"), QStringLiteral("start.tlv")});
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Тальвер - создать"));
    EXPECT_EQ(frame->GetTemplate().ListCount(), 1u);
    EXPECT_EQ(app->GetRecentFileList().GetCount(), 0);
}

TEST(StartUp, MissingTextControlEndsTheStartUpWithRichEditError) {
    ClearProfile();
    // Put there before the failing start-up so that the last check has something to lose: the exit
    // normally rewrites this group from the list in memory, which must not happen after a start
    // that failed.
    Profile()->setValue(QStringLiteral("Recent File List/File1"), QStringLiteral("/x.tlv"));
    FakeServices services;
    CCreatorApp app(services);
    // Replaces the check before InitInstance() runs it, so the failure does not depend on the
    // machine.
    app.SetTextControlCheck([] { return false; });
    EXPECT_FALSE(app.InitInstance({}));
    ASSERT_EQ(services.exclamations.size(), 1u);
    EXPECT_EQ(services.exclamations[0].text, QStringLiteral("RichEdit Error"));
    EXPECT_EQ(services.exclamations[0].caption, QStringLiteral("Тальвер - создать"));
    EXPECT_EQ(app.GetMainWnd(), nullptr);
    app.ExitInstance();
    EXPECT_EQ(Profile()->value(QStringLiteral("Recent File List/File1")).toString(), QStringLiteral("/x.tlv"));
    ClearProfile();
}

TEST(StartUp, AFailedStartUpEndsTheRunWithANonZeroStatus) {
    ClearProfile();
    FakeServices services;
    CCreatorApp app(services);
    app.SetTextControlCheck([] { return false; });
    EXPECT_EQ(app.Run({}), CCreatorApp::kStartUpFailed);
    // The comparison above would also hold if the constant were 0, which the system takes as
    // success.
    EXPECT_NE(CCreatorApp::kStartUpFailed, 0);
    EXPECT_EQ(services.exclamations.size(), 1u);
}

TEST_F(ShellTest, AboutCommandShowsTheModalAboutBox) {
    QString caption;
    bool modal = false;
    QWidget* owner = nullptr;
    // Set up before the command, because a modal box can keep trigger() from returning until it is
    // closed. The values are copied while the box is open, since the box may be gone when they are
    // checked.
    WhenShown dialog(WhenShown::Kind::Modal, [&](QWidget* w) {
        caption = w->windowTitle();
        modal = w->isModal();
        owner = w->parentWidget();
    });
    frame->CommandAction(ID_APP_ABOUT)->trigger();
    ASSERT_TRUE(dialog.Seen());
    EXPECT_EQ(caption, QString(29, QLatin1Char(' ')) + QStringLiteral("О программе"));
    EXPECT_TRUE(modal);
    EXPECT_EQ(owner, frame);
    EXPECT_EQ(frame->m_bModified, 0);
}

TEST(AboutBox, TextsLayoutAndLink) {
    CAboutDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QString(29, QLatin1Char(' ')) + QStringLiteral("О программе"));
    EXPECT_EQ(dlg.font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(dlg.font().pointSize(), 10);
    // Dialog units scale with the font, so the expected sizes are worked out from the box's own
    // font and hold on any screen.
    const DialogUnits units(dlg.font());
    EXPECT_EQ(dlg.size(), units.Size(187, 85));

    QStringList labels;
    // The label with the icon has no text and is passed over. The rest are compared in the order
    // findChildren() gives them, so adding or reordering labels in the box changes this list.
    for (const QLabel* label : dlg.findChildren<QLabel*>())
        if (!label->text().isEmpty()) labels << label->text();
    EXPECT_EQ(labels, (QStringList{"Программа \"Тальвер - создатель\"", "предназначена для разработки",
                                   "шаблонов ускоренного заполнения документов.", "Программист: команда Тальвер",
                                   "E-mail:", "talver@example.org"}));
    const QLabel* icon = nullptr;
    for (const QLabel* label : dlg.findChildren<QLabel*>())
        if (!label->pixmap().isNull()) icon = label;
    ASSERT_NE(icon, nullptr);
    // Only the corner is compared, so the size of the picture is left open.
    EXPECT_EQ(icon->geometry().topLeft(), units.Rect(7, 7, 20, 20).topLeft());

    EXPECT_EQ(dlg.OkButton().text(), QStringLiteral("OK"));
    EXPECT_TRUE(dlg.OkButton().isDefault());
    EXPECT_EQ(dlg.OkButton().geometry(), units.Rect(70, 70, 44, 12));

    CHyperLink& link = dlg.EmailLink();
    EXPECT_EQ(link.objectName(), QStringLiteral("control1023"));
    EXPECT_EQ(link.geometry(), units.Rect(76, 55, 70, 8));
    EXPECT_EQ(link.Target(), QUrl(QStringLiteral("mailto:talver@example.org")));
    EXPECT_TRUE(link.font().underline());
    EXPECT_EQ(link.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(link.cursor().hotSpot(), QPoint(5, 0));
    QList<QUrl> opened;
    // Stands in for the system's handler, so the click records the address instead of starting a
    // mail program.
    link.SetOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    dlg.show();
    QTest::mouseClick(&link, Qt::LeftButton);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("mailto:talver@example.org"))});
    EXPECT_TRUE(dlg.isVisible()) << "following the link leaves the box open";

    // Created after the click on the link, so it counts only what Return does through the default
    // button.
    QSignalSpy accepted(&dlg, &QDialog::accepted);
    QTest::keyClick(&dlg, Qt::Key_Return);
    EXPECT_EQ(accepted.count(), 1);
}

}  // namespace
