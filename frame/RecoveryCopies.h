// The editor's safety net against a crash, a kill or the end of the desktop
// session: while the template has unsaved changes, a recovery copy of it is
// kept in the program's own data folder, one per running editor, and at the
// next start the copies of editors that are no longer running are offered
// back, one question each.
//
// An editor holds a lock beside its copy for as long as it runs (QLockFile:
// the system lets it go with the process), so that no editor ever offers or
// removes the copy of one that is still running. The copy is written a few
// seconds after the changes settled, and at the latest a while after the first
// change not yet in it; the window's thread only starts the copy, which
// another process or thread takes and writes (RecoveryCopyWriter).
#pragma once

#include "model/RecoveryCopyWriter.h"

#include <QDateTime>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

class CMainFrame;
class FrameServices;

class RecoveryCopies : public QObject {
    Q_OBJECT
public:
    struct Timing {
        // The copy follows once the template stayed unchanged this long...
        std::chrono::milliseconds settle{3000};
        // ...or once its oldest change not in the copy is this old.
        std::chrono::milliseconds longest{30000};
    };
    // The program's figures; TALVER_RECOVERY_SETTLE_MS shortens the wait (for
    // tests), the longest wait then being ten times that.
    static Timing TimingFromEnvironment();
    // Where the copies live: the folder "recovery" in the program's own local
    // data folder, or TALVER_RECOVERY_FOLDER when that is set (for tests);
    // empty when the system names no data folder.
    static QString DefaultFolder();
    // The question about one copy, e.g. "Найдены несохранённые изменения
    // шаблона «report.tlv» от 2 января, 14:05. Восстановить?"; the year is
    // said when it is not the current one.
    static QString Question(const QString& fileName, const QDateTime& written);

    RecoveryCopies(CMainFrame& frame, FrameServices& services, QString folder, Timing timing);
    // Lets the lock go; the copy stays as it is unless AtExit removed it.
    ~RecoveryCopies() override;
    RecoveryCopies(const RecoveryCopies&) = delete;
    RecoveryCopies& operator=(const RecoveryCopies&) = delete;

    // Makes the folder, takes this editor's lock and starts following the
    // template. False (no copies are kept) when either fails, or when the
    // folder is empty or relative.
    bool Start();
    // Asks, copy by copy, about those of editors no longer running: Yes shows
    // it in the window, its changes unsaved, and asks no further; No removes
    // it; Cancel keeps it for the next start. A copy that cannot be read or
    // is damaged is put aside under the extension ".damaged" and said in the
    // status bar.
    void OfferCopiesOfEndedEditors();
    // The desktop session ends: the copy is brought up to date at once and
    // kept, also through the exit that follows, until the user acts again.
    void SessionEnding();
    // The program ends normally: the copy goes, unless a session end keeps it.
    void AtExit();

    // This editor's copy and its lock.
    QString CopyPath() const;
    QString LockPath() const;
    // Follows the template now, as the timer does.
    void Follow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Clock = std::chrono::steady_clock;

    QString CopyPathOf(const QString& instance) const;
    QString LockPathOf(const QString& instance) const;
    // Has the writer take the template; false while it is still busy with
    // the last copy (the next turn tries again).
    bool WriteCopy();
    void RemoveCopy();
    void ReportWriteFailure();
    // Moves a copy that cannot be taken back out of the way and says so.
    void PutAside(const QString& path, const QString& reason);
    void ReleaseOrphanLocks();

    CMainFrame& m_frame;
    FrameServices& m_services;
    const QString m_folder;
    const Timing m_timing;
    const QString m_instance;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<RecoveryCopyWriter> m_writer;
    QTimer m_timer;

    // The history's change count and file name that the copy on disk (or on
    // its way there) shows; none while there is no copy.
    std::optional<std::uint64_t> m_copiedChanges;
    QString m_copiedName;
    std::uint64_t m_seenChanges = 0;
    Clock::time_point m_lastChange;
    std::optional<Clock::time_point> m_uncopiedSince;
    std::uint64_t m_reportedRequest = 0;
    bool m_sessionEnded = false;
};
