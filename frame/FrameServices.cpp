#include "frame/FrameServices.h"

#include "res/Strings.h"

#include <QFileDialog>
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
