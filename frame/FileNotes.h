// The status-bar notes of the file commands: a read or a write that failed,
// with the path and the reason, and a damaged file that was repaired on loading.
// Every reason the model can give has its Russian wording here, and only here.
#pragma once

#include "model/FileError.h"
#include "model/LinkRepair.h"
#include "model/io/FileWrite.h"

#include <QString>

#include <vector>

namespace filenotes {

// Why a file could not be read, e.g. "файл не найден".
QString ReadFailureReason(const FileError& error);
// Why the file at `path` could not be written, e.g. "диск переполнен".
QString WriteFailureReason(const QString& path, const FileError& error);

QString ReadFailed(const QString& path, const QString& reason);
QString WriteFailed(const QString& path, const QString& reason);
// A save that wrote the content but not all of the old file's metadata, e.g.
// "Файл /tmp/t.tlv сохранён, но без списка доступа (ACL) прежнего файла: доступ
// остался только у владельца и группы".
QString SavedWithoutMetadata(const QString& path, const MetadataLoss& lost);

// The question before a save writes over a file that another program changed,
// replaced or deleted since it was read or written here: "Файл «report.tlv»
// изменён другой программой после того, как он был открыт. Заменить его?"
QString ChangedOnDiskQuestion(const QString& fileName);
// The status note when the window is active again after such a change.
QString ChangedOnDisk(const QString& path, bool gone);

// What opening a damaged file changed, e.g. "повреждённые связи списков
// исправлены; удалены недостижимые списки: 1 (элементов: 3)".
QString RepairsDone(const std::vector<LinkRepair>& repairs);
QString Repaired(const QString& path, const std::vector<LinkRepair>& repairs);

}  // namespace filenotes
