/*
 * Drives a separately started editor process from outside: each question or input runs xdotool or
 * xwininfo to its end, and a question's answer is read from the tool's printed text. The waiting
 * methods repeat such questions through WhileRunning, which sits on WaitUntil and also stops when
 * the editor has ended. WaitForMainWindow has to succeed first, because it stores the window id in
 * m_main that Title, Dialogs and the default targets of Geometry and Focus use. Input methods
 * report only whether xdotool succeeded, so a caller waits separately for the effect in the
 * editor.
 */
#include "EditorSession.h"

#include <QProcessEnvironment>

#include <thread>

namespace e2e {

namespace {
// Limits one run of a helper program. WaitUntil looks at its own deadline only between checks, so
// a tool that hangs can stretch a wait beyond kPatience.
constexpr int kProgramPatienceMs = 10000;
constexpr auto kPollInterval = std::chrono::milliseconds(50);

bool Xdotool(const QStringList& arguments) {
    int exitCode = -1;
    Output(QStringLiteral("xdotool"), arguments, &exitCode);
    return exitCode == 0;
}
}  // namespace

bool WaitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    // The condition is tried before the clock is read, so one that already holds costs no sleep,
    // and there is one more try after the last sleep.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

QString Output(const QString& program, const QStringList& arguments, int* exitCode) {
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments);
    // Also false when the program could not be started; the kill below then has nothing to end.
    const bool finished = process.waitForFinished(kProgramPatienceMs);
    if (!finished) {
        process.kill();
        process.waitForFinished();
    }
    // A nonzero exit code alone still returns the output together with that code. Only a timeout,
    // a failed start or a crash gives -1 and an empty string.
    const bool ok = finished && process.exitStatus() == QProcess::NormalExit;
    if (exitCode) *exitCode = ok ? process.exitCode() : -1;
    return ok ? QString::fromUtf8(process.readAllStandardOutput()).trimmed() : QString();
}

EditorSession::EditorSession(const QString& workingDirectory, const QStringList& arguments,
                             const QProcessEnvironment& environment) {
    // Starts from the test's own environment, so that DISPLAY, which names the X server, reaches
    // the editor.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_profile.path());
    // A home of its own as well: with nothing opened yet, the file dialogs start there.
    env.insert(QStringLiteral("HOME"), m_profile.path());
    // xdotool and xwininfo see X windows only, so the editor must not pick another platform
    // plugin.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The data folder (recovery copies) in the home of its own, unless told otherwise.
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_profile.filePath(QStringLiteral(".local/share")));
    // Inserted last, so a caller's value replaces the one set above, XDG_DATA_HOME for instance.
    env.insert(environment);
    m_process.setProcessEnvironment(env);
    m_process.setWorkingDirectory(workingDirectory);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(TALVER_BIN), arguments);
}

// The wait matters: m_profile deletes its folder right after this body, and the editor must no
// longer be using it.
EditorSession::~EditorSession() {
    m_process.kill();
    m_process.waitForFinished();
}

void EditorSession::Kill() {
    m_process.kill();
    m_process.waitForFinished();
}

bool EditorSession::WaitForExit() {
    // The wait takes milliseconds, so 20 s becomes 20000.
    if (!m_process.waitForFinished(static_cast<int>(std::chrono::milliseconds(kPatience).count()))) return false;
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

// xdotool prints one window id per line; with no window shown the skipped empty parts leave an
// empty list.
QStringList EditorSession::Windows() const {
    return Output(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                              QStringLiteral("--pid"), QString::number(m_process.processId())})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Menus and completers set override-redirect to bypass the window manager, while dialogs leave it
// unset.
bool EditorSession::IsPopup(const QString& window) {
    return Output(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window})
        .contains(QStringLiteral("Override Redirect State: yes"));
}

bool EditorSession::WhileRunning(const std::function<bool()>& done) const {
    bool ended = false;
    const bool held = WaitUntil([&] {
        if (done()) return true;
        // waitForFinished(0) reaps an editor that has ended, without waiting.
        ended = m_process.state() == QProcess::NotRunning || m_process.waitForFinished(0);
        return ended;
    });
    // Polling stops for three reasons: `done` held (true), the editor ended (held, but ended, so
    // false), or time ran out (not held, so false).
    return held && !ended;
}

