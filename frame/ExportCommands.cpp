// The readable copy out: Export writes it to a file in the format chosen,
// Print and the preview lay it out on A4 pages with their numbers. A failure
// is a status note with its reason, as for Save.
#include "export/ExportFormat.h"
#include "export/RichPages.h"
#include "export/RichWriters.h"
#include "frame/DialogStartFolder.h"
#include "frame/FileNotes.h"
#include "frame/FilePaths.h"
#include "frame/FrameServices.h"
#include "frame/MainFrame.h"
#include "frame/WaitCursor.h"
#include "tree/TemplateTree.h"

#include <QFileInfo>

#ifdef TALVER_PRINT
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#endif

namespace {

constexpr QStringView kPrintFailed = u"Не удалось напечатать шаблон";
constexpr QStringView kNoPrinting = u"Печать недоступна в этой сборке";
constexpr QStringView kNoSuchFormat = u"Экспорт в этот формат недоступен в этой сборке";

QStringView SuffixOf(ExportFormat format) {
    switch (format) {
    case ExportFormat::Odt: return u"odt";
    case ExportFormat::Html: return u"html";
    case ExportFormat::Pdf: return u"pdf";
    case ExportFormat::Text: return u"txt";
    }
    return u"odt";
}

// What the copy shows: the whole template, or the subtree of the selected item.
readable::Scope ScopeOf(const CTemplateTree* tree, bool onlySelected) {
    readable::Scope scope;
    if (onlySelected && tree) {
        if (const TreeItem selected = tree->GetSelectedItem()) {
            scope.wholeTemplate = false;
            scope.subtree = tree->GetItemData(selected);
        }
    }
    return scope;
}

#ifdef TALVER_PRINT
void PrepareA4(QPrinter& printer, const QString& title) {
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    printer.setDocName(title);
}
#endif

}  // namespace

void CMainFrame::OnFileExport() {
    const bool selectionOffered = m_pTree && m_pTree->GetSelectedItem();
    // The proposed name is the template's, with the first filter's extension.
    const QString proposed = QFileInfo(m_strFileName).completeBaseName() + QStringLiteral(".odt");
    FrameServices::ExportChoice choice =
        m_services.GetExportFileName(this, m_dialogFolder->Folder(), proposed, selectionOffered);
    if (choice.path.isEmpty()) return;
    // A name that tells no format of its own gets the chosen filter's extension.
    ExportFormat format = choice.format;
    if (const std::optional<ExportFormat> named = ExportFormatOfPath(choice.path.toStdString()))
        format = *named;
    else
        choice.path += QLatin1Char('.') + SuffixOf(format).toString();

    if (!CanExport(format)) {
        ShowStatusNote(kNoSuchFormat.toString());
        return;
    }
    const WaitCursor wait;
    FileError error;
    MetadataLoss lost;
    bool written = false;
    try {
        written = ExportReadableCopy(m_template, ScopeOf(m_pTree, choice.onlySelected), format, m_strFileName,
                                     ModelPath(choice.path), &error, &lost);
    } catch (...) {
        // A copy of a huge template that does not fit in memory.
        error = SystemError(ModelPath(choice.path), FileErrc::OutOfMemory);
    }
    if (!written) {
        ShowStatusNote(filenotes::WriteFailed(choice.path, filenotes::WriteFailureReason(choice.path, error)));
        return;
    }
    // The copy is written; what it lacks of the file it replaced is said, as for Save.
    ShowStatusNote(lost.Any() ? filenotes::SavedWithoutMetadata(choice.path, lost) : QString());
}

void CMainFrame::OnFilePrint() {
#ifdef TALVER_PRINT
    QPrinter printer(QPrinter::HighResolution);
    PrepareA4(printer, m_strFileName);
    const bool selectionOffered = m_pTree && m_pTree->GetSelectedItem();
    if (!m_services.SetUpPrinter(this, printer, selectionOffered)) return;
    const WaitCursor wait;
    bool printed = false;
    try {
        printed = PaintReadablePages(m_template, ScopeOf(m_pTree, printer.printRange() == QPrinter::Selection),
                                     m_strFileName, printer);
    } catch (...) {
        // Out of memory while the pages were laid out.
    }
    if (!printed || printer.printerState() == QPrinter::Error) ShowStatusNote(kPrintFailed.toString());
#else
    ShowStatusNote(kNoPrinting.toString());
#endif
}

void CMainFrame::OnFilePrintPreview() {
#ifdef TALVER_PRINT
    QPrinter printer(QPrinter::HighResolution);
    PrepareA4(printer, m_strFileName);
    bool failed = false;
    // The preview asks for the pages again whenever it shows them anew.
    m_services.ShowPrintPreview(this, printer, [this, &failed](QPrinter* target) {
        try {
            const WaitCursor wait;
            failed |= !PaintReadablePages(m_template, readable::Scope{}, m_strFileName, *target);
        } catch (...) {
            failed = true;
        }
    });
    if (failed) ShowStatusNote(kPrintFailed.toString());
#else
    ShowStatusNote(kNoPrinting.toString());
#endif
}
