// The application object: prepares the process (settings profile, the
// multi-line text control, the recent-file list), creates and shows the main
// frame, opens the file named on the command line, and answers the about box
// and the recent-file commands. It owns the one Template and the frame.
#pragma once

#include "app/QtTranslation.h"
#include "model/Template.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class CMainFrame;
class CRecentFileList;
class FrameServices;
class QSessionManager;
class RecoveryCopies;
class TemplatePreload;

class CCreatorApp : public QObject {
    Q_OBJECT
public:
    // `services` outlives the application object.
    explicit CCreatorApp(FrameServices& services, QObject* parent = nullptr);
    ~CCreatorApp() override;

    // The start-up sequence; `arguments` without the program name. False ends
    // the program before the event loop.
    bool InitInstance(const QStringList& arguments);
    // The whole run: start-up, the event loop, the exit processing. The
    // program's exit status; kStartUpFailed when the start-up ended it.
    static constexpr int kStartUpFailed = 1;
    int Run(const QStringList& arguments);
    // The file that `arguments` open, read on a thread of its own from now on;
    // null when they open none. Made before QApplication, so that the file is
    // read while the toolkit starts and the window is built.
    static std::unique_ptr<TemplatePreload> PreloadCommandLineFile(const QStringList& arguments);
    // The start-up's open of the command line's file takes `preload`'s reading
    // of it (one made by PreloadCommandLineFile from the same arguments).
    void UsePreload(std::unique_ptr<TemplatePreload> preload);
    // Writes the recent-file list back to the profile.
    int ExitInstance();

    void OnAppAbout();
    // Opens recent file `id` - 57616; the entry goes only when its file could not be read.
    bool OnOpenRecentFile(int id);
    void AddToRecentFileList(const QString& path);

    // Null before InitInstance created it.
    CMainFrame* GetMainWnd() const { return m_pMainWnd.get(); }
    Template& GetTemplate() { return m_template; }
    CRecentFileList& GetRecentFileList() { return *m_pRecentFileList; }
    // "Settings"/"PreviewPages", read at start-up; not used otherwise.
    int PreviewPages() const { return m_previewPages; }

    // Whether the property pane's multi-line text control can be made; tests
    // replace it to see the start-up fail.
    void SetTextControlCheck(std::function<bool()> check) { m_textControlCheck = std::move(check); }
    // Where start-up looks for Qt's Russian texts; tests point it elsewhere.
    void SetQtTranslationFolders(QStringList folders) { m_qtTranslationFolders = std::move(folders); }
    bool QtTextsInRussian() const { return m_qtTranslation.Installed(); }
    // The recovery copies of this editor; null before InitInstance made the window.
    RecoveryCopies* Recovery() const { return m_recovery.get(); }

private:
    void OnCommand(int id);
    void OnCommitDataRequest(QSessionManager& manager);
    void LoadStdProfileSettings(int maxRecentFiles);

    FrameServices& m_services;
    QtTranslation m_qtTranslation;
    QStringList m_qtTranslationFolders = QtTranslation::DefaultFolders();
    Template m_template;
    std::unique_ptr<CRecentFileList> m_pRecentFileList;
    std::unique_ptr<CMainFrame> m_pMainWnd;
    std::unique_ptr<RecoveryCopies> m_recovery;  // follows m_pMainWnd's template; goes first
    std::function<bool()> m_textControlCheck;
    int m_previewPages = 0;
    std::unique_ptr<TemplatePreload> m_preload;  // until the start-up's open
};