bool EditorSession::WaitForMainWindow(const QString& title) {
    return WhileRunning([&] {
        for (const QString& window : Windows())
            if (Output(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window}) == title) {
                // The id is kept rather than the title, so the window is still found after its
                // title changes.
                m_main = window;
                return true;
            }
        return false;
    });
}

QString EditorSession::Title() const {
    return Output(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), m_main});
}

bool EditorSession::WaitForTitle(const QString& title) const {
    return WhileRunning([&] { return Title() == title; });
}

// Before WaitForMainWindow has set m_main, the main window itself would be counted here; use
// WindowNamed for a window that comes earlier.
QStringList EditorSession::Dialogs() const {
    QStringList dialogs;
    for (const QString& window : Windows())
        if (window != m_main && !IsPopup(window)) dialogs << window;
    return dialogs;
}

QString EditorSession::WaitForDialog() const {
    QString dialog;
    WhileRunning([&] {
        const QStringList dialogs = Dialogs();
        if (!dialogs.isEmpty()) dialog = dialogs.constLast();
        return !dialog.isEmpty();
    });
    return dialog;
}

// True at once when no dialog has appeared yet, so it proves a closing only after WaitForDialog
// has seen one.
bool EditorSession::WaitForNoDialog() const {
    return WhileRunning([&] { return Dialogs().isEmpty(); });
}

bool EditorSession::WaitForPopup() const {
    return WhileRunning([&] {
        for (const QString& window : Windows())
            if (window != m_main && IsPopup(window)) return true;
        return false;
    });
}

QString EditorSession::WindowNamed(const QString& name) const {
    for (const QString& window : Windows())
        if (Output(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window}) == name) return window;
    return {};
}

QString EditorSession::WaitForWindowNamed(const QString& name) const {
    QString found;
    WhileRunning([&] {
        found = WindowNamed(name);
        return !found.isEmpty();
    });
    return found;
}

// Reads xwininfo's text. The position is in screen coordinates, which Drag and Click take as they
// are.
QRect EditorSession::Geometry(const QString& window) const {
    const QString info =
        Output(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window.isEmpty() ? m_main : window});
    const auto value = [&](const QString& label) {
        const qsizetype at = info.indexOf(label);
        // For "Width: 640" the rest of the line after the label gives 640. A missing label gives
        // 0, so a window that is gone yields an empty rectangle.
        return at < 0 ? 0 : info.mid(at + label.size()).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
    };
    return QRect(value(QStringLiteral("Absolute upper-left X:")), value(QStringLiteral("Absolute upper-left Y:")),
                 value(QStringLiteral("Width:")), value(QStringLiteral("Height:")));
}

bool EditorSession::Drag(QPoint from, QPoint to) const {
    const auto moveTo = [](QPoint p) {
        return Xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
    };
    if (!moveTo(from) || !Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")})) return false;
    constexpr int kSteps = 10;
    // Multiplying before dividing makes the last step land exactly on `to`. From (4, 40) to (300,
    // 300) the first step goes to (34, 66).
    for (int step = 1; step <= kSteps; ++step)
        if (!moveTo(from + (to - from) * step / kSteps)) return false;
    return Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}

bool EditorSession::Click(QPoint at) const {
    return Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}) &&
           Xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

// Success means the request was sent; the new size may come later, so poll Geometry for it.
bool EditorSession::Resize(const QString& window, QSize size) const {
    return Xdotool(
        {QStringLiteral("windowsize"), window, QString::number(size.width()), QString::number(size.height())});
}

bool EditorSession::Focus(const QString& window) const {
    // With --sync xdotool returns only once the window has the focus, so keys sent next do not go
    // to the previous one.
    return Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window.isEmpty() ? m_main : window});
}

bool EditorSession::Keys(const QStringList& keys) const {
    return Xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")} + keys);
}

// Types the text character by character: "Return" here is six letters, where Keys would press one
// key.
bool EditorSession::Type(const QString& text) const {
    return Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
}

}  // namespace e2e
