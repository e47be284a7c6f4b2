// Where the open and save dialogs start: in the folder of the current file,
// else in the folder last used, else in the home folder. The folder last used
// is kept in the settings profile beside the recent files, so it holds across
// runs; a folder that has gone since is passed over.
#pragma once

#include <QString>

class DialogStartFolder {
public:
    // `organization` and `application` name the settings profile.
    DialogStartFolder(QString organization, QString application);

    // A file was chosen in a dialog: its folder is the one last used, whether
    // or not the file can then be read or written.
    void FileChosen(const QString& path);
    // A file was read or written: it is the current file now.
    void FileUsed(const QString& path);
    // The template no longer comes from a file (New).
    void NoCurrentFile() { m_currentFile.clear(); }

    QString Folder() const;
    // The full path of the current file; empty when there is none.
    QString CurrentFile() const { return m_currentFile; }
    QString LastUsedFolder() const;

private:
    void RememberFolderOf(const QString& path);

    QString m_organization;
    QString m_application;
    QString m_currentFile;  // full path; empty when there is none
};
