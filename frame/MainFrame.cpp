#include "frame/MainFrame.h"

#include "frame/CoolToolBar.h"
#include "frame/FileNotes.h"
#include "frame/FilePaths.h"
#include "frame/FrameServices.h"
#include "frame/RecentFileList.h"
#include "frame/StatusBar.h"
#include "res/Commands.h"
#include "res/Images.h"
#include "res/Strings.h"
#include "props/PropertyBar.h"
#include "res/resource.h"
#include "tree/TemplateTree.h"
#include "tree/TreeWnd.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDropEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace {

constexpr char kRecentEntryProperty[] = "talverRecentEntry";

// The hourglass while a file is read or written.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The local files among dragged data, as native paths of any length.
QStringList LocalFiles(const QMimeData* data) {
    QStringList paths;
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) paths.append(QDir::toNativeSeparators(url.toLocalFile()));
    return paths;
}

bool IsRecentFileCommand(int id) { return id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_FILE16; }

QIcon CommandIcon(const res::Command& command) {
    QIcon icon;
    // Both sizes in one icon: menus ask for 16 x 16, the toolbar for 26 x 22.
    if (command.menuImage) icon.addPixmap(res::MenuImage(command.menuImage));
    if (const int image = res::ToolbarImageIndex(command.id); image >= 0)
        icon.addPixmap(res::ToolbarImage(image));
    return icon;
}

}  // namespace

CMainFrame::CMainFrame(Template& tmpl, FrameServices& services, CRecentFileList& recentFiles,
                       QWidget* parent)
    : QMainWindow(parent),
      m_strFileName(res::text::kInitialFileName.toString()),
      m_template(tmpl),
      m_services(services),
      m_recentFiles(recentFiles) {
    setObjectName(QStringLiteral("CMainFrame"));
    qApp->installEventFilter(this);
}

CMainFrame::~CMainFrame() = default;

bool CMainFrame::LoadFrame() {
    CreateActions();
    CreateMenuBar();
    SetTitle();
    // The size the desktop gives a new window that asks for none: most of the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        resize(screen->availableSize() * 3 / 4);
    return OnCreate() == 0;
}

void CMainFrame::CreateActions() {
    for (const res::Command& command : res::Commands()) {
        auto* action = new QAction(command.menuText.toString(), this);
        action->setObjectName(QStringLiteral("command%1").arg(command.id));
        action->setData(command.id);
        if (!command.accelerator.isEmpty())
            action->setShortcut(QKeySequence(command.accelerator.toString(), QKeySequence::PortableText));
        action->setStatusTip(command.prompt.toString());
        action->setToolTip(command.tooltip.toString());
        action->setIcon(CommandIcon(command));
        action->setIconVisibleInMenu(true);
        connect(action, &QAction::triggered, this, [this, id = command.id] {
            switch (id) {
                case ID_VIEW_TOOLBAR:
                    if (m_wndToolBar) m_wndToolBar->setVisible(m_actions[id]->isChecked());
                    break;
                case ID_VIEW_STATUS_BAR:
                    if (m_wndStatusBar) m_wndStatusBar->setVisible(m_actions[id]->isChecked());
                    break;
                default:
                    OnCommand(id);
            }
        });
        // The accelerators belong to the window, whatever has the focus inside it.
        addAction(action);
        m_actions.insert(command.id, action);
    }
    for (int id : {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR}) {
        m_actions[id]->setCheckable(true);
        m_actions[id]->setChecked(true);
    }
    // The recent-file placeholder stays greyed while the list is empty.
    m_actions[ID_FILE_MRU_FILE1]->setEnabled(false);
}

void CMainFrame::CreateMenuBar() {
    for (const res::MenuPopup& popup : res::MainMenu()) {
        QMenu* menu = menuBar()->addMenu(popup.title.toString());
        for (int id : popup.items) {
            if (id == ID_SEPARATOR)
                menu->addSeparator();
            else
                menu->addAction(m_actions.value(id));
            if (id == ID_FILE_MRU_FILE1)
                connect(menu, &QMenu::aboutToShow, this, [this, menu] { FillRecentFileEntries(menu); });
        }
    }
}

int CMainFrame::OnCreate() {
    if (!CreateToolBar()) return -1;

    m_wndStatusBar = new CStatusBar(this);
    setStatusBar(m_wndStatusBar);

    // The toolbar docks inside this host, so that it may go to any edge of the
    // tree pane while the property pane keeps the full width above the status bar.
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("clientArea"));
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_dockHost, 1);
    setCentralWidget(client);

    // The property pane must exist before the tree pane: creating the tree
    // selects the first section, which the pane then shows.
    CreatePropertyPane();
    layout->addWidget(m_wndPropertyBar);
    if (!CreateTreePane()) return -1;
    m_dockHost->setCentralWidget(m_wndTree);
    m_dockHost->addToolBar(Qt::TopToolBarArea, m_wndToolBar);
    // The keyboard starts in the tree, so that the arrow keys walk it at once.
    if (m_pTree) m_pTree->setFocus(Qt::OtherFocusReason);

    setWindowIcon(res::AppIcon());
    m_clipFormat = res::text::kClipboardFormat.toString();
    return 0;
}

