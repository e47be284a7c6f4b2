/*
 * Puts the outcome of reading, saving and repairing a template file into Russian words for the
 * status bar and for the question before overwriting. A message is built in two steps: a reason
 * function turns an error into a clause, and a sentence function sets that clause beside the
 * file's path. Reasons are sought first among those common to reading and writing, then among
 * those of the one direction, and last comes a general phrase with the system's error code.
 * Nothing here keeps state or shows anything; the caller passes the finished text on.
 */
#include "frame/FileNotes.h"

#include "frame/FilePaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace filenotes {

namespace {

QString Shown(const QString& path) {
    return ShownFileName(QDir::toNativeSeparators(path));
}

// The path is made absolute first, so a bare file name still gives a folder, the current one. For
// "/home/docs/a.txt" it is "/home/docs".
QString FolderOf(const QString& path) {
    return Shown(QFileInfo(path).absolutePath());
}

// Reasons that read the same whichever way the file was used.
QString CommonReason(const FileError& e) {
    switch (e.code) {
    case FileErrc::IsDirectory: return QStringLiteral("это папка, а не файл");
    case FileErrc::NotRegularFile: return QStringLiteral("это не обычный файл, а канал, устройство или сокет");
    case FileErrc::SameFile: return QStringLiteral("это тот же файл, из которого идёт чтение");
    case FileErrc::NameTooLong: return QStringLiteral("имя файла слишком длинное");
    case FileErrc::TooManyLinks: return QStringLiteral("символические ссылки зациклены");
    case FileErrc::DiskFull: return QStringLiteral("диск переполнен");
    case FileErrc::OutOfMemory: return QStringLiteral("не хватило памяти");
    case FileErrc::ReadOnly: return QStringLiteral("файл защищён от записи");
    default: break;
    }
    // An empty string tells the caller to look among its own reasons, so no case above may return
    // one.
    return {};
}

// Code 0 means that the system gave no error number, and the text stays bare; with 5 it ends in
// "(код 5)". The text must hold no place marker such as %1, because the second arg would fill that
// instead of %2.
QString WithCode(const QString& text, int code) {
    return code != 0 ? QStringLiteral("%1 (код %2)").arg(text).arg(code) : text;
}

}  // namespace

QString ReadFailureReason(const FileError& e) {
    const QString common = CommonReason(e);
    if (!common.isEmpty()) return common;
    switch (e.code) {
    case FileErrc::NotFound: return QStringLiteral("файл не найден");
    case FileErrc::AccessDenied: return QStringLiteral("нет прав на чтение");
    case FileErrc::Empty: return QStringLiteral("файл пуст");
    case FileErrc::NotTemplate: return QStringLiteral("это не файл шаблона");
    case FileErrc::Truncated:
        // The cast settles which overload of arg takes the offset, whatever the width of its own
        // type.
        return QStringLiteral("файл повреждён, он обрывается на байте %1").arg(static_cast<qulonglong>(e.offset));
    default: break;
    }
    return WithCode(QStringLiteral("ошибка чтения"), e.sysError);
}

// Takes the path, unlike the reading side, because a missing place or a refused right is told
// about the folder: saving creates a file there, so the target itself need not exist yet.
QString WriteFailureReason(const QString& path, const FileError& e) {
    const QString common = CommonReason(e);
    if (!common.isEmpty()) return common;
    switch (e.code) {
    case FileErrc::NotFound: return QStringLiteral("папка %1 не существует").arg(FolderOf(path));
    case FileErrc::AccessDenied: return QStringLiteral("нет прав на запись в папку %1").arg(FolderOf(path));
    case FileErrc::StringTooLong:
        // Position and list are named only for an item's text; the other strings belong to the
        // template's information and have no place in a list. Position 3 in list 2 reads "текст
        // элемента 3 списка 2".
        return e.part == FilePart::Item
                   ? QStringLiteral("текст элемента %1 списка %2 длиннее 65535 байт").arg(e.position).arg(e.list)
                   : QStringLiteral("строка сведений о шаблоне длиннее 65535 байт");
    case FileErrc::TooManyItems: return QStringLiteral("в списке %1 больше 65535 элементов").arg(e.list);
    case FileErrc::TooManyLists: return QStringLiteral("в шаблоне больше 65535 списков");
    case FileErrc::Abandoned: return QStringLiteral("запись прервана");
    case FileErrc::MetadataUnreadable:
        return WithCode(QStringLiteral("не читаются права доступа (ACL) или расширенные атрибуты прежнего файла, "
                                       "он оставлен как был"),
                        e.sysError);
    default: break;
    }
    return WithCode(QStringLiteral("ошибка записи"), e.sysError);
}

