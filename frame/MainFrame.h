// The one top-level window: the menu bar, the toolbar, the tree pane filling
// the client area, the property pane along the bottom and the status bar. It
// routes every command, holds the state that the panes and the commands share,
// and asks about unsaved changes before anything discards them.
// The file commands are in FileCommands.cpp, the clipboard commands in ClipboardCommands.cpp,
// export and print in ExportCommands.cpp.
#pragma once

#include "frame/EditHistory.h"
#include "frame/KnownFile.h"
#include "frame/TreeDragDrop.h"
#include "model/Template.h"
#include "model/TemplateHistory.h"
#include "props/PropertyHost.h"
#include "tree/TreeHost.h"
#include "tree/TreeItem.h"
#include "tree/TreeNodes.h"
#include "tree/TreeRowState.h"

#include <QHash>
#include <QMainWindow>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

class CCoolToolBar;
class CPropertyBar;
class CRecentFileList;
class CStatusBar;
class CTreeWnd;
class DialogStartFolder;
class DisabledEntryPrompts;
class DropRouter;
class FindBar;
class FrameServices;
class QMenu;
class SessionAnswer;
class TemplatePreload;
class TreeContextMenu;

class CMainFrame : public QMainWindow, public TreeHost, public PropertyHost {
    Q_OBJECT
public:
    // How an attempt to open a file ended.
    enum class OpenOutcome { Opened, Cancelled, NotRead };

