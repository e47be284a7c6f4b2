#include "app/QtTranslation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>

QStringList QtTranslation::DefaultFolders() {
    return {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"))};
}

QtTranslation::~QtTranslation() {
    if (m_installed) QCoreApplication::removeTranslator(&m_translator);
}

bool QtTranslation::Install(const QStringList& folders) {
    if (m_installed) return true;
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    for (const QString& folder : folders) {
        if (folder.isEmpty()) continue;
        if (m_translator.load(russian, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            m_installed = QCoreApplication::installTranslator(&m_translator);
            return m_installed;
        }
    }
    return false;
}
