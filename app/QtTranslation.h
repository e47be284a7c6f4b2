// Qt's own texts (the standard buttons, the file dialogs, the edits' context
// menus) in Russian, whatever the system's language: the program speaks
// Russian throughout. Without the translation file Qt's English stays, and
// nothing else changes. The few texts that Debian's qtbase_ru lacks (the file
// dialog's "Folder") come from a small translator of our own, and Russian is
// the default locale (file type names); dates and sizes in the file dialog
// follow the system's regional settings, as the system's own dialogs do.
#pragma once

#include <QStringList>
#include <QTranslator>

// The Russian texts that qtbase_ru.qm of Qt 6.4 does not carry.
class QtTextsSupplement : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};

class QtTranslation {
public:
    // Where Qt's translation files may lie: Qt's own folder, then a
    // "translations" folder beside the program (where a Windows installation
    // carries them).
    static QStringList DefaultFolders();

    QtTranslation() = default;
    ~QtTranslation();
    QtTranslation(const QtTranslation&) = delete;
    QtTranslation& operator=(const QtTranslation&) = delete;

    // Loads qtbase_ru from the first of `folders` that holds it and installs
    // it in the application; false when none does (then Qt's English stays,
    // but for the supplement's few texts).
    bool Install(const QStringList& folders);
    bool Installed() const { return m_installed; }

private:
    QTranslator m_translator;
    QtTextsSupplement m_supplement;
    bool m_installed = false;
    bool m_supplementInstalled = false;
};
