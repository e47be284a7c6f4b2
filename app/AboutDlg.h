// The about box, laid out from dialog template 100 in its own font.
#pragma once

#include <QDialog>

class CHyperLink;
class QPushButton;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    CHyperLink& EmailLink() { return *m_emailLink; }
    QPushButton& OkButton() { return *m_ok; }

private:
    // Binds the link to the contact address.
    void OnInitDialog();

    CHyperLink* m_emailLink = nullptr;
    QPushButton* m_ok = nullptr;
};
