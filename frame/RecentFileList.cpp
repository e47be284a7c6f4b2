/*
 * Keeps a list of recently used file paths, newest first, and shortens them for display. The list
 * lives in memory and is mirrored in the user's settings: every change rewrites the stored copy at
 * once. Construction does not load anything, so ReadList has to run before the first Add or
 * Remove, or the stored entries are replaced by the few in memory. The display functions work on
 * text alone and take the path style as a parameter.
 */
#include "frame/RecentFileList.h"

#include "frame/FilePaths.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QVariant>

namespace {

QChar Separator(PathStyle style) {
    return style == PathStyle::Windows ? u'\\' : u'/';
}

Qt::CaseSensitivity NameCase(PathStyle style) {
    return style == PathStyle::Windows ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

// Without a separator lastIndexOf gives -1, so the name starts at 0. On Windows a colon also ends
// the directory part: "C:a.txt" gives 2.
qsizetype FileNameStart(const QString& path, PathStyle style) {
    qsizetype start = path.lastIndexOf(Separator(style)) + 1;
    if (style == PathStyle::Windows) start = std::max(start, path.lastIndexOf(u':') + 1);
    return start;
}

// The end of the part that stays in front of the "...": the volume ("C:", a
// UNC "\\server\share", nothing on POSIX) followed by its first directory,
// when the path has a directory at all.
qsizetype VolumeEnd(const QString& path, qsizetype fileNameStart, PathStyle style) {
    const QChar sep = Separator(style);
    qsizetype end = 0;
    if (style == PathStyle::Windows) {
        end = 2;  // "C:" or the leading "\\"
        if (path.startsWith(QStringLiteral("\\\\"))) end = std::max<qsizetype>(path.indexOf(sep, 2), 2);
    }
    // For "\\server\share\docs\a.txt" end is 8 here and moves to 14, so the share counts as the
    // first directory. A file directly in the root has no directory to keep.
    if (fileNameStart > end + 1) {
        const qsizetype next = path.indexOf(sep, end + 1);
        if (next > 0 && next < fileNameStart) end = next;
    }
    return end;
}

}  // namespace

QString AbbreviatePath(const QString& path, int maxChars, PathStyle style) {
    if (path.size() <= maxChars) return path;
    const qsizetype nameStart = FileNameStart(path, style);
    const QString fileName = path.mid(nameStart);
    // A name over the limit comes back uncut, so the result can be longer than maxChars.
    if (fileName.size() > maxChars) return fileName;

    const qsizetype volumeEnd = VolumeEnd(path, nameStart, style);
    const QString ellipsis = QString(Separator(style)) + QStringLiteral("...");
    // The 1 is the separator before the name. Past this check, volume, dots and name are known to
    // fit, so the loop below can always reach a fitting length.
    if (volumeEnd + ellipsis.size() + 1 + fileName.size() > maxChars) return fileName;

    // Drop whole directories after the volume until the rest fits.
    qsizetype rest = volumeEnd;
    // With "C:\work\projects\old\plan.txt" (29 characters) and a limit of 24, volumeEnd is 7 and
    // the first total is 33. Moving rest to 16 gives 7 + 4 + 13 = 24, hence
    // "C:\work\...\old\plan.txt".
    while (volumeEnd + ellipsis.size() + (path.size() - rest) > maxChars) {
        const qsizetype next = path.indexOf(Separator(style), rest + 1);
        if (next < 0 || next >= nameStart) {
            rest = nameStart - 1;
            break;
        }
        rest = next;
    }
    return path.left(volumeEnd) + ellipsis + path.mid(rest);
}

QString RecentFileDisplayName(const QString& path, const QString& currentDirectory, int maxChars, PathStyle style) {
    const qsizetype nameStart = FileNameStart(path, style);
    QString directory = path.left(nameStart);
    QString current = currentDirectory;
    const QChar sep = Separator(style);
    // The directory part keeps its trailing separator, so the current directory needs one too for
    // the comparison to match.
    if (!current.isEmpty() && !current.endsWith(sep)) current += sep;
    const QString shown =
        (!current.isEmpty() && directory.compare(current, NameCase(style)) == 0) ? path.mid(nameStart) : path;
    return AbbreviatePath(shown, maxChars, style);
}

CRecentFileList::CRecentFileList(QString organization, QString application, QString section, QString entryFormat,
                                 int size)
    : m_organization(std::move(organization)),
      m_application(std::move(application)),
      m_section(std::move(section)),
      m_entryFormat(std::move(entryFormat)),
      m_size(size) {
}

QString CRecentFileList::operator[](int index) const {
    return index >= 0 && index < m_paths.size() ? m_paths[index] : QString();
}

void CRecentFileList::Add(const QString& path) {
    if (path.isEmpty()) return;
    const QString full = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    // Stepping i back after a removal keeps the entry that moved into the gap from being skipped.
    for (qsizetype i = 0; i < m_paths.size(); ++i)
        if (m_paths[i].compare(full, NameCase(kNativePathStyle)) == 0) m_paths.removeAt(i--);
    m_paths.prepend(full);
    while (m_paths.size() > m_size) m_paths.removeLast();
    WriteList();
}

void CRecentFileList::Remove(int index) {
    if (index < 0 || index >= m_paths.size()) return;
    m_paths.removeAt(index);
    WriteList();
}

QString CRecentFileList::GetDisplayName(int index, const QString& currentDirectory) const {
    constexpr int kMaxDisplayChars = 30;
    return ShownFileName(
        RecentFileDisplayName((*this)[index], QDir::toNativeSeparators(currentDirectory), kMaxDisplayChars));
}

void CRecentFileList::ReadList() {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, m_organization, m_application);
    settings.beginGroup(m_section);
    m_paths.clear();
    for (int i = 1; i <= m_size; ++i) {
        // A name that is not UTF-8 is kept as its bytes (see WriteList).
        const QVariant value = settings.value(m_entryFormat.arg(i));
        const QString path =
            value.typeId() == QMetaType::QByteArray ? PathFromNative(value.toByteArray()) : value.toString();
        // Empty or absent entries are skipped, so later ones move up.
        if (!path.isEmpty()) m_paths.append(path);
    }
}

void CRecentFileList::WriteList() const {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, m_organization, m_application);
    // Clearing the section first removes higher-numbered entries left from a longer list.
    settings.remove(m_section);
    settings.beginGroup(m_section);
    // The settings hold text as UTF-8: a path with bytes that are not UTF-8 goes
    // in as those bytes, or it would come back as another name.
    for (qsizetype i = 0; i < m_paths.size(); ++i) {
        const QString& path = m_paths[i];
        const bool text = ShownFileName(path) == path;
        settings.setValue(m_entryFormat.arg(i + 1), text ? QVariant(path) : QVariant(NativeFromPath(path)));
    }
    settings.endGroup();
    settings.sync();
}
