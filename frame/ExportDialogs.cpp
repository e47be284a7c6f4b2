// Qt's own dialogs of the readable copy: export, print and the print preview.
#include "export/RichWriters.h"
#include "frame/FrameServices.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>

#ifdef TALVER_PRINT
#include <QtPrintSupport/qtprintsupportglobal.h>
#include <QPrinter>
#if QT_CONFIG(printdialog) && QT_CONFIG(printpreviewdialog)
#include <QPrintDialog>
#include <QPrintPreviewDialog>
// Set only when Qt has both the print and the preview dialog; it chooses below between the real
// dialogs and stubs, so both FrameServices methods are defined either way.
#define TALVER_PRINT_DIALOGS 1
#endif
#endif

#include <array>

namespace {

// The text is at once the name filter that Qt parses and the key by which FilterOf finds the entry
// again, so each must be unique. The suffix has no dot, as setDefaultSuffix needs none.
struct ExportFilter {
    QStringView text;
    QStringView suffix;
    ExportFormat format;
};
constexpr std::array<ExportFilter, 4> kExportFilters = {{
    {u"Документ ODF (*.odt)", u"odt", ExportFormat::Odt},
    {u"Веб-страница (*.html)", u"html", ExportFormat::Html},
    {u"Документ PDF (*.pdf)", u"pdf", ExportFormat::Pdf},
    {u"Текст (*.txt)", u"txt", ExportFormat::Text},
}};

// The reference points into the constant table, so it stays valid after the call. An empty or
// unknown text yields the first entry, ODF.
const ExportFilter& FilterOf(const QString& text) {
    for (const ExportFilter& filter : kExportFilters)
        if (filter.text == text) return filter;
    return kExportFilters.front();
}

}  // namespace

FrameServices::ExportChoice FrameServices::GetExportFileName(QWidget* owner, const QString& folder,
                                                             const QString& fileName, bool selectionOffered) {
    QFileDialog dialog(owner, QStringLiteral("Экспорт"));
    dialog.setObjectName(QStringLiteral("exportDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Qt's own dialog, so that the choice of what to export stands in it.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList filters;
    // Only the formats that this build writes.
    for (const ExportFilter& filter : kExportFilters)
        if (CanExport(filter.format)) filters.append(filter.text.toString());
    dialog.setNameFilters(filters);
    // The dialog appends this to a name typed without an extension: "report" becomes "report.odt".
    // With no filters at all, value(0) is an empty string and the ODF entry answers.
    dialog.setDefaultSuffix(FilterOf(filters.value(0)).suffix.toString());
    // Without this, choosing another filter would still append the first one's suffix.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString& filter) { dialog.setDefaultSuffix(FilterOf(filter).suffix.toString()); });
    dialog.setDirectory(folder);
    dialog.selectFile(fileName);
    auto* onlySelected = new QCheckBox(QStringLiteral("только выделенный раздел"), &dialog);
    onlySelected->setObjectName(QStringLiteral("onlySelected"));
    onlySelected->setEnabled(selectionOffered);
    // Qt's own dialog lays itself out in a grid; the box takes a new row below the last, across
    // all columns. Under any other layout it is hidden and stays unchecked, which means the whole
    // template.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(onlySelected, grid->rowCount(), 0, 1, grid->columnCount());
    else
        onlySelected->hide();
    // The empty path of this result is how OnFileExport knows that the user cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return {dialog.selectedFiles().constFirst(), FilterOf(dialog.selectedNameFilter()).format,
            selectionOffered && onlySelected->isChecked()};
}

#ifdef TALVER_PRINT_DIALOGS
// The dialog works on the caller's printer, so the choices made, the print range among them, are
// read from that object afterwards.
bool FrameServices::SetUpPrinter(QWidget* owner, QPrinter& printer, bool selectionOffered) {
    QPrintDialog dialog(&printer, owner);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, selectionOffered);
    return dialog.exec() == QDialog::Accepted;
}

void FrameServices::ShowPrintPreview(QWidget* owner, QPrinter& printer, const std::function<void(QPrinter*)>& paint) {
    QPrintPreviewDialog preview(&printer, owner);
    preview.setWindowTitle(QStringLiteral("Предварительный просмотр"));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, paint);
    preview.exec();
}
#else
// Without Qt's print dialogs nothing is printed: the dialog counts as cancelled.
bool FrameServices::SetUpPrinter(QWidget*, QPrinter&, bool) {
    return false;
}

// The painter is never called, so the caller's failed and cancelled flags stay false and no note
// appears.
void FrameServices::ShowPrintPreview(QWidget*, QPrinter&, const std::function<void(QPrinter*)>&) {
}
#endif
