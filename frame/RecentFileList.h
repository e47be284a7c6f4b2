// The recently used template files: full paths, the most recent first. The list
// is stored in the settings profile every time it changes, so that a crash
// loses nothing, and once more when the program ends.
#pragma once

#include <QString>
#include <QStringList>

class CRecentFileList {
public:
    // `organization` and `application` name the settings profile; `section` the
    // group that holds the values named by `entryFormat` ("File%1"), numbered from 1.
    CRecentFileList(QString organization, QString application, QString section, QString entryFormat, int size);

    int GetSize() const { return m_size; }
    int GetCount() const { return static_cast<int>(m_paths.size()); }
    bool IsEmpty() const { return m_paths.isEmpty(); }
    // The entry at `index`; empty when there is none.
    QString operator[](int index) const;

    // Puts the full form of `path` first; an equal path further down goes, and
    // an entry beyond the size drops off.
    void Add(const QString& path);
    void Remove(int index);

    // The entry as a menu shows it: the current directory left out, then
    // shortened to 30 characters (the file name itself is never cut).
    QString GetDisplayName(int index, const QString& currentDirectory) const;

    void ReadList();
    // Replaces the whole group by one value per entry.
    void WriteList() const;

private:
    QString m_organization;
    QString m_application;
    QString m_section;
    QString m_entryFormat;
    int m_size;
    QStringList m_paths;
};

// Which separators a path uses and whether names compare without case.
enum class PathStyle { Posix, Windows };
#ifdef Q_OS_WIN
inline constexpr PathStyle kNativePathStyle = PathStyle::Windows;
#else
inline constexpr PathStyle kNativePathStyle = PathStyle::Posix;
#endif

// Shortens `path` to at most `maxChars` characters by replacing leading
// directories after the first one with "..."; when even that is too long the
// bare file name stands, however long it is.
QString AbbreviatePath(const QString& path, int maxChars, PathStyle style = kNativePathStyle);
// The file name alone when the file lies in `currentDirectory`, else the path;
// then abbreviated to `maxChars`.
QString RecentFileDisplayName(const QString& path, const QString& currentDirectory, int maxChars,
                              PathStyle style = kNativePathStyle);
