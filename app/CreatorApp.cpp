#include "app/CreatorApp.h"

#include "app/AboutDlg.h"
#include "app/CommandLine.h"
#include "frame/FrameServices.h"
#include "frame/MainFrame.h"
#include "frame/RecentFileList.h"
#include "frame/RecoveryCopies.h"
#include "frame/TemplateReading.h"
#include "res/Strings.h"
#include "res/resource.h"
#include "spell/SpellService.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QSessionManager>
#include <QSettings>

namespace {

bool TextControlAvailable() {
    // The property pane's text control; a failure here ends the start-up.
    QPlainTextEdit probe;
    return probe.document() != nullptr;
}

}  // namespace

CCreatorApp::CCreatorApp(FrameServices& services, QObject* parent)
    : QObject(parent), m_services(services), m_textControlCheck(&TextControlAvailable) {
}

CCreatorApp::~CCreatorApp() {
    m_preload.reset();
    m_recovery.reset();
    m_pMainWnd.reset();
}

bool CCreatorApp::InitInstance(const QStringList& arguments) {
    // The profile: organization "ProVelmora", the application's name below it.
    QCoreApplication::setOrganizationName(res::profile::kOrganization.toString());
    QCoreApplication::setApplicationName(res::AppTitle());
    // As early as the user's word list can be found (it lives under the
    // application's name): the dictionaries open while the window is built.
    spell::SpellService::Instance();
    // Before the first window: Qt's standard buttons and dialogs speak Russian too.
    m_qtTranslation.Install(m_qtTranslationFolders);

    if (!m_textControlCheck || !m_textControlCheck()) {
        m_services.ShowExclamation(nullptr, res::text::kRichEditError.toString(), res::AppTitle());
        return false;
    }

    LoadStdProfileSettings(4);

    m_pMainWnd = std::make_unique<CMainFrame>(m_template, m_services, *m_pRecentFileList);
    connect(m_pMainWnd.get(), &CMainFrame::AppCommand, this, &CCreatorApp::OnCommand);
    // A window without its bars or its tree cannot be worked with.
    if (!m_pMainWnd->LoadFrame()) {
        m_pMainWnd.reset();
        return false;
    }
    m_pMainWnd->show();

    // Changes that a crash, a kill or a session end left behind are offered
    // before the command line's file, which would otherwise ask about them.
    m_recovery = std::make_unique<RecoveryCopies>(*m_pMainWnd, m_services, RecoveryCopies::DefaultFolder(),
                                                  RecoveryCopies::TimingFromEnvironment());
    if (m_recovery->Start()) m_recovery->OfferCopiesOfEndedEditors();

    const CCommandLineInfo cmdInfo = ParseCommandLine(arguments);
    if (cmdInfo.m_nShellCommand == CCommandLineInfo::FileOpen)
        m_pMainWnd->OpenTemplateFile(cmdInfo.m_strFileName, nullptr, m_preload.get());
    // A reading that was not taken (the open was cancelled) holds its memory no longer.
    m_preload.reset();

    m_pMainWnd->setAcceptDrops(true);

    // Logout and shutdown ask about unsaved changes too, where the session manager lets us.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::commitDataRequest, this, &CCreatorApp::OnCommitDataRequest,
                Qt::DirectConnection);
    return true;
}

std::unique_ptr<TemplatePreload> CCreatorApp::PreloadCommandLineFile(const QStringList& arguments) {
    const CCommandLineInfo cmdInfo = ParseCommandLine(arguments);
    if (cmdInfo.m_nShellCommand != CCommandLineInfo::FileOpen) return nullptr;
    return std::make_unique<TemplatePreload>(cmdInfo.m_strFileName);
}

void CCreatorApp::UsePreload(std::unique_ptr<TemplatePreload> preload) {
    m_preload = std::move(preload);
}

int CCreatorApp::Run(const QStringList& arguments) {
    // A failed start-up skips ExitInstance too, so the recent-file list is not written back.
    if (!InitInstance(arguments)) return kStartUpFailed;
    const int result = QApplication::exec();
    ExitInstance();
    return result;
}

void CCreatorApp::LoadStdProfileSettings(int maxRecentFiles) {
    m_pRecentFileList = std::make_unique<CRecentFileList>(res::profile::kOrganization.toString(), res::AppTitle(),
                                                          res::profile::kRecentFileSection.toString(),
                                                          res::profile::kRecentFileEntry.toString(), maxRecentFiles);
    m_pRecentFileList->ReadList();
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, res::profile::kOrganization.toString(),
                       res::AppTitle());
    const QString previewPages =
        res::profile::kSettingsSection.toString() + QLatin1Char('/') + res::profile::kPreviewPages.toString();
    m_previewPages = settings.value(previewPages, 0).toInt();
}

int CCreatorApp::ExitInstance() {
    if (m_recovery) m_recovery->AtExit();
    if (m_pRecentFileList) m_pRecentFileList->WriteList();
    return 0;
}

// Ids outside these cases are ignored here. The recent-file range spans 16 ids, although start-up
// asks for a list of at most four entries.
void CCreatorApp::OnCommand(int id) {
    if (id == ID_APP_ABOUT)
        OnAppAbout();
    else if (id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_FILE16)
        OnOpenRecentFile(id);
}

void CCreatorApp::OnAppAbout() {
    CAboutDlg aboutDlg(m_pMainWnd.get());
    aboutDlg.exec();
}

bool CCreatorApp::OnOpenRecentFile(int id) {
    // The first id gives index 0; 57618 gives 57618 - 57616 = 2.
    const int index = id - ID_FILE_MRU_FILE1;
    const QString path = (*m_pRecentFileList)[index];
    if (path.isEmpty() || !m_pMainWnd) return true;
    // Starts as Opened, so the entry is removed only if OpenTemplateFile explicitly reports
    // NotRead.
    CMainFrame::OpenOutcome outcome = CMainFrame::OpenOutcome::Opened;
    m_pMainWnd->OpenTemplateFile(path, &outcome);
    // Cancelling the question about unsaved changes says nothing against the file.
    if (outcome == CMainFrame::OpenOutcome::NotRead) m_pRecentFileList->Remove(index);
    return true;
}

void CCreatorApp::AddToRecentFileList(const QString& path) {
    m_pRecentFileList->Add(path);
}

void CCreatorApp::OnCommitDataRequest(QSessionManager& manager) {
    m_pRecentFileList->WriteList();
    if (!m_pMainWnd) return;
    const bool mayAsk = manager.allowsInteraction();
    const bool goOn = m_pMainWnd->OnQueryEndSession(mayAsk);
    // The program may be ended without another word: the changes that were
    // neither saved nor given up stay in the recovery copy.
    if (goOn && m_recovery) m_recovery->SessionEnding();
    if (mayAsk) manager.release();
    if (!goOn) manager.cancel();
}
