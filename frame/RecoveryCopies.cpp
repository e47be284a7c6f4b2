#include "frame/RecoveryCopies.h"

#include "frame/FileNotes.h"
#include "frame/FilePaths.h"
#include "frame/FrameServices.h"
#include "frame/MainFrame.h"
#include "model/Template.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

namespace {

const QString kCopySuffix = QStringLiteral(".talver-recovery");
const QString kLockSuffix = QStringLiteral(".lock");
const QString kDamagedSuffix = QStringLiteral(".damaged");
// The caption of the questions: apart from the window's own title, as they
// come before any file is open.
const QString kQuestionCaption = QStringLiteral("Восстановление изменений");

// The inverse of ModelPath.
QString PathOfModel(const std::string& path) {
#ifdef Q_OS_WIN
    return QString::fromStdString(path);
#else
    return QFile::decodeName(QByteArray::fromStdString(path));
#endif
}

QString NewInstanceName() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// A lock that only the death of its owner makes stale, never its age: an
// editor may run for days.
std::unique_ptr<QLockFile> LockAt(const QString& path) {
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0);
    return lock;
}

QString CopyUnreadable(const QString& path, const QString& reason) {
    return QStringLiteral("Копию несохранённых изменений %1 не удалось прочитать (%2), она отложена")
        .arg(QDir::toNativeSeparators(path), reason);
}

QString CopyDamaged(const QString& path) {
    return QStringLiteral("Копия несохранённых изменений %1 повреждена, она отложена")
        .arg(QDir::toNativeSeparators(path));
}

QString CopyNotWritten(const QString& reason) {
    return QStringLiteral("Не удалось записать копию несохранённых изменений: %1").arg(reason);
}

}  // namespace

RecoveryCopies::Timing RecoveryCopies::TimingFromEnvironment() {
    Timing timing;
    bool ok = false;
    const int settle = qEnvironmentVariableIntValue("TALVER_RECOVERY_SETTLE_MS", &ok);
    if (ok && settle > 0) {
        timing.settle = std::chrono::milliseconds(settle);
        timing.longest = 10 * timing.settle;
    }
    return timing;
}

QString RecoveryCopies::DefaultFolder() {
    const QString chosen = qEnvironmentVariable("TALVER_RECOVERY_FOLDER");
    if (!chosen.isEmpty()) return chosen;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // Without a data folder (no home) there is no place for copies: never the
    // current folder, which may be the user's own.
    if (data.isEmpty()) return {};
    return QDir(data).filePath(QStringLiteral("recovery"));
}

QString RecoveryCopies::Question(const QString& fileName, const QDateTime& written) {
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const bool thisYear = written.date().year() == QDate::currentDate().year();
    const QString when =
        russian.toString(written, thisYear ? QStringLiteral("d MMMM, HH:mm") : QStringLiteral("d MMMM yyyy, HH:mm"));
    const QString what =
        fileName.isEmpty() ? QStringLiteral("нового шаблона") : QStringLiteral("шаблона «%1»").arg(fileName);
    return QStringLiteral("Найдены несохранённые изменения %1 от %2. Восстановить?").arg(what, when);
}

RecoveryCopies::RecoveryCopies(CMainFrame& frame, FrameServices& services, QString folder, Timing timing)
    : m_frame(frame),
      m_services(services),
      m_folder(std::move(folder)),
      m_timing(timing),
      m_instance(NewInstanceName()) {
    m_timer.setInterval(std::clamp(std::chrono::duration_cast<std::chrono::milliseconds>(m_timing.settle / 4),
                                   std::chrono::milliseconds(10), std::chrono::milliseconds(250)));
    connect(&m_timer, &QTimer::timeout, this, &RecoveryCopies::Follow);
}

RecoveryCopies::~RecoveryCopies() {
    if (QCoreApplication* app = QCoreApplication::instance(); app && m_sessionEnded) app->removeEventFilter(this);
    // The writer finishes what it was given before the lock goes, so that no
    // other editor takes a copy that is still being written.
    m_writer.reset();
    m_lock.reset();
}

