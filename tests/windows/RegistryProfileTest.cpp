// The profile in the registry: HKEY_CURRENT_USER\Software\ProVelmora\Тальвер -
// создать, the recent files under "Recent File List" as string values File1 to
// File4, read back at the next start. The tests' main puts a key of its own in
// the place of HKEY_CURRENT_USER (TALVER_TEST_REGISTRY_KEY), so the user's own
// profile is never touched.
#include "tests/support/ShellFixture.h"

#include <QDir>

#include <windows.h>

#include <map>
#include <string>

namespace {

constexpr wchar_t kRecentFiles[] = L"Software\\ProVelmora\\Тальвер - создать\\Recent File List";

struct Value {
    DWORD type = REG_NONE;
    std::wstring text;
    bool operator==(const Value&) const = default;
};
void PrintTo(const Value& v, std::ostream* os) {
    *os << "type " << v.type << " \"" << QString::fromStdWString(v.text).toStdString() << '"';
}
using Values = std::map<std::wstring, Value>;
void PrintTo(const Values& values, std::ostream* os) {
    for (const auto& [name, value] : values) {
        *os << QString::fromStdWString(name).toStdString() << ": ";
        PrintTo(value, os);
        *os << "; ";
    }
}

// Every value of the key `path` below `root`; empty when the key does not exist.
Values ValuesOf(HKEY root, const std::wstring& path) {
    Values values;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return values;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameLength = 256;
        DWORD type = 0;
        BYTE data[4096];
        DWORD size = sizeof data;
        if (::RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
        Value value{type, {}};
        if (type == REG_SZ && size >= sizeof(wchar_t))
            value.text.assign(reinterpret_cast<const wchar_t*>(data), size / sizeof(wchar_t) - 1);
        values[std::wstring(name, nameLength)] = value;
    }
    ::RegCloseKey(key);
    return values;
}

Value Text(const QString& text) {
    return {REG_SZ, QDir::toNativeSeparators(text).toStdWString()};
}

class RegistryProfile : public ShellTest {};

TEST_F(RegistryProfile, RecentFilesAreStringValuesFile1ToFile4MostRecentFirst) {
    for (const char* name : {"один.tlv", "два.tlv", "три.tlv", "четыре.tlv", "пять.tlv"})
        frame->AddToRecentFileList(Path(QString::fromUtf8(name)));
    const Values expected = {
        {L"File1", Text(Path(QStringLiteral("пять.tlv")))},
        {L"File2", Text(Path(QStringLiteral("четыре.tlv")))},
        {L"File3", Text(Path(QStringLiteral("три.tlv")))},
        {L"File4", Text(Path(QStringLiteral("два.tlv")))},
    };
    // Written at every change, and again at the end.
    EXPECT_EQ(ValuesOf(HKEY_CURRENT_USER, kRecentFiles), expected);
    Stop();
    EXPECT_EQ(ValuesOf(HKEY_CURRENT_USER, kRecentFiles), expected);

    // What another program left there comes back at the next start.
    HKEY key = nullptr;
    ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, kRecentFiles, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    const std::wstring written = L"C:\\Шаблоны\\договор.tlv";
    ASSERT_EQ(::RegSetValueExW(key, L"File1", 0, REG_SZ, reinterpret_cast<const BYTE*>(written.c_str()),
                               static_cast<DWORD>((written.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    ::RegCloseKey(key);
    Start({});
    EXPECT_EQ(app->GetRecentFileList()[0], QString::fromStdWString(written));
}

// Lifts the tests' stand-in for HKEY_CURRENT_USER for its lifetime and puts it
// back afterwards, whatever happens in between.
class RealCurrentUser {
public:
    RealCurrentUser() : m_name(qEnvironmentVariable("TALVER_TEST_REGISTRY_KEY").toStdWString()) {
        m_lifted = !m_name.empty() && ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr) == ERROR_SUCCESS;
    }
    ~RealCurrentUser() {
        if (!m_lifted) return;
        HKEY standIn = nullptr;
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, m_name.c_str(), 0, KEY_ALL_ACCESS, &standIn) == ERROR_SUCCESS) {
            ::RegOverridePredefKey(HKEY_CURRENT_USER, standIn);
            ::RegCloseKey(standIn);
        }
    }
    RealCurrentUser(const RealCurrentUser&) = delete;
    RealCurrentUser& operator=(const RealCurrentUser&) = delete;
    bool Lifted() const { return m_lifted; }
    const std::wstring& StandInName() const { return m_name; }

private:
    std::wstring m_name;
    bool m_lifted = false;
};

TEST_F(RegistryProfile, TheTestsWriteIntoAKeyOfTheirOwn) {
    frame->AddToRecentFileList(Path(QStringLiteral("тест.tlv")));
    const Values expected = {{L"File1", Text(Path(QStringLiteral("тест.tlv")))}};
    ASSERT_EQ(ValuesOf(HKEY_CURRENT_USER, kRecentFiles), expected);
    const RealCurrentUser real;
    ASSERT_TRUE(real.Lifted());
    EXPECT_EQ(ValuesOf(HKEY_CURRENT_USER, real.StandInName() + L"\\" + kRecentFiles), expected);
    const Values users = ValuesOf(HKEY_CURRENT_USER, kRecentFiles);
    for (const auto& [name, value] : users)
        EXPECT_NE(value, expected.at(L"File1")) << "the user's own list holds the test's file";
}

}  // namespace
