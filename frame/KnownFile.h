// The file the window last read or wrote, as it was then: its identity (device
// and inode, or the Windows file index), size and modification time. A save over
// that path can then see that another program rewrote, replaced or deleted it
// since, and the window can say so when it becomes active again.
#pragma once

#include "model/io/FileIdentity.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>

class KnownFile {
public:
    // Remembers the file at `path` as it is now.
    void Remember(const QString& path);
    void Forget();
    // Whether `path` names the known file's path (the same bytes).
    bool Is(const QString& path) const;
    const QString& Path() const { return m_shownPath; }
    // Whether the file at the known path is no longer the one remembered.
    bool ChangedOnDisk() const;
    // The same, but true only once for each change, so that it is said once.
    bool ChangedSinceLastAsked();
    // Whether the known path names nothing any more (deleted or renamed).
    bool Gone() const;

private:
    QString m_shownPath;
    std::string m_path;                      // as the model names it
    std::optional<FileIdentity> m_identity;  // nullopt while no file is known
    std::optional<FileIdentity> m_seen;      // the last changed version said, if any
    bool m_goneSeen = false;
};

// Calls `activated` each time `window` becomes the active window again.
class WindowActivationWatch : public QObject {
public:
    WindowActivationWatch(QObject* window, std::function<void()> activated);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_activated;
};