QString ReadFailed(const QString& path, const QString& reason) {
    // Both values go in with one call of arg, which fills the markers in a single pass. With two
    // chained calls, a file name containing "%2" would receive the reason in its middle.
    return QStringLiteral("Не удалось открыть файл %1: %2").arg(Shown(path), reason);
}

QString WriteFailed(const QString& path, const QString& reason) {
    return QStringLiteral("Не удалось сохранить файл %1: %2").arg(Shown(path), reason);
}

// Call it only when something was lost, as the callers check with Any(): with nothing missing the
// sentence would break off after "без".
QString SavedWithoutMetadata(const QString& path, const MetadataLoss& lost) {
    QStringList missing;
    if (lost.acl)
        missing << QStringLiteral("списка доступа (ACL) прежнего файла: доступ остался только у владельца и группы");
    if (!lost.attributes.empty()) {
        QStringList names;
        for (const std::string& name : lost.attributes) names << QString::fromStdString(name);
        missing << QStringLiteral("расширенных атрибутов прежнего файла: %1").arg(names.join(QStringLiteral(", ")));
    }
    // Each part is in the genitive to follow "без", and the joint repeats that word: with both
    // losses the note reads "без списка доступа… и без расширенных атрибутов…".
    return QStringLiteral("Файл %1 сохранён, но без %2").arg(Shown(path), missing.join(QStringLiteral(" и без ")));
}

QString ChangedOnDiskQuestion(const QString& fileName) {
    return QStringLiteral("Файл «%1» изменён другой программой после того, как он был открыт. Заменить его?")
        .arg(ShownFileName(fileName));
}

QString ChangedOnDisk(const QString& path, bool gone) {
    return gone ? QStringLiteral("Файл %1 удалён или переименован другой программой").arg(Shown(path))
                : QStringLiteral("Файл %1 изменён другой программой").arg(Shown(path));
}

// Sums the repairs up by effect instead of listing them, so a file with hundreds of bad links
// still gives a short note. A cycle and two unreached lists of 3 and 4 items give "повреждённые
// связи списков исправлены; удалены недостижимые списки: 2 (элементов: 7)". Without repairs the
// result is empty.
QString RepairsDone(const std::vector<LinkRepair>& repairs) {
    using Kind = LinkRepair::Kind;
    bool linksFixed = false;
    bool reordered = false;
    std::size_t listsRemoved = 0;
    std::size_t itemsRemoved = 0;
    for (const LinkRepair& r : repairs) {
        // The five link faults share one flag, so repeats and mixtures of them are told once; only
        // removed lists are counted, since their items are gone from the template.
        switch (r.kind) {
        case Kind::HighBitsNormalised:
        case Kind::TopLevelLink:
        case Kind::MissingList:
        case Kind::Cycle:
        case Kind::SharedList: linksFixed = true; break;
        case Kind::UnreachedList:
            ++listsRemoved;
            itemsRemoved += r.itemCount;
            break;
        case Kind::Renumbered: reordered = true; break;
        }
    }
    QStringList done;
    if (linksFixed) done << QStringLiteral("повреждённые связи списков исправлены");
    if (listsRemoved)
        done << QStringLiteral("удалены недостижимые списки: %1 (элементов: %2)")
                    .arg(static_cast<qulonglong>(listsRemoved))
                    .arg(static_cast<qulonglong>(itemsRemoved));
    if (reordered) done << QStringLiteral("списки расставлены в порядке дерева");
    return done.join(QStringLiteral("; "));
}

QString Repaired(const QString& path, const std::vector<LinkRepair>& repairs) {
    const QString done = RepairsDone(repairs);
    const QString note = QStringLiteral("Файл %1 был повреждён и восстановлен").arg(Shown(path));
    // The colon is added only when there is something to follow it.
    return done.isEmpty() ? note : note + QStringLiteral(": ") + done;
}

}  // namespace filenotes
