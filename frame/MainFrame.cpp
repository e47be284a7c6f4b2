#include "frame/MainFrame.h"

#include "frame/ClipboardTransfer.h"
#include "frame/CoolToolBar.h"
#include "frame/DialogStartFolder.h"
#include "frame/DisabledEntryPrompts.h"
#include "frame/DropRouter.h"
#include "frame/FindBar.h"
#include "frame/FrameServices.h"
#include "frame/KeyRouter.h"
#include "frame/LatinKey.h"
#include "frame/RecentFileList.h"
#include "frame/SessionAnswer.h"
#include "frame/StatusBar.h"
#include "frame/TreeContextMenu.h"
#include "props/PropertyBar.h"
#include "res/Commands.h"
#include "res/Images.h"
#include "res/Strings.h"
#include "res/resource.h"
#include "tree/TemplateTree.h"
#include "tree/TreeWnd.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QStatusTipEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

constexpr char kRecentEntryProperty[] = "talverRecentEntry";

QIcon CommandIcon(const res::Command& command) {
    QIcon icon;
    // Both sizes in one icon: menus ask for 16 x 16, the toolbar for 26 x 22.
    if (command.menuImage) icon.addPixmap(res::MenuImage(command.menuImage));
    if (const int image = res::ToolbarImageIndex(command.id); image >= 0) icon.addPixmap(res::ToolbarImage(image));
    return icon;
}

}  // namespace

CMainFrame::CMainFrame(Template& tmpl, FrameServices& services, CRecentFileList& recentFiles, QWidget* parent)
    : QMainWindow(parent),
      m_strFileName(res::text::kInitialFileName.toString()),
      m_template(tmpl),
      m_services(services),
      m_recentFiles(recentFiles),
      m_dialogFolder(std::make_unique<DialogStartFolder>(res::profile::kOrganization.toString(), res::AppTitle())) {
    setObjectName(QStringLiteral("CMainFrame"));
    m_sessionAnswer = new SessionAnswer(this);
    // The drop router follows the window's consent: nothing is taken before
    // the start-up has ended and set acceptDrops.
    m_dropRouter = new DropRouter(this, [this](const QString& path) { OnDropFiles(path); });
    new WindowActivationWatch(this, [this] { OnActivatedAgain(); });
    m_disabledEntryPrompts = new DisabledEntryPrompts(
        [this](const QString& prompt) {
            if (m_wndStatusBar) m_wndStatusBar->ShowPrompt(prompt);
        },
        this);
}

CMainFrame::~CMainFrame() {
    // The focus moves while the child widgets go, after this window's own members
    // are gone: its history must not hear of that.
    disconnect(m_focusWatch);
}