    CMainFrame(Template& tmpl, FrameServices& services, CRecentFileList& recentFiles, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Builds the window from resource 128: menu, accelerators and title, then
    // OnCreate. False when OnCreate failed.
    bool LoadFrame();
    // The bars, the panes, the icons and the clipboard format; 0 on success, -1 on failure.
    int OnCreate();

    // True: the caller may go on (the changes were saved or may be discarded).
    // False: the user cancelled, or the save that Yes asked for did not happen.
    bool PromptSaveChanges();
    // The session is ending (logout, shutdown): the same question where the
    // session manager lets us ask; false asks it to cancel the shutdown.
    bool OnQueryEndSession(bool interactionAllowed);

    // The Open button's arrow was pressed: fills its menu with Open, a
    // separator and the recent files (or the greyed placeholder).
    void OnToolbarDropDown();

    // One row of the command table: the commands `first` to `last` and what runs them.
    struct CommandRoute {
        int first;
        int last;
        void (*run)(CMainFrame& frame, int id);
    };
    // Every command of the window, each in one row. The menu entries, the
    // accelerators, the toolbar buttons, the recent-file entries and OnCommand
    // all run their command from here, so they cannot disagree.
    static std::span<const CommandRoute> CommandTable();
    // Runs a command as the menu, an accelerator or a button would; an id
    // that is not in the table does nothing.
    void OnCommand(int id);
    // The action that carries a command (menu entry, accelerator, button).
    QAction* CommandAction(int id) const { return m_actions.value(id); }
    // The tree's context menu (none before the tree pane exists).
    TreeContextMenu* TreeMenu() const { return m_treeMenu; }

    // ---- File commands
    void OnFileNew();
    void OnFileOpen();
    // True when the template was written.
    bool OnFileSave();
    // The first local file of a drop.
    void OnDropFiles(const QString& path);
    // Asks about unsaved changes, reads the file and adds it to the recent files.
    // With `preload`, its reading of the file stands for reading it again.
    bool OpenTemplateFile(const QString& path, OpenOutcome* outcome = nullptr, TemplatePreload* preload = nullptr);
    bool LoadTemplateFile(const QString& path, TemplatePreload* preload = nullptr);
    // The window is active again: a note when the open file changed on disk meanwhile.
    void OnActivatedAgain();
    // A template taken back from a recovery copy takes the place of the current
    // one, with its changes unsaved and the file name and path it had, so that
    // Save proposes that name. False (the old template shown) when memory ran out.
    bool ShowRecoveredTemplate(Template& recovered, const QString& fileName, const QString& filePath);
    // The full path of the file last read or written; empty for a new template.
    QString CurrentFilePath() const;
    // ---- The readable copy out (ExportCommands.cpp)
    void OnFileExport();
    void OnFilePrint();
    void OnFilePrintPreview();

    // ---- Tree editing and clipboard commands
    void OnNewSection();
    void OnNewParameter();
    void OnNewChildSection();
    void OnNewChildParameter();
    void OnDeleteItem();
    void OnCopySection();
    // The selected item's subtree onto the clipboard, in a block of at least
    // `kibibytes` KiB; true when the clipboard took it.
    bool CopyToClipboard(int kibibytes);
    void OnPasteSection();
    // A drag of the tree's item `item` ended on `landing` in this window: the
    // item moves, or with `copy` (Ctrl) a copy goes there.
    void OnDropOwnItem(ItemAddress item, TreeDragDrop::Landing landing, bool copy);
    // A subtree's block dragged here from another window: a copy goes in.
    void OnDropBlock(const QByteArray& block, TreeDragDrop::Landing landing);
    TreeDragDrop* TreeDrags() const { return m_treeDrags; }

    // ---- Edit commands (EditCommands.cpp): every change to the template goes
    // through the one history, so that undo and redo reach all of them.
    void OnEditUndo();
    void OnEditRedo();
    void OnCutSection();
    void OnMoveItem(MoveDirection direction);
    // The selected item with its subtree one level in (the last child of its
    // previous sibling) or out (the next sibling of its parent).
    void OnIndent();
    void OnOutdent();
    // The clipboard's subtree as the last child of the selection.
    void OnPasteAsChild();
    // A copy of the selected item with its subtree right after it.
    void OnDuplicate();
    void OnFind();
    // The selected item in the large text editor; its OK is one step.
    void OnEditItemText();
    // The find bar with its replace row.
    void OnReplace();
    // The find bar's "Заменить" (all = false) and "Заменить все", as one step.
    void ReplaceFound(bool all);
    void OnExpandAll(bool open);
    // ---- SpellCheckCommand.cpp
    // View > Spell check: turns checking on or off and keeps the choice in the profile.
    void OnViewSpellCheck();
    TemplateHistory& History() { return m_editHistory.History(); }

    // ---- TreeHost
    void RegisterTree(CTemplateTree* tree) override;
    void OnItemSelected(const TemplateItem& item) override;
    void ShowResult(const ByteString& path) override;
    // ---- PropertyHost
    void OnPropertiesEdited(const ByteString& name, const ByteString& text, int choiceOne, int newLine,
                            int tab) override;
    void OnInfoEdited(InfoField field, const ByteString& value) override;
    // The note stands in for the idle text until the next command; an empty
    // note gives the message pane back to the idle text.
    void ShowStatusNote(const QString& note) override;

    Template& GetTemplate() { return m_template; }
    CRecentFileList& RecentFiles() { return m_recentFiles; }
    void AddToRecentFileList(const QString& path);
    // The title "Тальвер - создать", with " " and the file name when there is one.
    void SetTitle(const QString& fileName = QString());
    // Where the next file dialog starts.
    QString DialogFolder() const;

    // ---- State shared with the panes and the commands
    CStatusBar* m_wndStatusBar = nullptr;
    CCoolToolBar* m_wndToolBar = nullptr;
    CTreeWnd* m_wndTree = nullptr;                // the tree pane
    CPropertyBar* m_wndPropertyBar = nullptr;     // the property pane
    std::uint8_t m_formKind = ItemKind::Section;  // the form the property pane shows
    QString m_strFileName;                        // current file name, without directory
    QString m_clipFormat;                         // the clipboard format of copied subtrees
    CTemplateTree* m_pTree = nullptr;             // the tree control, once the tree pane registered it
    std::uint8_t m_bModified = 0;                 // the template has unsaved changes

signals:
    // Commands the application object answers: the about box and the recent files.
    void AppCommand(int id);

protected:
    void closeEvent(QCloseEvent* event) override;  // OnClose
    // Status tips of the menus and buttons go to the status bar's message pane.
    bool event(QEvent* event) override;

private:
    void CreateActions();
    void CreateMenuBar();
    bool CreateToolBar();
    void CreatePropertyPane();
    bool CreateTreePane();
    // Lays the bars and panes out again at once, so that a new form's height holds.
    void RecalcLayout();
    // The View entries: shows or hides the bar and checks its entry to match.
    void OnViewBar(int id);
    void FillRecentFileEntries(QMenu* menu);
    bool SaveToFile(const QString& path);
    // The paste and the paste as a child: the clipboard's subtree at `place` of the selection.
    void PasteFromClipboard(PastePlace place);
    // Marks the template changed after a command that did it, or says why a
    // command at the template's limits did nothing.
    void AfterEdit(EditHistory::Outcome outcome);
    // Puts a template that was read in place of the current one and shows it;
    // false (the old template shown again) when memory ran out on the way.
    // `nodes`, when given, are the tree's nodes for `loaded`, built beforehand.
    bool ShowLoadedTemplate(Template& loaded, std::optional<TreeNodes> nodes = std::nullopt);
    // ---- EditCommands.cpp
    // Redo's second key, the property fields' Undo and Redo menu entries and the merge breaks.
    void InstallEditKeys();
    // Undo (forward = false) or Redo, and the tree and panes brought in step.
    void TravelHistory(bool forward);
    // The template was replaced (New, Open, a file read): nothing to undo.
    void ResetHistory();
    // The spell check as the profile has it, its entry checked to match.
    void InstallSpellCheck();

    Template& m_template;
    FrameServices& m_services;
    // True while an export or print writes: the window refuses to close then.
    bool m_bExporting = false;
    CRecentFileList& m_recentFiles;
    QMainWindow* m_dockHost = nullptr;  // holds the toolbar and the tree pane
    QHash<int, QAction*> m_actions;
    QMenu* m_dropDownMenu = nullptr;
    DropRouter* m_dropRouter = nullptr;
    DisabledEntryPrompts* m_disabledEntryPrompts = nullptr;
    std::unique_ptr<DialogStartFolder> m_dialogFolder;
    SessionAnswer* m_sessionAnswer = nullptr;
    // The file last read or written, to see another program's change to it.
    KnownFile m_knownFile;
    // Undo and redo; every change to the template is recorded here on its way in.
    EditHistory m_editHistory{m_template};
    QMetaObject::Connection m_focusWatch;  // a change of focus ends the step that typing merges into
    FindBar* m_findBar = nullptr;          // above the tree, hidden until Find
    TreeContextMenu* m_treeMenu = nullptr;
    TreeDragDrop* m_treeDrags = nullptr;
};
