// The readable copy out: Export writes it to a file in the format chosen,
// Print and the preview lay it out on A4 pages with their numbers. A failure
// is a status note with its reason, as for Save.
#include "export/ExportFormat.h"
#include "export/RichPages.h"
#include "export/RichWriters.h"
#include "frame/DialogStartFolder.h"
#include "frame/ExportProgressDialog.h"
#include "frame/FileNotes.h"
#include "frame/FilePaths.h"
#include "frame/FrameServices.h"
#include "frame/MainFrame.h"
#include "tree/TemplateTree.h"

#include <QApplication>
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
constexpr QStringView kExportCancelled = u"Экспорт отменён";
constexpr QStringView kPrintCancelled = u"Печать отменена";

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

// Marks the window as busy with an export or print while it lives.
class ExportRun {
public:
    explicit ExportRun(bool& running) : m_running(running) { m_running = true; }
    ~ExportRun() { m_running = false; }
    ExportRun(const ExportRun&) = delete;
    ExportRun& operator=(const ExportRun&) = delete;

private:
    bool& m_running;
};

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
    FileError error;
    MetadataLoss lost;
    bool written = false;
    bool cancelled = false;
    {
        const ExportRun run(m_bExporting);
        ExportProgressDialog progress(this, QStringLiteral("Экспорт"), QStringLiteral("Экспорт…"),
                                      m_services.progressMinimumDuration);
        try {
            written = ExportReadableCopy(m_template, ScopeOf(m_pTree, choice.onlySelected), format, m_strFileName,
                                         ModelPath(choice.path), &error, &lost, &progress);
        } catch (...) {
            // A copy of a huge template that does not fit in memory.
            error = SystemError(ModelPath(choice.path), FileErrc::OutOfMemory);
        }
        cancelled = progress.Stopped();
    }
    if (cancelled) {
        // Nothing written: the safe write left the old file as it was.
        ShowStatusNote(kExportCancelled.toString());
        return;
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
    bool printed = false;
    bool cancelled = false;
    {
        const ExportRun run(m_bExporting);
        ExportProgressDialog progress(this, QStringLiteral("Печать"), QStringLiteral("Печать…"),
                                      m_services.progressMinimumDuration);
        try {
            // A cancelled print sends nothing more: the printer drops the job where it can.
            printed = PaintReadablePages(m_template, ScopeOf(m_pTree, printer.printRange() == QPrinter::Selection),
                                         m_strFileName, printer, &progress, [&printer] { printer.abort(); });
        } catch (...) {
            // Out of memory while the pages were laid out.
        }
        cancelled = progress.Stopped();
    }
    if (cancelled)
        ShowStatusNote(kPrintCancelled.toString());
    else if (!printed || printer.printerState() == QPrinter::Error)
        ShowStatusNote(kPrintFailed.toString());
#else
    ShowStatusNote(kNoPrinting.toString());
#endif
}

void CMainFrame::OnFilePrintPreview() {
#ifdef TALVER_PRINT
    QPrinter printer(QPrinter::HighResolution);
    PrepareA4(printer, m_strFileName);
    bool failed = false;
    bool cancelled = false;
    // The preview asks for the pages again whenever it shows them anew; a
    // cancelled painting leaves the pages painted so far.
    m_services.ShowPrintPreview(this, printer, [this, &failed, &cancelled](QPrinter* target) {
        const ExportRun run(m_bExporting);
        // Over the preview window, which is the one in front.
        QWidget* owner = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : this;
        ExportProgressDialog progress(owner, QStringLiteral("Предварительный просмотр"), QStringLiteral("Печать…"),
                                      m_services.progressMinimumDuration);
        try {
            failed |= !PaintReadablePages(m_template, readable::Scope{}, m_strFileName, *target, &progress) &&
                      !progress.Stopped();
        } catch (...) {
            failed = true;
        }
        cancelled |= progress.Stopped();
    });
    if (failed)
        ShowStatusNote(kPrintFailed.toString());
    else if (cancelled)
        ShowStatusNote(kPrintCancelled.toString());
#else
    ShowStatusNote(kNoPrinting.toString());
#endif
}
