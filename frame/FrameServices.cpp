#include "frame/FrameServices.h"

#include "res/Strings.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMessageBox>

FrameServices::Answer DesktopFrameServices::AskYesNoCancel(QWidget* owner, const QString& text,
                                                           const QString& caption) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                    owner);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel;
    }
}

FrameServices::Answer FrameServices::AskYesNo(QWidget* owner, const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Yes | QMessageBox::No, owner);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

void DesktopFrameServices::ShowExclamation(QWidget* owner, const QString& text, const QString& caption) {
    QMessageBox::warning(owner, caption, text);
}

namespace {

// Qt's file model words sizes and dates in the system's locale, not in the
// program's: under LANG=C the dialog said "272 bytes" and "1/2/26 2:05 PM"
// beside Russian texts. The views see the model through this proxy, which words
// them in the program's locale (Russian, set at start-up).
class FileDetailsInOurLocale : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        // The file model's columns: name, size, type, date modified.
        enum { kSize = 1, kDate = 3 };
        // Kibibytes under the names Russian speakers read ("1,21 кБ"); Russian
        // has no words for Qt's "KiB" and "MiB".
        constexpr QLocale::DataSizeFormats kRussianUnits = QLocale::DataSizeTraditionalFormat;
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || (index.column() != kSize && index.column() != kDate))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        // A folder has no size; the file model shows nothing there.
        if (index.column() == kSize)
            return files->isDir(source) ? QIdentityProxyModel::data(index, role)
                                        : QVariant(QLocale().formattedDataSize(files->size(source), 2, kRussianUnits));
        return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
    }
};

// One filter entry, "tlv" appended to a name typed without an extension, the
// proposed name filled in, in the folder the frame chose.
QString RunTemplateDialog(QWidget* owner, const QString& folder, const QString& fileName,
                          QFileDialog::AcceptMode mode) {
    QFileDialog dialog(owner);
    dialog.setAcceptMode(mode);
    // The open dialog accepts a name that does not exist: reading it then fails
    // like reading any unreadable file.
    dialog.setFileMode(QFileDialog::AnyFile);
#ifndef Q_OS_WIN
    // The GTK and portal open dialogs insist on an existing file; Windows' own
    // dialog takes any name, as ours does.
    if (mode == QFileDialog::AcceptOpen) dialog.setOption(QFileDialog::DontUseNativeDialog);
#endif
    // Only Qt's own dialog takes it (and owns it); the system's dialogs word
    // their details themselves.
    dialog.setProxyModel(new FileDetailsInOurLocale(&dialog));
    dialog.setNameFilter(res::text::kFileFilter.toString());
    dialog.setDefaultSuffix(res::text::kDefaultExtension.toString());
    dialog.setDirectory(folder);
    dialog.selectFile(fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace

QString DesktopFrameServices::GetOpenFileName(QWidget* owner, const QString& folder, const QString& fileName) {
    return RunTemplateDialog(owner, folder, fileName, QFileDialog::AcceptOpen);
}

QString DesktopFrameServices::GetSaveFileName(QWidget* owner, const QString& folder, const QString& fileName) {
    return RunTemplateDialog(owner, folder, fileName, QFileDialog::AcceptSave);
}
