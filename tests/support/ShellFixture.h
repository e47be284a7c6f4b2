// What the suites that start the whole editor share (shell, files, clipboard):
// a frame-services seam that hands back prepared answers, the application
// started as the program starts it, and helpers that act on popup menus and
// modal dialogs while the code under test runs them, and the wait for the
// spell check's dictionaries. Header only, for the suites that link talver_app.
#pragma once

#include "app/CreatorApp.h"
#include "frame/FilePaths.h"
#include "frame/FrameServices.h"
#include "frame/MainFrame.h"
#include "frame/RecentFileList.h"
#include "frame/TemplateReading.h"
#include "model/Template.h"
#include "props/PropertyBar.h"
#include "spell/SpellService.h"
#include "tree/TreeWnd.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#ifdef TALVER_PRINT
#include <QPrinter>
#endif

#include <deque>
#include <functional>
#include <memory>
#include <ostream>

// Readable failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[' << l.join(QStringLiteral(" | ")).toStdString() << ']';
}

class FakeServices : public FrameServices {
public:
    struct Question {
        QWidget* owner;
        QString text;
        QString caption;
    };

    std::deque<Answer> answers;     // next answers to the question; none left: Cancel
    std::deque<QString> openPaths;  // next open-dialog results ("" = cancelled)
    std::deque<QString> savePaths;  // next save-dialog results ("" = cancelled)
    std::vector<Question> questions;
    std::vector<Question> exclamations;
    QStringList proposedOpenNames;
    QStringList proposedSaveNames;
    QStringList openFolders;  // where each dialog started
    QStringList saveFolders;

    Answer AskYesNoCancel(QWidget* owner, const QString& text, const QString& caption) override {
        questions.push_back({owner, text, caption});
        if (answers.empty()) return Answer::Cancel;
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    // Takes its answer from the same queue; none left (or Cancel): No.
    Answer AskYesNo(QWidget* owner, const QString& text, const QString& caption) override {
        const Answer a = AskYesNoCancel(owner, text, caption);
        return a == Answer::Yes ? Answer::Yes : Answer::No;
    }
    void ShowExclamation(QWidget* owner, const QString& text, const QString& caption) override {
        exclamations.push_back({owner, text, caption});
    }
    QString GetOpenFileName(QWidget*, const QString& folder, const QString& fileName) override {
        openFolders.append(folder);
        proposedOpenNames.append(fileName);
        return Next(openPaths);
    }
    QString GetSaveFileName(QWidget*, const QString& folder, const QString& fileName) override {
        saveFolders.append(folder);
        proposedSaveNames.append(fileName);
        return Next(savePaths);
    }

    // The readable copy's dialogs: the next export answers (none left: cancelled),
    // and the PDF files that printing and the preview write to (empty: cancelled).
    std::deque<ExportChoice> exportChoices;
    std::vector<bool> exportSelectionOffered;
    QStringList exportProposedNames;
    QString printTo;
    QString previewTo;
    std::vector<bool> printSelectionOffered;
    ExportChoice GetExportFileName(QWidget*, const QString&, const QString& fileName, bool selectionOffered) override {
        exportSelectionOffered.push_back(selectionOffered);
        exportProposedNames.append(fileName);
        if (exportChoices.empty()) return {};
        ExportChoice choice = exportChoices.front();
        exportChoices.pop_front();
        return choice;
    }
#ifdef TALVER_PRINT
    bool SetUpPrinter(QWidget*, QPrinter& printer, bool selectionOffered) override {
        printSelectionOffered.push_back(selectionOffered);
        if (printTo.isEmpty()) return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printTo);
        return true;
    }
    void ShowPrintPreview(QWidget*, QPrinter& printer, const std::function<void(QPrinter*)>& paint) override {
        if (previewTo.isEmpty()) return;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(previewTo);
        paint(&printer);
    }
#endif

private:
    static QString Next(std::deque<QString>& queue) {
        if (queue.empty()) return {};
        QString s = queue.front();
        queue.pop_front();
        return s;
    }
};

