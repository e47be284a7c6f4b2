// The file commands: New, Open and Save, and the ways of opening a file that
// come from outside the dialog (the command line, a recent file, a drop). A file
// is read beside the current template and replaces it only once it is whole;
// a failure is noted in the status bar with its reason.
#include "frame/DialogStartFolder.h"
#include "frame/FileNotes.h"
#include "frame/FilePaths.h"
#include "frame/FrameServices.h"
#include "frame/MainFrame.h"
#include "frame/TemplateReading.h"
#include "frame/WaitCursor.h"
#include "props/PropertyBar.h"
#include "res/Strings.h"
#include "tree/TemplateTree.h"
#include "tree/TreeWnd.h"

#include <optional>
#include <utility>

void CMainFrame::OnFileNew() {
    if (!PromptSaveChanges()) return;
    if (m_pTree) m_pTree->DeleteAllItems();
    m_template.ClearLists();
    // The new section is selected, which shows it in the property pane.
    if (m_pTree) m_wndTree->InitTemplate();
    SetTitle();
    // The proposed name stays; the dialogs start where the last file was.
    m_dialogFolder->NoCurrentFile();
    m_knownFile.Forget();
    m_bModified = 0;
    // The steps spoke of the template that is gone.
    ResetHistory();
}

void CMainFrame::OnFileOpen() {
    if (!PromptSaveChanges()) return;
    const QString path = m_services.GetOpenFileName(this, m_dialogFolder->Folder(), m_strFileName);
    if (path.isEmpty()) return;
    m_dialogFolder->FileChosen(path);
    // The name chosen becomes the current one only with the file it names: a
    // failed read must not leave the shown template proposed under that name.
    if (LoadTemplateFile(path)) AddToRecentFileList(path);
}

bool CMainFrame::OnFileSave() {
    const QString path = m_services.GetSaveFileName(this, m_dialogFolder->Folder(), m_strFileName);
    if (path.isEmpty()) return false;
    m_dialogFolder->FileChosen(path);
    return SaveToFile(path);
}

bool CMainFrame::SaveToFile(const QString& path) {
    // Another program's version of the file is not written over unasked.
    if (m_knownFile.Is(path) && m_knownFile.ChangedOnDisk() &&
        m_services.AskYesNo(this, filenotes::ChangedOnDiskQuestion(FileNameOfPath(path)),
                            res::text::kWarningCaption.toString()) != FrameServices::Answer::Yes)
        return false;
    const WaitCursor wait;
    FileError error;
    MetadataLoss lost;
    // Save writes beside the file and replaces it only when all is written, so a
    // failure leaves the old file whole.
    if (!m_template.Save(ModelPath(path), &error, &lost)) {
        ShowStatusNote(filenotes::WriteFailed(path, filenotes::WriteFailureReason(path, error)));
        return false;
    }
    m_strFileName = FileNameOfPath(path);
    m_knownFile.Remember(path);
    SetTitle(ShownFileName(m_strFileName));
    AddToRecentFileList(path);
    m_dialogFolder->FileUsed(path);
    m_bModified = 0;
    // Undoing back to here leaves the template unmodified again.
    History().MarkSaved();
    // The content is saved; what the new file lacks of the old one is said.
    ShowStatusNote(lost.Any() ? filenotes::SavedWithoutMetadata(path, lost) : QString());
    return true;
}

void CMainFrame::OnActivatedAgain() {
    if (!m_knownFile.ChangedSinceLastAsked()) return;
    ShowStatusNote(filenotes::ChangedOnDisk(m_knownFile.Path(), m_knownFile.Gone()));
}

void CMainFrame::OnDropFiles(const QString& path) {
    OpenTemplateFile(path);
}

bool CMainFrame::OpenTemplateFile(const QString& path, OpenOutcome* outcome, TemplatePreload* preload) {
    OpenOutcome result = OpenOutcome::Opened;
    if (!PromptSaveChanges())
        result = OpenOutcome::Cancelled;
    else if (!LoadTemplateFile(path, preload))
        result = OpenOutcome::NotRead;
    else
        AddToRecentFileList(path);
    if (outcome) *outcome = result;
    return result == OpenOutcome::Opened;
}

bool CMainFrame::LoadTemplateFile(const QString& path, TemplatePreload* preload) {
    const WaitCursor wait;
    // The file is read beside the current template, which is replaced only once
    // the whole file has been read: a failed read leaves the template, the tree
    // with its selection, the title, the file name and m_bModified as they were.
    std::optional<TemplateReading> reading;
    if (preload) reading = preload->Take(path);
    if (!reading) reading = ReadTemplateFile(ModelPath(path));
    Template& loaded = reading->tmpl;
    const LoadReport& report = reading->report;
    QString failure;
    if (reading->outOfMemory)
        failure = filenotes::ReadFailureReason(SystemError(ModelPath(path), FileErrc::OutOfMemory));
    else if (!reading->read)
        failure = filenotes::ReadFailureReason(report.error);
    if (failure.isEmpty() && !ShowLoadedTemplate(loaded, std::move(reading->nodes)))
        failure = filenotes::ReadFailureReason(SystemError(ModelPath(path), FileErrc::OutOfMemory));
    if (!failure.isEmpty()) {
        ShowStatusNote(filenotes::ReadFailed(path, failure));
        return false;
    }
    m_strFileName = FileNameOfPath(path);
    m_knownFile.Remember(path);
    SetTitle(ShownFileName(m_strFileName));
    m_dialogFolder->FileUsed(path);
    // Filling the information fields reports them as edited; the template is
    // what the file holds all the same.
    if (m_wndPropertyBar) m_wndPropertyBar->ShowInfo();
    m_bModified = 0;
    ResetHistory();
    // A note of an earlier failure must not stand beside a file that was read.
    ShowStatusNote(report.Repaired() ? filenotes::Repaired(path, report.repairs) : QString());
    return true;
}

bool CMainFrame::ShowLoadedTemplate(Template& loaded, std::optional<TreeNodes> nodes) {
    if (m_pTree) m_pTree->DeleteAllItems();
    // Swapping keeps the one template object that the panes refer to; the
    // nodes name items by their addresses, which the swap keeps.
    std::swap(m_template, loaded);
    try {
        if (m_pTree) {
            if (nodes)
                m_pTree->AdoptNodes(std::move(*nodes));
            else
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

bool CMainFrame::ShowRecoveredTemplate(Template& recovered, const QString& fileName, const QString& filePath) {
    const WaitCursor wait;
    if (!ShowLoadedTemplate(recovered)) return false;
    m_strFileName = fileName;
    SetTitle(m_strFileName);
    if (filePath.isEmpty())
        m_dialogFolder->NoCurrentFile();
    else
        m_dialogFolder->FileUsed(filePath);
    // What the file on disk was when the copy's editor read it is not known here.
    m_knownFile.Forget();
    if (m_wndPropertyBar) m_wndPropertyBar->ShowInfo();
    ResetHistory();
    // No state that undo reaches is the file on disk.
    History().Clear();
    m_bModified = 1;
    return true;
}

QString CMainFrame::CurrentFilePath() const {
    return m_dialogFolder->CurrentFile();
}
