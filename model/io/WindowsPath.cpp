#include "model/io/WindowsPath.h"

#include <windows.h>

#include <filesystem>

std::wstring LongPathForm(const std::wstring& wide) {
    if (wide.empty() || wide.starts_with(L"\\\\?\\") || wide.starts_with(L"\\\\.\\")) return wide;
    // The full path resolves "/", "." and ".."; the "\\?\" prefix, which lifts
    // the MAX_PATH limit, turns all of that off, so it goes only before a full path.
    DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0) return wide;
    std::wstring full(size, L'\0');
    size = ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    if (size == 0 || size >= full.size()) return wide;
    full.resize(size);
    // Short paths stay as they are: some file systems and tools handle the
    // prefixed form less well. A folder's path must leave room for an 8.3 name.
    if (full.size() < MAX_PATH - 12 || full.starts_with(L"\\\\.\\")) return full;
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share\...
    return L"\\\\?\\" + full;
}

std::wstring WindowsFilePath(const std::string& path) {
    return LongPathForm(std::filesystem::u8path(path).wstring());
}