inline std::unique_ptr<QSettings> Profile() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("ProVelmora"),
                                       QStringLiteral("Тальвер - создать"));
}

inline void ClearProfile() {
    auto profile = Profile();
    profile->clear();
    profile->sync();
}

// Waits until the spell check's dictionaries, which open on a thread of their
// own from the program's start, are open (or found missing), as a person waits
// for the first underlines. False when that did not happen within a minute.
inline bool WaitForDictionaries() {
    spell::SpellService& spelling = spell::SpellService::Instance();
    if (!spelling.IsOpening()) return true;
    QSignalSpy opened(&spelling, &spell::SpellService::Opened);
    return opened.wait(60000);
}

// Writes a template with one section named `name` (Windows-1251 bytes) to `path`.
inline bool WriteTemplateFile(const QString& path, const ByteString& name = "A") {
    Template t;
    t.AddInitialSection();
    t.MutableLists()[0][0].name = name;
    return t.Save(ModelPath(path));
}

// Runs `act` on the popup menu or modal dialog that the code under test opens
// next, then closes it if `act` left it open. While `act` runs, a watchdog
// closes anything that stays open (an act stuck in a window it opened), so that
// a failing test fails instead of hanging. It counts only while `act` runs: a
// busy machine that is slow to show the window, or a later window of the same
// test, is never closed by it.
class WhenShown {
public:
    enum class Kind { Popup, Modal };

    WhenShown(Kind kind, std::function<void(QWidget*)> act) : m_kind(kind), m_act(std::move(act)) {
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { Poll(); });
        m_poll.start();
        m_watchdog.setSingleShot(true);
        m_watchdog.setInterval(30000);
        QObject::connect(&m_watchdog, &QTimer::timeout, [this] { CloseAll(); });
    }
    bool Seen() const { return m_seen; }

private:
    QWidget* Current() const {
        return m_kind == Kind::Popup ? QApplication::activePopupWidget() : QApplication::activeModalWidget();
    }
    void Poll() {
        QWidget* w = Current();
        if (!w || m_seen) return;
        m_seen = true;
        m_poll.stop();
        m_watchdog.start();
        m_act(w);
        m_watchdog.stop();
        if (Current() == w) w->close();
    }
    void CloseAll() {
        m_poll.stop();
        while (QWidget* w = Current()) w->close();
    }

    Kind m_kind;
    std::function<void(QWidget*)> m_act;
    QTimer m_poll;
    QTimer m_watchdog;
    bool m_seen = false;
};

// The program as it starts: profile cleared first, the frame shown and active.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearProfile();
        QDir::setCurrent(dir.path());
        Start({});
    }
    void TearDown() override { Stop(); }

    void Start(const QStringList& arguments) {
        app = std::make_unique<CCreatorApp>(services);
        // As the program starts: the command line's file is read from before the window exists.
        app->UsePreload(CCreatorApp::PreloadCommandLineFile(arguments));
        ASSERT_TRUE(app->InitInstance(arguments));
        frame = app->GetMainWnd();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    }
    void Stop() {
        if (!app) return;
        frame->m_bModified = 0;
        app->ExitInstance();
        app.reset();
        frame = nullptr;
    }
    // Opens the menu bar's popup at `popup` as a click on its title does, checks
    // that it is the menu titled `title`, and clicks the entry of `command`.
    void ChooseFromMenu(int popup, const QString& title, int command) {
        QMenu* menu = frame->menuBar()->actions().at(popup)->menu();
        ASSERT_EQ(menu->title(), title);
        frame->menuBar()->setActiveAction(menu->menuAction());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(frame->CommandAction(command)).center());
        ASSERT_FALSE(menu->isVisible());
    }
    // In the system's own spelling ("\\" on Windows), as the program keeps and shows paths.
    QString Path(const QString& name) const { return QDir::toNativeSeparators(dir.filePath(name)); }

    QTemporaryDir dir;
    FakeServices services;
    std::unique_ptr<CCreatorApp> app;
    CMainFrame* frame = nullptr;
};
