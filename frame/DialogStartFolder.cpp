/*
 * Works out the start folder anew on each request, testing candidates in order, and keeps the last
 * used one in the user's settings. Choosing a file updates only the stored folder; using one also
 * sets the current file, which Folder() tries first.
 */
#include "frame/DialogStartFolder.h"

#include "res/Strings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

QString LastFolderKey() {
    return res::profile::kSettingsSection.toString() + QLatin1Char('/') + res::profile::kLastFolder.toString();
}

bool IsFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

}  // namespace

DialogStartFolder::DialogStartFolder(QString organization, QString application)
    : m_organization(std::move(organization)), m_application(std::move(application)) {
}

void DialogStartFolder::FileChosen(const QString& path) {
    RememberFolderOf(path);
}

void DialogStartFolder::FileUsed(const QString& path) {
    if (path.isEmpty()) return;
    m_currentFile = QFileInfo(path).absoluteFilePath();
    RememberFolderOf(path);
}

QString DialogStartFolder::LastUsedFolder() const {
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, m_organization, m_application);
    return settings.value(LastFolderKey()).toString();
}

QString DialogStartFolder::Folder() const {
    if (!m_currentFile.isEmpty()) {
        // For a current file /a/b.txt this is /a; if that folder is gone, the choice falls to the
        // stored one.
        const QString folder = QFileInfo(m_currentFile).absolutePath();
        if (IsFolder(folder)) return folder;
    }
    const QString last = LastUsedFolder();
    if (IsFolder(last)) return last;
    return QDir::homePath();
}

void DialogStartFolder::RememberFolderOf(const QString& path) {
    if (path.isEmpty()) return;
    // Stored and compared in native form, so the test below sets like against like and an
    // unchanged folder costs neither a write nor a sync.
    const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, m_organization, m_application);
    if (settings.value(LastFolderKey()).toString() == folder) return;
    settings.setValue(LastFolderKey(), folder);
    settings.sync();
}
