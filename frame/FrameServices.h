// The frame's modal conversations: the unsaved-changes question, the two file
// dialogs and the start-up warning. The desktop version shows the real dialogs;
// tests install one that hands back prepared answers, so that nothing blocks.
#pragma once

#include "export/ExportFormat.h"

#include <QString>

#include <functional>

class QPrinter;
class QWidget;

class FrameServices {
public:
    enum class Answer { Yes, No, Cancel };

    virtual ~FrameServices() = default;

    // A question with the buttons Yes, No and Cancel and no icon; closing the box is Cancel.
    virtual Answer AskYesNoCancel(QWidget* owner, const QString& text, const QString& caption) = 0;
    // A question with the buttons Yes and No, No the default (Enter) and closing
    // the box; Cancel is never given.
    virtual Answer AskYesNo(QWidget* owner, const QString& text, const QString& caption);
    // A message with the exclamation icon and an OK button.
    virtual void ShowExclamation(QWidget* owner, const QString& text, const QString& caption) = 0;
    // The template file dialogs, starting in `folder` and proposing `fileName`.
    // The chosen full path, or an empty string when the dialog was cancelled.
    virtual QString GetOpenFileName(QWidget* owner, const QString& folder, const QString& fileName) = 0;
    virtual QString GetSaveFileName(QWidget* owner, const QString& folder, const QString& fileName) = 0;

    // ---- The readable copy out (ExportDialogs.cpp). Qt's own dialogs unless a
    // test puts prepared answers in their place.
    struct ExportChoice {
        QString path;                             // empty: cancelled
        ExportFormat format = ExportFormat::Odt;  // the filter chosen
        bool onlySelected = false;                // "только выделенный раздел"
    };
    // The export dialog with its four filters; `selectionOffered` shows the
    // choice of the selected section alone.
    virtual ExportChoice GetExportFileName(QWidget* owner, const QString& folder, const QString& fileName,
                                           bool selectionOffered);
    // The print dialog for `printer`; false when it was cancelled.
    virtual bool SetUpPrinter(QWidget* owner, QPrinter& printer, bool selectionOffered);
    // The preview window, which has `paint` draw the pages on the printer it gives.
    virtual void ShowPrintPreview(QWidget* owner, QPrinter& printer, const std::function<void(QPrinter*)>& paint);
    // How long (ms) an export or print runs before its progress dialog shows:
    // a short one shows none. Tests set 0 to see the dialog on any template.
    int progressMinimumDuration = 500;
};

class DesktopFrameServices : public FrameServices {
public:
    Answer AskYesNoCancel(QWidget* owner, const QString& text, const QString& caption) override;
    void ShowExclamation(QWidget* owner, const QString& text, const QString& caption) override;
    QString GetOpenFileName(QWidget* owner, const QString& folder, const QString& fileName) override;
    QString GetSaveFileName(QWidget* owner, const QString& folder, const QString& fileName) override;
};
