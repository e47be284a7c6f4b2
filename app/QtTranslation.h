// Qt's own texts (the standard buttons, the file dialogs, the edits' context
// menus) in Russian, whatever the system's language: the program speaks
// Russian throughout. Without the translation file Qt's English stays, and
// nothing else changes.
#pragma once

#include <QStringList>
#include <QTranslator>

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
    // it in the application; false (and nothing installed) when none does.
    bool Install(const QStringList& folders);
    bool Installed() const { return m_installed; }

private:
    QTranslator m_translator;
    bool m_installed = false;
};