bool CMainFrame::CreateToolBar() {
    m_dockHost = new QMainWindow(this);
    m_dockHost->setObjectName(QStringLiteral("dockHost"));
    m_dockHost->setWindowFlags(Qt::Widget);
    // No bar menu on a right click: the bars are toggled from the View menu only.
    m_dockHost->setContextMenuPolicy(Qt::NoContextMenu);
    setContextMenuPolicy(Qt::NoContextMenu);

    m_dropDownMenu = new QMenu(this);
    m_dropDownMenu->setObjectName(QStringLiteral("openDropDown"));
    connect(m_dropDownMenu, &QMenu::aboutToShow, this, &CMainFrame::OnToolbarDropDown);

    m_wndToolBar = new CCoolToolBar(m_dockHost);
    const auto images = res::ToolbarCommands();
    m_wndToolBar->SetCustomizationTable(std::vector<int>(images.begin(), images.end()), m_actions);
    const auto layout = res::ToolbarSlots();
    m_wndToolBar->SetDefaultArrangement(std::vector<int>(layout.begin(), layout.end()));
    m_wndToolBar->SetArrangement(m_wndToolBar->DefaultArrangement());
    m_wndToolBar->SetDropDown(ID_FILE_OPEN, m_dropDownMenu);
    m_wndToolBar->SetImageSize(QSize(26, 22));
    return true;
}

void CMainFrame::CreatePropertyPane() {
    m_wndPropertyBar = new CPropertyBar(this);
    m_wndPropertyBar->setObjectName(QStringLiteral("propertyBar"));
    // A pane that could not build its form still takes its place; nothing depends on it.
    m_wndPropertyBar->Create(IDD_SECTION_FORM, m_template, this);
    m_wndPropertyBar->EnableTextNotify();
}

bool CMainFrame::CreateTreePane() {
    m_wndTree = new CTreeWnd(m_dockHost);
    return m_wndTree->Create(m_template, this);
}

void CMainFrame::RecalcLayout() {
    if (QLayout* layout = centralWidget() ? centralWidget()->layout() : nullptr) layout->activate();
}

void CMainFrame::SetTitle(const QString& fileName) {
    setWindowTitle(fileName.isEmpty() ? res::FrameTitle() : res::FrameTitle() + QLatin1Char(' ') + fileName);
}

void CMainFrame::OnCommand(int id) {
    switch (id) {
        case ID_FILE_NEW: OnFileNew(); return;
        case ID_FILE_OPEN: OnFileOpen(); return;
        case ID_FILE_SAVE: OnFileSave(); return;
        case ID_NEW_SECTION: OnNewSection(); return;
        case ID_NEW_PARAMETER: OnNewParameter(); return;
        case ID_NEW_CHILD_SECTION: OnNewChildSection(); return;
        case ID_NEW_CHILD_PARAMETER: OnNewChildParameter(); return;
        case ID_DELETE_ITEM: OnDeleteItem(); return;
        case ID_COPY_SECTION: OnCopySection(); return;
        case ID_PASTE_SECTION: OnPasteSection(); return;
        case ID_APP_EXIT: close(); return;
        case ID_VIEW_TOOLBAR:
        case ID_VIEW_STATUS_BAR: m_actions[id]->trigger(); return;
        case ID_APP_ABOUT: emit AppCommand(id); return;
        default:
            if (IsRecentFileCommand(id)) emit AppCommand(id);
    }
}

void CMainFrame::FillRecentFileEntries(QMenu* menu) {
    for (QAction* action : menu->actions())
        if (action->property(kRecentEntryProperty).toBool()) {
            menu->removeAction(action);
            delete action;
        }
    QAction* placeholder = m_actions[ID_FILE_MRU_FILE1];
    placeholder->setVisible(m_recentFiles.IsEmpty());
    const QString prompt = res::LoadString(ID_FILE_MRU_FILE1).section(QLatin1Char('\n'), 0, 0);
    const QString currentDirectory = QDir::currentPath();
    for (int i = 0; i < m_recentFiles.GetCount(); ++i) {
        QString name = m_recentFiles.GetDisplayName(i, currentDirectory);
        name.replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto* entry = new QAction(QStringLiteral("&%1 ").arg(i + 1) + name, menu);
        entry->setProperty(kRecentEntryProperty, true);
        entry->setData(ID_FILE_MRU_FILE1 + i);
        entry->setStatusTip(prompt);
        connect(entry, &QAction::triggered, this, [this, id = ID_FILE_MRU_FILE1 + i] { OnCommand(id); });
        menu->insertAction(placeholder, entry);
    }
}