QString RecoveryCopies::CopyPathOf(const QString& instance) const {
    return QDir(m_folder).filePath(instance + kCopySuffix);
}

QString RecoveryCopies::LockPathOf(const QString& instance) const {
    return QDir(m_folder).filePath(instance + kLockSuffix);
}

QString RecoveryCopies::CopyPath() const {
    return CopyPathOf(m_instance);
}

QString RecoveryCopies::LockPath() const {
    return LockPathOf(m_instance);
}

bool RecoveryCopies::Start() {
    if (m_folder.isEmpty() || QDir::isRelativePath(m_folder) || !QDir().mkpath(m_folder)) return false;
    // The copies hold the user's work: nobody else may look into the folder.
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    auto lock = LockAt(LockPath());
    if (!lock->tryLock(0)) return false;
    m_lock = std::move(lock);
    m_writer = std::make_unique<RecoveryCopyWriter>(ModelPath(CopyPath()));
    m_seenChanges = m_frame.History().ChangeCount();
    m_lastChange = Clock::now();
    m_timer.start();
    return true;
}

void RecoveryCopies::Follow() {
    if (!m_writer) return;
    ReportWriteFailure();
    if (!m_frame.m_bModified) {
        RemoveCopy();
        return;
    }
    const Clock::time_point now = Clock::now();
    const std::uint64_t changes = m_frame.History().ChangeCount();
    if (changes != m_seenChanges) {
        m_seenChanges = changes;
        m_lastChange = now;
    }
    if (m_copiedChanges == changes && m_copiedName == m_frame.m_strFileName) return;
    if (!m_uncopiedSince) m_uncopiedSince = m_lastChange;
    if (now - m_lastChange >= m_timing.settle || now - *m_uncopiedSince >= m_timing.longest) WriteCopy();
}

bool RecoveryCopies::WriteCopy() {
    RecoveryCopy fields;
    fields.instance = m_instance.toStdString();
    fields.fileName = m_frame.m_strFileName.toStdString();
    fields.filePath = ModelPath(m_frame.CurrentFilePath());
    fields.writtenAt = QDateTime::currentMSecsSinceEpoch();
    const std::uint64_t changes = m_frame.History().ChangeCount();
    // A template that the format cannot hold cannot be saved either: there is
    // no copy of it to make, and no reason to try again until it changes.
    if (m_writer->Write(m_frame.GetTemplate(), std::move(fields)) == RecoveryCopyWriter::Started::Busy) return false;
    m_copiedChanges = changes;
    m_copiedName = m_frame.m_strFileName;
    m_uncopiedSince.reset();
    return true;
}

void RecoveryCopies::RemoveCopy() {
    m_uncopiedSince.reset();
    if (!m_copiedChanges) return;
    m_writer->Remove();
    m_copiedChanges.reset();
    m_copiedName.clear();
}

void RecoveryCopies::ReportWriteFailure() {
    const RecoveryCopyWriter::Outcome outcome = m_writer->LastOutcome();
    if (outcome.request == m_reportedRequest) return;
    m_reportedRequest = outcome.request;
    if (outcome.error.Failed() && outcome.wrote)
        m_frame.ShowStatusNote(CopyNotWritten(filenotes::WriteFailureReason(CopyPath(), outcome.error)));
}

void RecoveryCopies::SessionEnding() {
    if (!m_writer) return;
    if (m_frame.m_bModified &&
        !(m_copiedChanges == m_frame.History().ChangeCount() && m_copiedName == m_frame.m_strFileName))
        WriteCopy();
    m_writer->Finish();
    if (!m_sessionEnded) QCoreApplication::instance()->installEventFilter(this);
    m_sessionEnded = true;
}

bool RecoveryCopies::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    // The session end was called off and the user works on: a normal exit
    // later removes the copy again.
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
        m_sessionEnded = false;
        QCoreApplication::instance()->removeEventFilter(this);
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

