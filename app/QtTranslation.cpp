/*
 * Installs two translators in the application: a small built-in table and Qt's own catalogue
 * loaded from disk. Qt asks the translator installed last first, so the catalogue answers before
 * the table, which fills its gaps. The destructor withdraws whichever were installed while both
 * objects still exist.
 */
#include "app/QtTranslation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>

QStringList QtTranslation::DefaultFolders() {
    return {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"))};
}

QString QtTextsSupplement::translate(const char* context, const char* sourceText, const char*, int) const {
    struct Text {
        const char* context;
        const char* source;
        const char16_t* russian;
    };
    // The file dialog's type column, as the system's own dialogs name these.
    static constexpr Text kTexts[] = {
        {"QAbstractFileIconProvider", "Folder", u"Папка"},
        {"QAbstractFileIconProvider", "File Folder", u"Папка с файлами"},
        {"QAbstractFileIconProvider", "Drive", u"Диск"},
        {"QAbstractFileIconProvider", "Shortcut", u"Ярлык"},
        {"QAbstractFileIconProvider", "Alias", u"Псевдоним"},
    };
    if (!context || !sourceText) return {};
    for (const Text& t : kTexts)
        if (qstrcmp(context, t.context) == 0 && qstrcmp(sourceText, t.source) == 0)
            return QString::fromUtf16(t.russian);
    // A null string sends Qt on to the next translator, and finally to the source text.
    return {};
}

QtTranslation::~QtTranslation() {
    if (m_installed) QCoreApplication::removeTranslator(&m_translator);
    if (m_supplementInstalled) QCoreApplication::removeTranslator(&m_supplement);
}

bool QtTranslation::Install(const QStringList& folders) {
    // After a failure a further call searches again, but the supplement is not installed twice.
    if (m_installed) return true;
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QLocale::setDefault(russian);
    if (!m_supplementInstalled) m_supplementInstalled = QCoreApplication::installTranslator(&m_supplement);
    for (const QString& folder : folders) {
        // An empty folder would make the load look in the current directory.
        if (folder.isEmpty()) continue;
        // The load falls back from qtbase_ru_RU to shorter names such as qtbase_ru.
        if (m_translator.load(russian, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            m_installed = QCoreApplication::installTranslator(&m_translator);
            return m_installed;
        }
    }
    return false;
}
