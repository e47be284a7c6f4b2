// The window's side of a long export or print: a window-modal progress dialog
// that appears only when the work lasts longer than a moment, advances as the
// items are written, and whose "Отмена" stops the writer. While it stands the
// main window takes no input, so the template cannot change under the writer;
// until it appears the hourglass says that the window is busy.
#pragma once

#include "export/ExportProgress.h"
#include "frame/WaitCursor.h"

#include <QProgressDialog>

#include <optional>

class ExportProgressDialog : public ExportProgress {
public:
    // `minimumDuration` in milliseconds: how long the work must have lasted before the dialog shows.
    ExportProgressDialog(QWidget* owner, const QString& title, const QString& text, int minimumDuration);
    ExportProgressDialog(const ExportProgressDialog&) = delete;
    ExportProgressDialog& operator=(const ExportProgressDialog&) = delete;

    void Start(std::size_t items) override;

protected:
    bool Advanced(std::size_t done) override;

private:
    std::optional<WaitCursor> m_wait{std::in_place};
    QProgressDialog m_dialog;
    std::size_t m_itemsPerStep = 1;  // the bar counts in int
};