void CMainFrame::OnToolbarDropDown() {
    // The File menu without New, Save, the separator before Exit, and Exit.
    m_dropDownMenu->clear();
    m_dropDownMenu->addAction(m_actions[ID_FILE_OPEN]);
    m_dropDownMenu->addSeparator();
    m_dropDownMenu->addAction(m_actions[ID_FILE_MRU_FILE1]);
    FillRecentFileEntries(m_dropDownMenu);
}

bool CMainFrame::PromptSaveChanges() {
    if (!m_bModified) return true;
    switch (m_services.AskYesNoCancel(this, res::text::kSaveQuestion.toString(),
                                      res::text::kWarningCaption.toString())) {
        case FrameServices::Answer::Yes:
            // A save that was cancelled or failed must not let the caller discard the changes.
            return OnFileSave();
        case FrameServices::Answer::No:
            return true;
        case FrameServices::Answer::Cancel:
            break;
    }
    return false;
}

bool CMainFrame::OnQueryEndSession(bool interactionAllowed) {
    if (!m_bModified || !interactionAllowed) return true;
    const bool goOn = PromptSaveChanges();
    // The question has been answered for this session; closing must not ask it again.
    m_sessionAnswered = goOn;
    return goOn;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (m_sessionAnswered || PromptSaveChanges())
        event->accept();
    else
        event->ignore();
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // A session end that another program called off leaves the user working on:
    // the answer given for it must not let a later close drop new changes.
    if (m_sessionAnswered && (type == QEvent::KeyPress || type == QEvent::ShortcutOverride ||
                              type == QEvent::MouseButtonPress))
        m_sessionAnswered = false;
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (!acceptDrops() || !widget || widget->window() != this) return false;
    auto* drop = static_cast<QDropEvent*>(event);  // the enter and move events are drop events too
    const QStringList paths = LocalFiles(drop->mimeData());
    if (paths.isEmpty()) return false;
    drop->acceptProposedAction();
    if (type == QEvent::Drop) {
        // Opened once the drop is over, so that the program the files came from
        // does not wait while the question about unsaved changes is answered.
        QMetaObject::invokeMethod(this, [this, paths] { OnDropFiles(paths); }, Qt::QueuedConnection);
    }
    return true;
}

void CMainFrame::AddToRecentFileList(const QString& path) { m_recentFiles.Add(path); }

// ---- File commands

void CMainFrame::OnFileNew() {
    if (!PromptSaveChanges()) return;
    if (m_pTree) m_pTree->DeleteAllItems();
    m_template.ClearLists();
    // The new section is selected, which shows it in the property pane.
    if (m_pTree) m_wndTree->InitTemplate();
    SetTitle();
    m_bModified = 0;
}

void CMainFrame::OnFileOpen() {
    if (!PromptSaveChanges()) return;
    const QString path = m_services.GetOpenFileName(this, m_strFileName);
    if (path.isEmpty()) return;
    // The name chosen becomes the current one only with the file it names: a
    // failed read must not leave the shown template proposed under that name.
    if (LoadTemplateFile(path)) AddToRecentFileList(path);
}

bool CMainFrame::OnFileSave() {
    const QString path = m_services.GetSaveFileName(this, m_strFileName);
    if (path.isEmpty()) return false;
    return SaveToFile(path);
}

bool CMainFrame::SaveToFile(const QString& path) {
    const WaitCursor wait;
    FileError error;
    // Save writes beside the file and replaces it only when all is written, so a
    // failure leaves the old file whole.
    if (!m_template.Save(ModelPath(path), &error)) {
        ShowStatusNote(filenotes::WriteFailed(path, filenotes::WriteFailureReason(path, error)));
        return false;
    }
    m_strFileName = FileNameOfPath(path);
    SetTitle(m_strFileName);
    AddToRecentFileList(path);
    m_bModified = 0;
    ShowStatusNote(QString());
    return true;
}

void CMainFrame::OnDropFiles(const QStringList& paths) {
    if (!paths.isEmpty()) OpenTemplateFile(paths.constFirst());
}

bool CMainFrame::OpenTemplateFile(const QString& path, OpenOutcome* outcome) {
    OpenOutcome result = OpenOutcome::Opened;
    if (!PromptSaveChanges())
        result = OpenOutcome::Cancelled;
    else if (!LoadTemplateFile(path))
        result = OpenOutcome::NotRead;
    else
        AddToRecentFileList(path);
    if (outcome) *outcome = result;
    return result == OpenOutcome::Opened;
}

