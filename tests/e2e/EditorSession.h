// One running editor (build/bin/talver) on the X server that xvfb-run provides,
// driven by real input from xdotool: keys reach whatever window has the X input
// focus, exactly as a person's typing would. A settings profile and a home
// folder of its own keep the user's recent files and folders out of it.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <functional>

namespace e2e {

// An upper bound for every wait: a window that never comes fails the test
// instead of hanging it. Nothing is measured against it.
inline constexpr std::chrono::seconds kPatience{20};

// Polls `done` until it holds or kPatience has passed; whether it held.
bool WaitUntil(const std::function<bool()>& done);

// Runs a program to its end; its standard output, trimmed (empty when it failed).
QString Output(const QString& program, const QStringList& arguments, int* exitCode = nullptr);

class EditorSession {
public:
    // `environment`: variables set for the editor beside the session's own
    // (XDG_DATA_HOME, for instance, for editors that share their data folder).
    EditorSession(const QString& workingDirectory, const QStringList& arguments,
                  const QProcessEnvironment& environment = {});
    ~EditorSession();
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;

    // Waits for the main window with exactly this title; false when it never came.
    bool WaitForMainWindow(const QString& title);
    QString Title() const;
    bool WaitForTitle(const QString& title) const;
    // Waits for a dialog of the editor beside its main window (menus and
    // completers are popups, not dialogs) and returns its id, or "".
    QString WaitForDialog() const;
    // Waits until no dialog of the editor is left open.
    bool WaitForNoDialog() const;
    // Waits for a popup (a menu) of the editor; false when none came.
    bool WaitForPopup() const;

    // A shown window of the editor with exactly this name, now; "" when there is none.
    QString WindowNamed(const QString& name) const;
    // The same, waiting for it; "" when none came.
    QString WaitForWindowNamed(const QString& name) const;
    // Where `window` (the main window when empty) lies on the screen.
    QRect Geometry(const QString& window = {}) const;
    // Presses the left button at `from`, moves in steps to `to` and lets go there.
    bool Drag(QPoint from, QPoint to) const;
    // A click of the left button at `at`.
    bool Click(QPoint at) const;
    // Resizes `window` as a window manager would for the user.
    bool Resize(const QString& window, QSize size) const;

    // Gives `window` (the main window when empty) the X input focus.
    bool Focus(const QString& window = {}) const;
    // Presses keys by their X names ("F2", "ctrl+s", "Down"), one after the other.
    bool Keys(const QStringList& keys) const;
    bool Type(const QString& text) const;
    // Ends the editor as a crash would (SIGKILL) and waits for its end.
    void Kill();
    // Waits for the editor to end by itself; whether it ended normally with status 0.
    bool WaitForExit();
    // The folder the editor takes for the user's home.
    QString Home() const { return m_profile.path(); }

private:
    // WaitUntil, ending early (false) when the editor has ended: a window that
    // can no longer come fails at once, with the editor's own message above it.
    bool WhileRunning(const std::function<bool()>& done) const;
    QStringList Windows() const;
    QStringList Dialogs() const;
    static bool IsPopup(const QString& window);

    QTemporaryDir m_profile;
    mutable QProcess m_process;  // waitForFinished, which notices its end, is not const
    QString m_main;
};

}  // namespace e2e
