// The question about unsaved changes: closing, New, Open and the end of the
// desktop session, with every answer, and the save that Yes asks for.
#include "tests/support/ShellFixture.h"

#include "res/resource.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace {

using Answer = FrameServices::Answer;

// Each test queues the user's replies in the fake services before it triggers a command. An
// answers queue that has run empty replies Cancel, and an empty path queue acts as a cancelled
// dialog, so a question the test did not expect never lets a change go.
class UnsavedChanges : public ShellTest {
protected:
    void Change() { frame->CommandAction(ID_NEW_SECTION)->trigger(); }
    // A new start with nothing asked yet.
    void Restart() {
        // The running app works on this same services object, so it is stopped before the object
        // is reset. Start then builds a new app on empty queues.
        Stop();
        services = FakeServices{};
        Start({});
    }
    void ExpectAskedOnce() {
        // Fatal, because questions[0] below must exist. It leaves only this helper; the calling
        // test runs on.
        ASSERT_EQ(services.questions.size(), 1u);
        EXPECT_EQ(services.questions[0].text, QStringLiteral("Документ изменен. Сохранить?"));
        EXPECT_EQ(services.questions[0].caption, QStringLiteral("Предупреждение."));
        EXPECT_EQ(services.questions[0].owner, frame);
    }
    // A folder that cannot hold the file: the save fails.
    QString UnwritablePath() const { return dir.filePath(QStringLiteral("missing/folder/x.tlv")); }
};

TEST_F(UnsavedChanges, UnchangedTemplateClosesAtOnce) {
    EXPECT_TRUE(frame->close());
    EXPECT_TRUE(services.questions.empty());
}