bool CMainFrame::LoadTemplateFile(const QString& path) {
    const WaitCursor wait;
    // The file is read beside the current template, which is replaced only once
    // the whole file has been read: a failed read leaves the template, the tree
    // with its selection, the title, the file name and m_bModified as they were.
    Template loaded;
    LoadReport report;
    QString failure;
    try {
        if (!loaded.Load(ModelPath(path), &report)) failure = filenotes::ReadFailureReason(report.error);
    } catch (...) {
        // Running out of memory is what reading a file can throw.
        failure = filenotes::ReadFailureReason(SystemError(ModelPath(path), FileErrc::OutOfMemory));
    }
    if (failure.isEmpty() && !ShowLoadedTemplate(loaded))
        failure = filenotes::ReadFailureReason(SystemError(ModelPath(path), FileErrc::OutOfMemory));
    if (!failure.isEmpty()) {
        ShowStatusNote(filenotes::ReadFailed(path, failure));
        return false;
    }
    m_strFileName = FileNameOfPath(path);
    SetTitle(m_strFileName);
    // Filling the information fields reports them as edited; the template is
    // what the file holds all the same.
    if (m_wndPropertyBar) m_wndPropertyBar->ShowInfo();
    m_bModified = 0;
    // A note of an earlier failure must not stand beside a file that was read.
    ShowStatusNote(report.Repaired() ? filenotes::Repaired(path) : QString());
    return true;
}

bool CMainFrame::ShowLoadedTemplate(Template& loaded) {
    if (m_pTree) m_pTree->DeleteAllItems();
    // Swapping keeps the one template object that the panes refer to.
    std::swap(m_template, loaded);
    try {
        if (m_pTree) {
            m_pTree->RebuildTree();
            // Shows the first item, in the form of its kind.
            m_pTree->SelectItem(m_pTree->GetRootItem());
        }
        return true;
    } catch (...) {
        // Running out of memory while the tree is built: the template that was
        // there before comes back, with a tree built afresh.
    }
    std::swap(m_template, loaded);
    try {
        if (m_pTree) {
            m_pTree->DeleteAllItems();
            m_pTree->RebuildTree();
            m_pTree->SelectItem(m_pTree->GetRootItem());
        }
    } catch (...) {
        // Not even the old tree fits: an empty tree over an empty template, so
        // that nothing half shown can be saved over a good file.
        if (m_pTree) m_pTree->DeleteAllItems();
        m_template.ClearLists();
    }
    return false;
}

// ---- Tree editing commands: the tree control does the work once it is
// registered. They count as changes whether or not the tree changed.

void CMainFrame::RunTreeCommand(const std::function<void(CTemplateTree&)>& work) {
    if (m_pTree) work(*m_pTree);
    m_bModified = 1;
}

void CMainFrame::OnNewSection() {
    RunTreeCommand([](CTemplateTree& tree) { tree.NewSection(false); });
}

void CMainFrame::OnNewParameter() {
    RunTreeCommand([](CTemplateTree& tree) { tree.NewParameter(false); });
}

void CMainFrame::OnNewChildSection() {
    RunTreeCommand([](CTemplateTree& tree) { tree.NewSection(true); });
}

void CMainFrame::OnNewChildParameter() {
    RunTreeCommand([](CTemplateTree& tree) { tree.NewParameter(true); });
}

void CMainFrame::OnDeleteItem() {
    RunTreeCommand([](CTemplateTree& tree) { tree.DeleteSelected(); });
}

// ---- Clipboard commands: ClipboardCommands.cpp.

// ---- What the panes ask of the frame

void CMainFrame::RegisterTree(CTemplateTree* tree) { m_pTree = tree; }

void CMainFrame::OnItemSelected(const TemplateItem& item) {
    if (!m_wndPropertyBar) return;
    if (item.kind != m_formKind) {
        // The new form's information fields report their filling as edits.
        const std::uint8_t modified = m_bModified;
        m_wndPropertyBar->SwitchForm(item.kind, m_template, this);
        RecalcLayout();
        m_formKind = item.kind;
        m_bModified = modified;
    }
    m_wndPropertyBar->ShowItem(item);
}

void CMainFrame::ShowResult(const ByteString& path) {
    if (m_wndPropertyBar) m_wndPropertyBar->SetResult(path);
}

void CMainFrame::OnPropertiesEdited(const ByteString& name, const ByteString& text, int choiceOne, int newLine,
                                    int tab) {
    if (m_pTree)
        m_pTree->ApplyProperties(name, text, static_cast<std::uint8_t>(choiceOne),
                                 static_cast<std::uint8_t>(newLine), static_cast<std::uint8_t>(tab));
    m_bModified = 1;
}

void CMainFrame::SetModified() { m_bModified = 1; }

void CMainFrame::ShowStatusNote(const QString& note) {
    if (!m_wndStatusBar) return;
    if (note.isEmpty())
        m_wndStatusBar->clearMessage();
    else
        m_wndStatusBar->showMessage(note);
}
