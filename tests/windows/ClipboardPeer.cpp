// A Windows program of our own, not built with Qt, that exchanges copied
// subtrees with a running editor through the registered clipboard format
// "VelmoraTree", as any program that registers that name can:
//
//   clipboard-peer read OUT [SECONDS]   waits until the clipboard holds the format
//                                      (10 s by default), writes the whole block to OUT
//   clipboard-peer offer IN             puts the bytes of IN on the clipboard in a
//                                      movable, shareable block of whole kibibytes
//   clipboard-peer formats             lists the names of the registered formats
//                                      on the clipboard, one a line
//   clipboard-peer text OUT            writes the clipboard's CF_UNICODETEXT to OUT
//                                      as UTF-8, line ends as they are
//
// Exit status 0 on success, 1 on failure (with a message), 2 for a wrong call.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kFormatName[] = L"VelmoraTree";
constexpr std::size_t kBlockUnit = 1024;

int Fail(const char* what) {
    std::fprintf(stderr, "clipboard-peer: %s (error %lu)\n", what, static_cast<unsigned long>(::GetLastError()));
    return 1;
}

// Another program may hold the clipboard open for a moment.
bool OpenClipboardPatiently() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (::OpenClipboard(nullptr)) return true;
        ::Sleep(20);
    }
    return false;
}

bool ReadFileBytes(const wchar_t* path, std::vector<unsigned char>& bytes) {
    std::FILE* in = ::_wfopen(path, L"rb");
    if (in == nullptr) return false;
    unsigned char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    const bool ok = !std::ferror(in);
    std::fclose(in);
    return ok;
}

bool WriteFileBytes(const wchar_t* path, const unsigned char* data, std::size_t size) {
    std::FILE* out = ::_wfopen(path, L"wb");
    if (out == nullptr) return false;
    const bool ok = std::fwrite(data, 1, size, out) == size;
    return std::fclose(out) == 0 && ok;
}

int Read(UINT format, const wchar_t* outPath, int seconds) {
    for (int waited = 0; !::IsClipboardFormatAvailable(format); waited += 50) {
        if (waited >= seconds * 1000) {
            std::fprintf(stderr, "clipboard-peer: the clipboard holds no \"VelmoraTree\" block\n");
            return 1;
        }
        ::Sleep(50);
    }
    if (!OpenClipboardPatiently()) return Fail("cannot open the clipboard");
    int status = 0;
    // The owner renders the block now if it offered it only by name.
    const HANDLE block = ::GetClipboardData(format);
    const void* data = block != nullptr ? ::GlobalLock(block) : nullptr;
    if (data == nullptr) {
        status = Fail("the clipboard gave no block");
    } else {
        const SIZE_T size = ::GlobalSize(block);
        if (!WriteFileBytes(outPath, static_cast<const unsigned char*>(data), size))
            status = Fail("cannot write OUT");
        else
            std::printf("%lu\n", static_cast<unsigned long>(size));
        ::GlobalUnlock(block);
    }
    ::CloseClipboard();
    return status;
}

// What a word processor pastes: the clipboard's Unicode text, up to its NUL.
int ReadText(const wchar_t* outPath) {
    if (!::IsClipboardFormatAvailable(CF_UNICODETEXT)) {
        std::fprintf(stderr, "clipboard-peer: the clipboard holds no CF_UNICODETEXT\n");
        return 1;
    }
    if (!OpenClipboardPatiently()) return Fail("cannot open the clipboard");
    int status = 0;
    const HANDLE block = ::GetClipboardData(CF_UNICODETEXT);
    const auto* text = block != nullptr ? static_cast<const wchar_t*>(::GlobalLock(block)) : nullptr;
    if (text == nullptr) {
        status = Fail("the clipboard gave no text");
    } else {
        const std::size_t units = ::GlobalSize(block) / sizeof(wchar_t);
        const int length = static_cast<int>(::wcsnlen(text, units));
        std::string utf8;
        if (length > 0) {
            const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
            utf8.resize(static_cast<std::size_t>(n));
            ::WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), n, nullptr, nullptr);
        }
        if (!WriteFileBytes(outPath, reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size()))
            status = Fail("cannot write OUT");
        ::GlobalUnlock(block);
    }
    ::CloseClipboard();
    return status;
}

int Offer(UINT format, const wchar_t* inPath) {
    std::vector<unsigned char> bytes;
    if (!ReadFileBytes(inPath, bytes)) return Fail("cannot read IN");
    // The smallest whole number of kibibytes, at least one, that holds the data.
    const std::size_t units = bytes.empty() ? 1 : (bytes.size() + kBlockUnit - 1) / kBlockUnit;
    const std::size_t size = units * kBlockUnit;
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, size);
    if (block == nullptr) return Fail("out of memory");
    void* data = ::GlobalLock(block);
    if (data == nullptr) {
        ::GlobalFree(block);
        return Fail("cannot lock the block");
    }
    std::memcpy(data, bytes.data(), bytes.size());
    ::GlobalUnlock(block);
    if (!OpenClipboardPatiently()) {
        ::GlobalFree(block);
        return Fail("cannot open the clipboard");
    }
    ::EmptyClipboard();
    int status = 0;
    // From here on the block belongs to the clipboard, also after this program ends.
    if (::SetClipboardData(format, block) == nullptr) {
        ::GlobalFree(block);
        status = Fail("the clipboard did not take the block");
    }
    ::CloseClipboard();
    return status;
}

int ListFormats() {
    if (!OpenClipboardPatiently()) return Fail("cannot open the clipboard");
    for (UINT format = ::EnumClipboardFormats(0); format != 0; format = ::EnumClipboardFormats(format)) {
        wchar_t name[512];
        const int length = ::GetClipboardFormatNameW(format, name, 512);
        if (length <= 0) continue;  // a predefined format: it has no name
        // UTF-8, so that a wrapped or misspelt name shows as it is.
        char utf8[2048];
        const int n = ::WideCharToMultiByte(CP_UTF8, 0, name, length, utf8, sizeof utf8, nullptr, nullptr);
        std::printf("%.*s\n", n, utf8);
    }
    ::CloseClipboard();
    return 0;
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argv == nullptr) return 2;
    const UINT format = ::RegisterClipboardFormatW(kFormatName);
    if (format == 0) return Fail("cannot register the format");
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"read" && (argc == 3 || argc == 4))
        return Read(format, argv[2], argc == 4 ? std::wcstol(argv[3], nullptr, 10) : 10);
    if (command == L"offer" && argc == 3) return Offer(format, argv[2]);
    if (command == L"formats" && argc == 2) return ListFormats();
    if (command == L"text" && argc == 3) return ReadText(argv[2]);
    std::fprintf(stderr, "usage: clipboard-peer read OUT [SECONDS] | offer IN | formats | text OUT\n");
    return 2;
}