bool CMainFrame::LoadFrame() {
    CreateActions();
    CreateMenuBar();
    SetTitle();
    // The size the desktop gives a new window that asks for none: most of the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) resize(screen->availableSize() * 3 / 4);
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
        // Menu entry, accelerator and toolbar button alike.
        connect(action, &QAction::triggered, this, [this, id = command.id] { OnCommand(id); });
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
            if (id == ID_FILE_MRU_FILE1) {
                connect(menu, &QMenu::aboutToShow, this, [this, menu] { FillRecentFileEntries(menu); });
                m_disabledEntryPrompts->Watch(menu);
            }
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
    // The find bar sits above the tree, inside the toolbar's dock area, and
    // takes no room while it is hidden.
    auto* treeArea = new QWidget(m_dockHost);
    treeArea->setObjectName(QStringLiteral("treeArea"));
    auto* treeLayout = new QVBoxLayout(treeArea);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->setSpacing(0);
    m_findBar = new FindBar(m_template, m_pTree, treeArea);
    m_findBar->setObjectName(QStringLiteral("findBar"));
    m_findBar->hide();
    connect(m_findBar, &FindBar::replaceRequested, this, &CMainFrame::ReplaceFound);
    treeLayout->addWidget(m_findBar);
    treeLayout->addWidget(m_wndTree, 1);
    m_dockHost->setCentralWidget(treeArea);
    m_dockHost->addToolBar(Qt::TopToolBarArea, m_wndToolBar);
    // The keyboard starts in the tree, so that the arrow keys walk it at once.
    if (m_pTree) m_pTree->setFocus(Qt::OtherFocusReason);
    if (m_pTree) m_treeMenu = new TreeContextMenu(*m_pTree, *this, [this](int id) { OnCommand(id); });

    setWindowIcon(res::AppIcon());
    m_clipFormat = res::text::kClipboardFormat.toString();
    if (m_pTree) {
        TreeDragDrop::Handlers drops;
        drops.dragData = [this](ItemAddress item) {
            return clipboard::SubtreeMimeData(m_template, item, clipboard::MimeType(m_clipFormat), kClipBlockUnit);
        };
        drops.dropOwn = [this](ItemAddress item, TreeDragDrop::Landing landing, bool copy) {
            OnDropOwnItem(item, landing, copy);
        };
        drops.dropForeign = [this](const QByteArray& block, TreeDragDrop::Landing landing) {
            OnDropBlock(block, landing);
        };
        m_treeDrags = new TreeDragDrop(*m_pTree, clipboard::MimeType(m_clipFormat), std::move(drops));
    }
    InstallEditKeys();
    // Who gets which key, and the accelerators by the physical key on every layout.
    new KeyRouter(
        *this, m_pTree, m_wndPropertyBar, [this](int id) { OnCommand(id); }, &LatinKeyOf);
    InstallSpellCheck();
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
    m_disabledEntryPrompts->Watch(m_dropDownMenu);

    m_wndToolBar = new CCoolToolBar(m_dockHost);
    const auto images = res::ToolbarCommands();
    m_wndToolBar->SetCustomizationTable(std::vector<int>(images.begin(), images.end()), m_actions);
    const auto layout = res::ToolbarSlots();
    m_wndToolBar->SetDefaultArrangement(std::vector<int>(layout.begin(), layout.end()));
    m_wndToolBar->SetArrangement(m_wndToolBar->DefaultArrangement());
    m_wndToolBar->SetDropDown(ID_FILE_OPEN, m_dropDownMenu);
    m_wndToolBar->SetImageSize(QSize(26, 22));
    // Closing the floating bar's window hides the bar.
    connect(m_wndToolBar, &CCoolToolBar::BarShownChanged, this,
            [this](bool shown) { m_actions[ID_VIEW_TOOLBAR]->setChecked(shown); });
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

QString CMainFrame::DialogFolder() const {
    return m_dialogFolder->Folder();
}

void CMainFrame::SetTitle(const QString& fileName) {
    setWindowTitle(fileName.isEmpty() ? res::FrameTitle() : res::FrameTitle() + QLatin1Char(' ') + fileName);
}

std::span<const CMainFrame::CommandRoute> CMainFrame::CommandTable() {
    static constexpr CommandRoute kRoutes[] = {
        {ID_FILE_NEW, ID_FILE_NEW, [](CMainFrame& f, int) { f.OnFileNew(); }},
        {ID_FILE_OPEN, ID_FILE_OPEN, [](CMainFrame& f, int) { f.OnFileOpen(); }},
        {ID_FILE_SAVE, ID_FILE_SAVE, [](CMainFrame& f, int) { f.OnFileSave(); }},
        // The application object answers the recent files and the about box.
        {ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, [](CMainFrame& f, int id) { emit f.AppCommand(id); }},
        {ID_APP_EXIT, ID_APP_EXIT, [](CMainFrame& f, int) { f.close(); }},
        {ID_NEW_SECTION, ID_NEW_SECTION, [](CMainFrame& f, int) { f.OnNewSection(); }},
        {ID_NEW_PARAMETER, ID_NEW_PARAMETER, [](CMainFrame& f, int) { f.OnNewParameter(); }},
        {ID_NEW_CHILD_SECTION, ID_NEW_CHILD_SECTION, [](CMainFrame& f, int) { f.OnNewChildSection(); }},
        {ID_NEW_CHILD_PARAMETER, ID_NEW_CHILD_PARAMETER, [](CMainFrame& f, int) { f.OnNewChildParameter(); }},
        {ID_COPY_SECTION, ID_COPY_SECTION, [](CMainFrame& f, int) { f.OnCopySection(); }},
        {ID_PASTE_SECTION, ID_PASTE_SECTION, [](CMainFrame& f, int) { f.OnPasteSection(); }},
        {ID_DELETE_ITEM, ID_DELETE_ITEM, [](CMainFrame& f, int) { f.OnDeleteItem(); }},
        {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, [](CMainFrame& f, int id) { f.OnViewBar(id); }},
        {ID_APP_ABOUT, ID_APP_ABOUT, [](CMainFrame& f, int id) { emit f.AppCommand(id); }},
        {ID_EDIT_UNDO, ID_EDIT_UNDO, [](CMainFrame& f, int) { f.OnEditUndo(); }},
        {ID_EDIT_REDO, ID_EDIT_REDO, [](CMainFrame& f, int) { f.OnEditRedo(); }},
        {ID_EDIT_CUT_SECTION, ID_EDIT_CUT_SECTION, [](CMainFrame& f, int) { f.OnCutSection(); }},
        {ID_EDIT_MOVE_UP, ID_EDIT_MOVE_UP, [](CMainFrame& f, int) { f.OnMoveItem(MoveDirection::Up); }},
        {ID_EDIT_MOVE_DOWN, ID_EDIT_MOVE_DOWN, [](CMainFrame& f, int) { f.OnMoveItem(MoveDirection::Down); }},
        {ID_EDIT_FIND, ID_EDIT_FIND, [](CMainFrame& f, int) { f.OnFind(); }},
        {ID_EDIT_ITEM_TEXT, ID_EDIT_ITEM_TEXT, [](CMainFrame& f, int) { f.OnEditItemText(); }},
        {ID_EDIT_REPLACE, ID_EDIT_REPLACE, [](CMainFrame& f, int) { f.OnReplace(); }},
        {ID_EDIT_INDENT, ID_EDIT_INDENT, [](CMainFrame& f, int) { f.OnIndent(); }},
        {ID_EDIT_OUTDENT, ID_EDIT_OUTDENT, [](CMainFrame& f, int) { f.OnOutdent(); }},
        {ID_EDIT_PASTE_CHILD, ID_EDIT_PASTE_CHILD, [](CMainFrame& f, int) { f.OnPasteAsChild(); }},
        {ID_EDIT_DUPLICATE, ID_EDIT_DUPLICATE, [](CMainFrame& f, int) { f.OnDuplicate(); }},
        {ID_VIEW_EXPAND_ALL, ID_VIEW_EXPAND_ALL, [](CMainFrame& f, int) { f.OnExpandAll(true); }},
        {ID_VIEW_COLLAPSE_ALL, ID_VIEW_COLLAPSE_ALL, [](CMainFrame& f, int) { f.OnExpandAll(false); }},
        {ID_FILE_EXPORT, ID_FILE_EXPORT, [](CMainFrame& f, int) { f.OnFileExport(); }},
        {ID_FILE_PRINT, ID_FILE_PRINT, [](CMainFrame& f, int) { f.OnFilePrint(); }},
        {ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_PREVIEW, [](CMainFrame& f, int) { f.OnFilePrintPreview(); }},
        {ID_VIEW_SPELL_CHECK, ID_VIEW_SPELL_CHECK, [](CMainFrame& f, int) { f.OnViewSpellCheck(); }},
    };
    return kRoutes;
}

void CMainFrame::OnCommand(int id) {
    const auto table = CommandTable();
    const auto route =
        std::find_if(table.begin(), table.end(), [id](const CommandRoute& r) { return r.first <= id && id <= r.last; });
    if (route == table.end()) return;
    // A note stands until the next command; the command may leave one of its own.
    ShowStatusNote(QString());
    route->run(*this, id);
}

void CMainFrame::OnViewBar(int id) {
    // The bar decides; its entry follows. A click on the entry has already
    // toggled the check mark, OnCommand has not.
    bool show = false;
    if (id == ID_VIEW_TOOLBAR) {
        if (!m_wndToolBar) return;
        show = !m_wndToolBar->IsBarShown();
        m_wndToolBar->ShowBar(show);
    } else {
        if (!m_wndStatusBar) return;
        show = m_wndStatusBar->isHidden();
        m_wndStatusBar->setVisible(show);
    }
    m_actions[id]->setChecked(show);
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
    switch (
        m_services.AskYesNoCancel(this, res::text::kSaveQuestion.toString(), res::text::kWarningCaption.toString())) {
    case FrameServices::Answer::Yes:
        // A save that was cancelled or failed must not let the caller discard the changes.
        return OnFileSave();
    case FrameServices::Answer::No: return true;
    case FrameServices::Answer::Cancel: break;
    }
    return false;
}

bool CMainFrame::OnQueryEndSession(bool interactionAllowed) {
    if (!m_bModified || !interactionAllowed) return true;
    const bool goOn = PromptSaveChanges();
    // The question has been answered for this session; closing must not ask it again.
    if (goOn)
        m_sessionAnswer->Give();
    else
        m_sessionAnswer->Withdraw();
    return goOn;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // An export or print in progress reads the template until its end; its
    // dialog's "Отмена" stops it sooner.
    if (m_bExporting) {
        event->ignore();
        return;
    }
    if (m_sessionAnswer->Stands() || PromptSaveChanges())
        event->accept();
    else
        event->ignore();
}

bool CMainFrame::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        QString prompt = static_cast<QStatusTipEvent*>(event)->tip();
        if (prompt.isEmpty()) prompt = m_disabledEntryPrompts->Prompt();
        if (m_wndStatusBar) m_wndStatusBar->ShowPrompt(prompt);
        return true;
    }
    return QMainWindow::event(event);
}

