// What talver.exe carries for the system: the application icon 128 in its two
// sizes (Explorer shows the first icon of a program as its file icon) and the
// version resource 1.0.0.1; and what the running window shows of them: its big
// and small icons and the Windows style.
#include "tests/support/ShellFixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QStyle>

#include <windows.h>

#include <string>
#include <vector>

namespace {

std::wstring ProgramPath() {
    return QDir::toNativeSeparators(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("talver.exe")))
        .toStdWString();
}

// talver.exe loaded as data: its resources, none of its code.
class ProgramResources {
public:
    ProgramResources()
        : m_module(::LoadLibraryExW(ProgramPath().c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
    ~ProgramResources() {
        if (m_module != nullptr) ::FreeLibrary(m_module);
    }
    ProgramResources(const ProgramResources&) = delete;
    ProgramResources& operator=(const ProgramResources&) = delete;
    HMODULE Module() const { return m_module; }

private:
    HMODULE m_module;
};

BOOL CALLBACK CollectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR names) {
    auto* ids = reinterpret_cast<std::vector<std::uintptr_t>*>(names);
    ids->push_back(IS_INTRESOURCE(name) ? reinterpret_cast<std::uintptr_t>(name) : 0);
    return TRUE;
}

// The icon of `size` pixels as the system draws it, or a null image.
QImage IconImage(HMODULE module, int size) {
    const HICON icon = static_cast<HICON>(::LoadImageW(module, MAKEINTRESOURCEW(128), IMAGE_ICON, size, size, 0));
    if (icon == nullptr) return {};
    QImage image = QImage::fromHICON(icon).convertToFormat(QImage::Format_ARGB32);
    ::DestroyIcon(icon);
    return image;
}

// The pixels that differ: a transparent pixel must be transparent in both, any
// other one of the same colour and opaque.
int DifferingPixels(const QImage& shown, const QImage& drawn) {
    if (shown.size() != drawn.size()) return -1;
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb a = shown.pixel(x, y);
            const QRgb b = drawn.pixel(x, y);
            const bool same = qAlpha(b) == 0 ? qAlpha(a) == 0 : qAlpha(a) == 255 && (a & 0xFFFFFF) == (b & 0xFFFFFF);
            if (!same) ++differing;
        }
    return differing;
}

TEST(ProgramFile, CarriesTheApplicationIconInBothSizesAsItsFirstIcon) {
    const ProgramResources program;
    ASSERT_NE(program.Module(), nullptr) << ::GetLastError();
    std::vector<std::uintptr_t> groups;
    ::EnumResourceNamesW(program.Module(), RT_GROUP_ICON, CollectName, reinterpret_cast<LONG_PTR>(&groups));
    EXPECT_EQ(groups, std::vector<std::uintptr_t>{128});
    for (const int size : {32, 16}) {
        SCOPED_TRACE(size);
        const QImage shown = IconImage(program.Module(), size);
        ASSERT_FALSE(shown.isNull());
        const QImage drawn =
            QImage(QStringLiteral(":/res/images/icon128_%1.xpm").arg(size)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(drawn.size(), QSize(size, size));
        EXPECT_EQ(DifferingPixels(shown, drawn), 0);
    }
}

// A value of the string block "040904B0" of the version resource.
std::wstring VersionString(const std::vector<char>& info, const wchar_t* name) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!::VerQueryValueW(info.data(), key.c_str(), &value, &length) || value == nullptr) return L"<missing>";
    return length > 0 ? std::wstring(static_cast<const wchar_t*>(value)) : std::wstring();
}

TEST(ProgramFile, CarriesTheVersionResourceOfRelease1_0_0_1) {
    const std::wstring path = ProgramPath();
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u) << ::GetLastError();
    std::vector<char> info(size);
    ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u);
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    WORD* translation = nullptr;
    ASSERT_TRUE(
        ::VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 1200);

    const struct {
        const wchar_t* name;
        const wchar_t* value;
    } strings[] = {
        {L"CompanyName", L""},
        {L"FileDescription", L"Velmora MFC Application"},
        {L"FileVersion", L"1, 0, 0, 1"},
        {L"InternalName", L"Velmora"},
        {L"LegalTrademarks", L""},
        {L"OriginalFilename", L"Velmora.EXE"},
        {L"ProductName", L"Velmora Application"},
        {L"ProductVersion", L"1, 0, 0, 1"},
    };
    for (const auto& s : strings) {
        SCOPED_TRACE(QString::fromWCharArray(s.name).toStdString());
        EXPECT_EQ(VersionString(info, s.name), std::wstring(s.value));
    }
}

TEST_F(ShellTest, TheWindowShowsTheApplicationIconBigAndSmall) {
    const HWND window = reinterpret_cast<HWND>(frame->winId());
    for (const WPARAM which : {WPARAM(ICON_BIG), WPARAM(ICON_SMALL)}) {
        SCOPED_TRACE(which);
        const auto icon = reinterpret_cast<HICON>(::SendMessageW(window, WM_GETICON, which, 0));
        ASSERT_NE(icon, nullptr);
        const QImage shown = QImage::fromHICON(icon);
        EXPECT_FALSE(shown.isNull());
    }
}

TEST_F(ShellTest, TheWindowsStyleDrawsTheWindow) {
    // Qt's own choice on Windows: "windowsvista" where its plugin is present,
    // else the built-in "windows".
    EXPECT_EQ(QApplication::style()->name(), QStringLiteral("windowsvista"));
    EXPECT_EQ(frame->style()->name(), QStringLiteral("windowsvista"));
}

}  // namespace