TEST_F(UnsavedChanges, CloseWithEachAnswer) {
    struct Case {
        const char* name;
        std::vector<Answer> answers;
        std::vector<QString> savePaths;
        bool closes;
        bool written;
    };
    // A cancelled save dialog and a failed save end like Cancel: the window stays and the change
    // is kept.
    const Case cases[] = {
        {"cancel", {Answer::Cancel}, {}, false, false},
        {"no", {Answer::No}, {}, true, false},
        {"yes, saved", {Answer::Yes}, {QStringLiteral("saved.tlv")}, true, true},
        {"yes, save dialog cancelled", {Answer::Yes}, {QString()}, false, false},
        {"yes, save failed", {Answer::Yes}, {QStringLiteral("missing/folder/x.tlv")}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Change();
        services.answers.assign(c.answers.begin(), c.answers.end());
        // An empty entry must stay empty to mean a cancelled dialog; Path would turn it into the
        // temporary folder's own path.
        for (const QString& p : c.savePaths) services.savePaths.push_back(p.isEmpty() ? p : Path(p));
        EXPECT_EQ(frame->close(), c.closes);
        ExpectAskedOnce();
        EXPECT_EQ(frame->isVisible(), !c.closes);
        // After No the window is closed but the flag is still 1; in these cases only a written
        // file brings it to 0.
        EXPECT_EQ(frame->m_bModified, c.written ? 0 : 1);
        EXPECT_EQ(QFileInfo::exists(Path("saved.tlv")), c.written);
        // The cases share one folder, so the file from "yes, saved" would break the check that the
        // later ones write nothing.
        QFile::remove(Path("saved.tlv"));
    }
}

TEST_F(UnsavedChanges, YesSavesUnderTheProposedNameAndUpdatesTitleAndRecentFiles) {
    Change();
    services.answers = {Answer::Yes};
    services.savePaths = {Path("kept.tlv")};
    EXPECT_TRUE(frame->PromptSaveChanges());
    EXPECT_EQ(services.proposedSaveNames, QStringList{QStringLiteral("Talver1.tlv")});
    EXPECT_EQ(frame->m_bModified, 0);
    // The frame keeps the bare file name, while the recent list below holds the full path.
    EXPECT_EQ(frame->m_strFileName, QStringLiteral("kept.tlv"));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Тальвер - создать kept.tlv"));
    EXPECT_EQ(app->GetRecentFileList()[0], Path("kept.tlv"));
    Template reread;
    EXPECT_TRUE(reread.Load(QFile::encodeName(Path("kept.tlv")).toStdString()));
}

TEST_F(UnsavedChanges, NewAndOpenStopWhenTheSaveDidNotHappen) {
    ASSERT_TRUE(WriteTemplateFile(Path("other.tlv"), "Other"));
    for (int command : {ID_FILE_NEW, ID_FILE_OPEN}) {
        // false answers the save dialog with an empty path, true with a path in a folder that does
        // not exist.
        for (bool failSave : {false, true}) {
            SCOPED_TRACE(command);
            // The frame runs on through all four rounds, but ExpectAskedOnce needs the list of
            // questions to start empty in each.
            services = FakeServices{};
            Change();
            // Copied after the change, so the comparison below shows that the stopped command left
            // the edited template as it was.
            const Template changed = frame->GetTemplate();
            services.answers = {Answer::Yes};
            services.savePaths = {failSave ? UnwritablePath() : QString()};
            // Queued although the dialog must not be reached: if it were, other.tlv would be there
            // to load and the checks below would notice.
            services.openPaths = {Path("other.tlv")};
            frame->CommandAction(command)->trigger();
            ExpectAskedOnce();
            EXPECT_TRUE(services.proposedOpenNames.isEmpty()) << "the question comes before the dialog";
            EXPECT_EQ(frame->m_bModified, 1);
            EXPECT_TRUE(frame->GetTemplate() == changed);
            EXPECT_EQ(frame->windowTitle(), QStringLiteral("Тальвер - создать"));
        }
    }
}

TEST_F(UnsavedChanges, NoDiscardsAndCancelKeepsForNewAndOpen) {
    ASSERT_TRUE(WriteTemplateFile(Path("other.tlv"), "Other"));
    Change();
    services.answers = {Answer::Cancel};
    frame->CommandAction(ID_FILE_OPEN)->trigger();
    EXPECT_EQ(frame->m_bModified, 1);
    EXPECT_TRUE(services.proposedOpenNames.isEmpty());

    // Cancel left the flag at 1, so this second Open asks again without a further change.
    services.answers = {Answer::No};
    services.openPaths = {Path("other.tlv")};
    frame->CommandAction(ID_FILE_OPEN)->trigger();
    EXPECT_EQ(frame->m_bModified, 0);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Тальвер - создать other.tlv"));
    EXPECT_EQ(frame->GetTemplate().ItemAt(0)->name, "Other");

    // The template just opened is unmodified; without this change New would have nothing to ask.
    Change();
    services.answers = {Answer::No};
    frame->CommandAction(ID_FILE_NEW)->trigger();
    EXPECT_EQ(frame->m_bModified, 0);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Тальвер - создать"));
    EXPECT_EQ(frame->m_strFileName, QStringLiteral("other.tlv")) << "New keeps the file name";
}

TEST_F(UnsavedChanges, ExitCommandClosesThroughTheSameQuestion) {
    Change();
    services.answers = {Answer::Cancel};
    frame->CommandAction(ID_APP_EXIT)->trigger();
    EXPECT_TRUE(frame->isVisible());
    ExpectAskedOnce();
    // The cancelled exit kept the change, so the second Exit asks again and takes this answer.
    services.answers = {Answer::No};
    frame->CommandAction(ID_APP_EXIT)->trigger();
    EXPECT_FALSE(frame->isVisible());
}

TEST_F(UnsavedChanges, SessionEndAsksWhereInteractionIsAllowed) {
    EXPECT_TRUE(frame->OnQueryEndSession(true)) << "nothing to ask about";
    EXPECT_TRUE(services.questions.empty());

    Change();
    services.answers = {Answer::Cancel};
    EXPECT_FALSE(frame->OnQueryEndSession(true));
    ExpectAskedOnce();
    EXPECT_EQ(frame->m_bModified, 1);

    // The refused session end left the change in place, so each further call asks anew until a
    // save succeeds.
    services.answers = {Answer::Yes};
    services.savePaths = {QString()};
    EXPECT_FALSE(frame->OnQueryEndSession(true)) << "a cancelled save stops the logout";

    services.answers = {Answer::Yes};
    services.savePaths = {Path("session.tlv")};
    EXPECT_TRUE(frame->OnQueryEndSession(true));
    EXPECT_TRUE(QFileInfo::exists(Path("session.tlv")));
    EXPECT_EQ(frame->m_bModified, 0);
}

TEST_F(UnsavedChanges, SessionEndAnsweredNoClosesWithoutAskingAgain) {
    Change();
    services.answers = {Answer::No};
    EXPECT_TRUE(frame->OnQueryEndSession(true));
    // What is no input of the user's leaves the answer standing.
    frame->resize(frame->size() + QSize(20, 20));
    QTest::mouseMove(frame->m_pTree->viewport(), QPoint(8, 8));
    // Delivers what the resize and the mouse move have queued before the close is tried.
    QApplication::processEvents();
    // The answers queue is empty by now: a second question would get Cancel and the window would
    // stay open.
    EXPECT_TRUE(frame->close());
    ExpectAskedOnce();
}

TEST_F(UnsavedChanges, AfterACalledOffSessionEndNewWorkIsAskedAboutAgain) {
    const struct {
        const char* name;
        std::function<void(CMainFrame*)> act;
    } inputs[] = {
        {"an accelerator in the tree", [](CMainFrame* f) { QTest::keyClick(f->m_pTree, Qt::Key_F2); }},
        {"a key typed into the name",
         [](CMainFrame* f) { QTest::keyClick(f->m_wndPropertyBar->Control(IDC_ITEM_NAME), Qt::Key_A); }},
        {"a click into the tree",
         [](CMainFrame* f) { QTest::mouseClick(f->m_pTree->viewport(), Qt::LeftButton, {}, QPoint(5, 5)); }},
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.name);
        Restart();
        Change();
        services.answers = {Answer::No};
        // Sets up the standing No that the input below has to cancel.
        EXPECT_TRUE(frame->OnQueryEndSession(true));
        // Another program stopped the logout; the user goes on working.
        frame->show();
        input.act(frame);
        // If the earlier No still stood, close would succeed unasked. With a renewed question it
        // fails, and the count is two: one from the session end, one from the close.
        services.answers = {Answer::Cancel};
        EXPECT_FALSE(frame->close());
        EXPECT_EQ(services.questions.size(), 2u);
    }
}