void CMainFrame::AddToRecentFileList(const QString& path) {
    m_recentFiles.Add(path);
}

// ---- File commands: FileCommands.cpp.

// ---- Tree editing commands: the tree's own, which change the template through
// the history (m_editHistory). They count as changes whether or not the tree changed.

void CMainFrame::OnNewSection() {
    if (m_pTree) m_pTree->NewSection(false);
    m_bModified = 1;
}

void CMainFrame::OnNewParameter() {
    if (m_pTree) m_pTree->NewParameter(false);
    m_bModified = 1;
}

void CMainFrame::OnNewChildSection() {
    if (m_pTree) m_pTree->NewSection(true);
    m_bModified = 1;
}

void CMainFrame::OnNewChildParameter() {
    if (m_pTree) m_pTree->NewParameter(true);
    m_bModified = 1;
}

void CMainFrame::OnDeleteItem() {
    if (m_pTree) m_pTree->DeleteSelected();
    m_bModified = 1;
}

// ---- Clipboard commands: ClipboardCommands.cpp.

// ---- What the panes ask of the frame

void CMainFrame::RegisterTree(CTemplateTree* tree) {
    m_pTree = tree;
    m_editHistory.SetTree(m_pTree);
}

void CMainFrame::OnItemSelected(const TemplateItem& item) {
    // Typing on another item starts a step of its own.
    History().BreakMerge();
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

// OnPropertiesEdited: EditCommands.cpp, which records the edit.

void CMainFrame::OnInfoEdited(InfoField field, const ByteString& value) {
    m_editHistory.EditInfo(field, value);
    m_bModified = 1;
}

void CMainFrame::ShowStatusNote(const QString& note) {
    if (m_wndStatusBar) m_wndStatusBar->SetNote(note);
}
