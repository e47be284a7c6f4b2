// Main of the Qt test programs: a QApplication on the offscreen platform unless
// the test's command chose another one, and a settings profile in a temporary
// folder so that no test ever touches the user's own (the recovery copies
// likewise).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#ifdef Q_OS_WIN
#include <windows.h>

#include <string>
#endif

namespace {

#ifdef Q_OS_WIN
// On Windows the profile lives in the registry under HKEY_CURRENT_USER, which no
// environment variable moves: for the program's lifetime a fresh key of its own
// stands in for HKEY_CURRENT_USER (RegOverridePredefKey), so that the program's
// "Software\ProVelmora" lies inside it. The key is named in
// TALVER_TEST_REGISTRY_KEY (below the real HKEY_CURRENT_USER) and removed at the end.
class StandInCurrentUser {
public:
    StandInCurrentUser() {
        m_name = L"Software\\TalverTests\\" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                 std::to_wstring(::GetTickCount64());
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, m_name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &m_key, nullptr) != ERROR_SUCCESS)
            return;
        m_ok = ::RegOverridePredefKey(HKEY_CURRENT_USER, m_key) == ERROR_SUCCESS;
        if (m_ok) qputenv("TALVER_TEST_REGISTRY_KEY", QString::fromStdWString(m_name).toUtf8());
    }
    ~StandInCurrentUser() {
        if (m_ok) ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        if (m_key != nullptr) {
            ::RegCloseKey(m_key);
            ::RegDeleteTreeW(HKEY_CURRENT_USER, m_name.c_str());
            ::RegDeleteKeyW(HKEY_CURRENT_USER, m_name.c_str());
            ::RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\TalverTests");  // only once it is empty
        }
    }
    bool Ok() const { return m_ok; }

private:
    std::wstring m_name;
    HKEY m_key = nullptr;
    bool m_ok = false;
};
#endif

// The offscreen platform cannot pass size constraints on to a window and says
// so every time a fixed-height pane is laid out; the rest still goes to stderr.
QtMessageHandler g_standardHandler = nullptr;

void QuietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("propagateSizeHints"))) return;
    g_standardHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    if (!config.isValid()) return 2;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    // The program's data (the spell check's user word list) goes there too.
    qputenv("XDG_DATA_HOME", config.path().toLocal8Bit());
    // The recovery copies too: a copy left by one test is offered to the next
    // one of the same program only, never to the user or another program.
    QTemporaryDir recovery;
    if (!recovery.isValid()) return 2;
    qputenv("TALVER_RECOVERY_FOLDER", recovery.path().toLocal8Bit());
#ifdef Q_OS_WIN
    const StandInCurrentUser profile;
    if (!profile.Ok()) return 2;
#endif
    g_standardHandler = qInstallMessageHandler(QuietMessages);

    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