TEST_F(UnsavedChanges, SessionEndWithoutInteractionCannotAsk) {
    Change();
    // The session may end although the change is unsaved, since nobody can be asked.
    EXPECT_TRUE(frame->OnQueryEndSession(false));
    EXPECT_TRUE(services.questions.empty());
}

TEST_F(UnsavedChanges, DroppedFilesOpenTheFirstOne) {
    ASSERT_TRUE(WriteTemplateFile(Path("first.tlv"), "First"));
    ASSERT_TRUE(WriteTemplateFile(Path("second.tlv"), "Second"));
    EXPECT_TRUE(frame->acceptDrops());
    // The drag and drop events only point to this data and do not own it, so it has to outlive
    // them.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(Path("first.tlv")), QUrl::fromLocalFile(Path("second.tlv"))});
    const QPoint where = frame->rect().center();
    QDragEnterEvent enter(where, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(where), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &drop);
    // Opened once the drop is over.
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->windowTitle() == QStringLiteral("Тальвер - создать first.tlv"); }));
    // SetUp cleared the profile, so a single entry means that second.tlv was not opened as well.
    EXPECT_EQ(app->GetRecentFileList().GetCount(), 1);

    QMimeData text;
    text.setText(QStringLiteral("not a file"));
    QDragEnterEvent refused(where, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // Starts the event as refused, so the check does not depend on the state a new event has; the
    // frame must leave it that way.
    refused.setAccepted(false);
    QApplication::sendEvent(frame, &refused);
    EXPECT_FALSE(refused.isAccepted());
}

}  // namespace
