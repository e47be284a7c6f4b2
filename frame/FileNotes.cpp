#include "frame/FileNotes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace filenotes {

namespace {

QString Shown(const QString& path) { return QDir::toNativeSeparators(path); }

QString ModelText(const std::string& text) { return QString::fromLocal8Bit(text); }

// Whether a new file can be made in `directory` with this process's effective
// rights; asking the access bits would answer for the real user instead.
bool CanCreateFileIn(const QString& directory) {
    QTemporaryFile probe(directory + QStringLiteral("/.talver-probe-XXXXXX"));
    return probe.open();
}

}  // namespace

QString ReadFailureReason(const QString& path, const LoadReport& report) {
    const QFileInfo info(path);
    if (!info.exists()) return QStringLiteral("файл не найден");
    if (info.isDir()) return QStringLiteral("это папка, а не файл");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("нет прав на чтение");
    if (file.size() == 0) return QStringLiteral("файл пуст");
    // Only the signature is checked before the first byte has been consumed.
    if (report.errorOffset > 0)
        return QStringLiteral("файл повреждён, он обрывается на байте %1").arg(report.errorOffset);
    if (file.read(1).size() == 1) return QStringLiteral("это не файл шаблона");
    return ModelText(report.error);
}

QString WriteFailureReason(const QString& path, const std::string& error) {
    const QFileInfo info(path);
    if (info.isDir()) return QStringLiteral("это папка, а не файл");
    const QString directory = info.absolutePath();
    if (!QFileInfo(directory).isDir()) return QStringLiteral("папка %1 не существует").arg(Shown(directory));
    // Save refuses a file that has no write bit at all, even where the rights would allow it.
    const bool noWriteBit = !(info.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
    if (info.exists() && (noWriteBit || !info.isWritable()))
        return QStringLiteral("файл защищён от записи");
    if (!CanCreateFileIn(directory)) return QStringLiteral("нет прав на запись в папку %1").arg(Shown(directory));
    return ModelText(error);
}

QString ReadFailed(const QString& path, const QString& reason) {
    return QStringLiteral("Не удалось открыть файл %1: %2").arg(Shown(path), reason);
}

QString WriteFailed(const QString& path, const QString& reason) {
    return QStringLiteral("Не удалось сохранить файл %1: %2").arg(Shown(path), reason);
}

QString Repaired(const QString& path) {
    return QStringLiteral("Файл %1 был повреждён и восстановлен").arg(Shown(path));
}

QString OutOfMemory() { return QStringLiteral("не хватило памяти"); }

}  // namespace filenotes
