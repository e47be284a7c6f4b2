#include "frame/ExportProgressDialog.h"

#include <QCoreApplication>

#include <climits>

ExportProgressDialog::ExportProgressDialog(QWidget* owner, const QString& title, const QString& text,
                                           int minimumDuration)
    : m_dialog(text, QStringLiteral("Отмена"), 0, 1, owner) {
    m_dialog.setObjectName(QStringLiteral("exportProgress"));
    m_dialog.setWindowTitle(title);
    // Window-modal: setValue then lets the dialog's own events through, and the
    // main window (its tree, fields and commands) takes none.
    m_dialog.setWindowModality(Qt::WindowModal);
    m_dialog.setMinimumDuration(minimumDuration);
    // Shown to the end and gone only with this object: a bar at its maximum
    // must not hide the dialog while the writer still finishes the file.
    m_dialog.setAutoReset(false);
    m_dialog.setAutoClose(false);
}

void ExportProgressDialog::Start(std::size_t items) {
    m_itemsPerStep = items / INT_MAX + 1;
    m_dialog.setMaximum(static_cast<int>(items / m_itemsPerStep));
    m_dialog.setValue(0);  // the moment from which the minimum duration counts
}

bool ExportProgressDialog::Advanced(std::size_t done) {
    const int value = static_cast<int>(done / m_itemsPerStep);
    // setValue shows the dialog once the minimum duration has passed, and then
    // lets the events through (a click on "Отмена"); it does nothing for a
    // value it has already, so the events are let through here then.
    if (value != m_dialog.value())
        m_dialog.setValue(value);
    else if (m_dialog.isVisible())
        QCoreApplication::processEvents();
    if (m_dialog.isVisible()) m_wait.reset();  // the dialog says it now; the pointer is for its button
    return !m_dialog.wasCanceled();
}
