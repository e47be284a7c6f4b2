// Files dragged from a file manager onto any part of the window: the first one
// opens once the drop is over, whatever the length of its path.
#include "FilesFixture.h"

#include "frame/CoolToolBar.h"

#include <QDir>
#include <QMimeData>
#include <QUrl>

namespace filetest {
namespace {

// Plays file drags against the running main window and checks what the window then shows and
// holds. DropOn sends the enter, move and drop events straight to one child widget and reports
// whether they were accepted; Files first writes the sample templates that the dragged URLs lead
// to. Acceptance and opening are separate results: a drop can be taken while the question about
// unsaved changes keeps the file from opening, so the tests look at the title, the recent files
// and the tree as well.
class Drops : public FileCommands {
protected:
    // Drags `urls` onto `target` as a file manager does (file list and its text),
    // drops them and lets the event loop run once. False when the drop was refused.
    bool DropOn(QWidget* target, const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QStringList lines;
        for (const QUrl& url : urls) lines << url.toString();
        data.setText(lines.join(QLatin1Char('\n')));
        const QPoint where = target->rect().center();
        QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Cleared first, so that acceptance seen afterwards can only come from a handler.
        enter.setAccepted(false);
        QApplication::sendEvent(target, &enter);
        // A widget that refuses the enter gets no move and no drop from a real drag either.
        if (!enter.isAccepted()) return false;
        QDragMoveEvent move(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        move.setAccepted(false);
        QApplication::sendEvent(target, &move);
        QDropEvent drop(QPointF(where), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        drop.setAccepted(false);
        QApplication::sendEvent(target, &drop);
        // Work put off until the drop is over gets its turn here, before the caller looks at the
        // window.
        QCoreApplication::processEvents();
        return move.isAccepted() && drop.isAccepted();
    }
    QList<QUrl> Files(const QStringList& names) {
        QList<QUrl> urls;
        for (const QString& name : names) urls << QUrl::fromLocalFile(WriteSample(name));
        return urls;
    }
};

TEST_F(Drops, TheFirstOfSeveralFilesOpensWhereverTheyAreDropped) {
    struct Case {
        const char* name;
        // A function rather than a pointer, because Restart runs before each case and the widget
        // must be looked up in the frame that stands after it.
        std::function<QWidget*(CMainFrame*)> target;
    };
    const Case cases[] = {
        {"the tree", [](CMainFrame* f) { return f->m_pTree->viewport(); }},
        {"the name edit", [](CMainFrame* f) { return f->m_wndPropertyBar->Control(IDC_ITEM_NAME); }},
        {"the text edit",
         [](CMainFrame* f) {
             // A scroll area receives drags on its viewport, not on itself.
             return static_cast<QAbstractScrollArea*>(f->m_wndPropertyBar->Control(IDC_ITEM_TEXT))->viewport();
         }},
        {"the toolbar", [](CMainFrame* f) { return static_cast<QWidget*>(f->m_wndToolBar); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        QWidget* target = c.target(frame);
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(DropOn(target, Files({"first.tlv", "second.tlv", "third.tlv"})));
        // The three files hold the same template, so the rows cannot tell which one opened; the
        // title and the recent files can.
        EXPECT_EQ(frame->windowTitle(), kTitle + QStringLiteral(" first.tlv"));
        EXPECT_EQ(RecentFiles(), QStringList{Path("first.tlv")});
        EXPECT_EQ(Rows(), kSampleRows);
        EXPECT_EQ(frame->m_bModified, 0) << "no field took the dropped names as text";
        EXPECT_TRUE(frame->GetTemplate() == SampleTemplate());
    }
}

TEST_F(Drops, APathOfAnyLengthOpens) {
    QString folder;
    // Three nested names of 120 letters give 3 * 121 - 1 = 362 characters without the leading
    // slash. Each name stays under the usual limit of 255, so only the whole path is long.
    for (int i = 0; i < 3; ++i) folder += QLatin1Char('/') + QString(120, QLatin1Char(static_cast<char>('a' + i)));
    ASSERT_TRUE(QDir(dir.path()).mkpath(folder.mid(1)));
    const QString name = folder.mid(1) + QStringLiteral("/длинный.tlv");
    const QList<QUrl> urls = Files({name});
    ASSERT_GT(urls[0].toLocalFile().size(), 360);
    ASSERT_TRUE(DropOn(frame->m_pTree->viewport(), urls));
    EXPECT_EQ(frame->windowTitle(), kTitle + QStringLiteral(" длинный.tlv"));
    EXPECT_EQ(RecentFiles(), QStringList{QDir::toNativeSeparators(urls[0].toLocalFile())});
}

TEST_F(Drops, AnUnsavedChangeIsAskedAboutFirst) {
    Edit();
    services.answers = {Answer::Cancel};
    // The drop is accepted although Cancel then keeps the file from opening.
    ASSERT_TRUE(DropOn(frame->m_pTree->viewport(), Files({"first.tlv"})));
    EXPECT_EQ(services.questions.size(), 1u);
    EXPECT_EQ(frame->windowTitle(), kTitle);
    EXPECT_EQ(Rows().size(), 2);
    // Cancel left the edit unsaved, so the second drop needs an answer too.
    services.answers = {Answer::No};
    ASSERT_TRUE(DropOn(frame->m_pTree->viewport(), Files({"first.tlv"})));
    EXPECT_EQ(frame->windowTitle(), kTitle + QStringLiteral(" first.tlv"));
}

TEST_F(Drops, OnlyLocalFilesAreTaken) {
    EXPECT_FALSE(DropOn(frame->m_pTree->viewport(), {QUrl(QStringLiteral("https://example.org/a.tlv"))}));
    EXPECT_EQ(frame->windowTitle(), kTitle);
    EXPECT_EQ(Rows(), QStringList{QStringLiteral("Новый раздел")});
    // Without the frame's consent (as before start-up ends) nothing is taken either.
    frame->setAcceptDrops(false);
    EXPECT_FALSE(DropOn(frame->m_pTree->viewport(), Files({"first.tlv"})));
    EXPECT_EQ(frame->windowTitle(), kTitle);
}

TEST_F(Drops, TheWindowMayWithdrawItsConsentAndGiveItAgain) {
    // The name edit takes dropped text of its own accord: the window's consent
    // alone decides whether the file opens instead.
    const std::vector<bool> histories[] = {{false}, {false, true}, {false, true, false}, {true, false, true}};
    for (const std::vector<bool>& consents : histories) {
        // Only the last call may count, so {true, false, true} must end like {true}.
        const bool consent = consents.back();
        std::string trace = "acceptDrops set to";
        for (bool given : consents) trace += given ? " true" : " false";
        SCOPED_TRACE(trace);
        Restart();
        for (bool given : consents) frame->setAcceptDrops(given);
        // The result is not checked, since the edit may accept the drop as text even without the
        // window's consent.
        DropOn(frame->m_wndPropertyBar->Control(IDC_ITEM_NAME), Files({"first.tlv"}));
        EXPECT_EQ(frame->windowTitle(), consent ? kTitle + QStringLiteral(" first.tlv") : kTitle);
        EXPECT_EQ(RecentFiles(), consent ? QStringList{Path("first.tlv")} : QStringList{});
    }
}

}  // namespace
}  // namespace filetest