void RecoveryCopies::AtExit() {
    if (!m_writer) return;
    m_timer.stop();
    if (m_sessionEnded && m_frame.m_bModified) {
        SessionEnding();
        return;
    }
    m_writer->Remove();
    m_copiedChanges.reset();
    m_writer->Finish();
}

void RecoveryCopies::PutAside(const QString& path, const QString& note) {
    QString aside = path + kDamagedSuffix;
    for (int n = 2; QFileInfo::exists(aside); ++n) aside = path + QStringLiteral(".%1").arg(n) + kDamagedSuffix;
    QFile::rename(path, aside);
    m_frame.ShowStatusNote(note);
}

void RecoveryCopies::ReleaseOrphanLocks() {
    // An editor that was killed before it wrote a copy leaves only its lock.
    const QStringList locks = QDir(m_folder).entryList({QLatin1Char('*') + kLockSuffix}, QDir::Files);
    for (const QString& name : locks) {
        const QString instance = name.chopped(kLockSuffix.size());
        if (instance == m_instance || QFileInfo::exists(CopyPathOf(instance))) continue;
        // Taking it from a dead owner removes its file as the lock goes.
        LockAt(LockPathOf(instance))->tryLock(0);
    }
}

void RecoveryCopies::OfferCopiesOfEndedEditors() {
    if (!m_writer) return;
    struct Offer {
        QString path;
        std::unique_ptr<QLockFile> lock;
        RecoveryCopy copy;
    };
    std::vector<Offer> offers;
    const QStringList names = QDir(m_folder).entryList({QLatin1Char('*') + kCopySuffix}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        const QString instance = name.chopped(kCopySuffix.size());
        if (instance == m_instance) continue;
        auto lock = LockAt(LockPathOf(instance));
        // Its editor still runs (or another editor is asking about it right now).
        if (!lock->tryLock(0)) continue;
        Offer offer{QDir(m_folder).filePath(name), std::move(lock), {}};
        const RecoveryCopyRead read = ReadRecoveryCopy(ModelPath(offer.path), offer.copy);
        if (read.fault == RecoveryCopyFault::Unreadable)
            PutAside(offer.path, CopyUnreadable(offer.path, filenotes::ReadFailureReason(read.error)));
        else if (read.fault == RecoveryCopyFault::Damaged)
            PutAside(offer.path, CopyDamaged(offer.path));
        else
            offers.push_back(std::move(offer));
    }
    ReleaseOrphanLocks();
    // The oldest first.
    std::stable_sort(offers.begin(), offers.end(),
                     [](const Offer& a, const Offer& b) { return a.copy.writtenAt < b.copy.writtenAt; });
    for (Offer& offer : offers) {
        const QString fileName = QString::fromStdString(offer.copy.fileName);
        const QDateTime written = QDateTime::fromMSecsSinceEpoch(offer.copy.writtenAt).toLocalTime();
        const FrameServices::Answer answer =
            m_services.AskYesNoCancel(&m_frame, Question(fileName, written), kQuestionCaption);
        if (answer == FrameServices::Answer::Cancel) continue;
        if (answer == FrameServices::Answer::No) {
            RemoveRecoveryFile(ModelPath(offer.path), nullptr);
            continue;
        }
        Template recovered;
        bool shown = false;
        try {
            shown = recovered.LoadFromBytes(offer.copy.templateBytes) &&
                    m_frame.ShowRecoveredTemplate(recovered, fileName, PathOfModel(offer.copy.filePath));
        } catch (const std::bad_alloc&) {
        }
        if (!shown) {
            PutAside(offer.path, CopyDamaged(offer.path));
            continue;
        }
        // The changes are this editor's now: its own copy holds them before the
        // old one goes.
        const bool started = WriteCopy();
        m_writer->Finish();
        if (!started || m_writer->LastOutcome().error.Failed()) {
            ReportWriteFailure();
        } else {
            RemoveRecoveryFile(ModelPath(offer.path), nullptr);
        }
        // One window shows one template: the other copies wait for the next start.
        break;
    }
}
