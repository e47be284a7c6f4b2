/*
 * Starts a program with pipes as its standard input and output, feeds it from a second thread
 * while the calling thread passes its output on, and turns its exit code into a HelperEnd. Text is
 * UTF-8 at the interface and UTF-16 in the Win32 calls. How a run ends rests on when pipe handles
 * are closed: a reader sees the end only once no write handle is left, and a writer fails once no
 * read handle is.
 */
#include "ExportHelper.h"

#include <windows.h>

#include <algorithm>
#include <thread>

namespace {

// Owns one handle. Close leaves null behind, so a handle closed early is not closed again by the
// destructor.
class Handle {
public:
    Handle() = default;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { Close(); }
    HANDLE Get() const { return m_handle; }
    HANDLE* Out() { return &m_handle; }
    void Close() {
        if (m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE) ::CloseHandle(m_handle);
        m_handle = nullptr;
    }

private:
    HANDLE m_handle = nullptr;
};

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0) ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    return wide;
}

std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size, nullptr,
                              nullptr);
    return utf8;
}

// One argument as the C runtime's parser (CommandLineToArgvW) reads it back:
// in quotes, with the backslashes before a quote doubled.
void AppendQuoted(std::wstring& line, const std::wstring& arg) {
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special only before a quote: there n of them become 2n + 1, the last one
        // escaping the quote, so one becomes three. Before another character they stay as they
        // are.
        line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    // The closing quote comes next, so trailing backslashes are doubled: one becomes two, and the
    // quote still ends the argument.
    line.append(2 * backslashes, L'\\');
    line += L'"';
}

// A pipe of which only the child's end is inherited.
bool MakePipe(Handle& readEnd, Handle& writeEnd, bool childReads) {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!::CreatePipe(readEnd.Out(), writeEnd.Out(), &inherited, 0)) return false;
    // CreatePipe made both ends inheritable. If the child also held the write end of its own
    // input, it would never see that input end.
    return ::SetHandleInformation(childReads ? writeEnd.Get() : readEnd.Get(), HANDLE_FLAG_INHERIT, 0) != 0;
}

}  // namespace

std::string ExportHelperPath(int* sysError) {
    std::wstring self(32768, L'\0');
    const DWORD n = ::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
    // A path that does not fit is cut and n is then the buffer's size; otherwise n leaves out the
    // terminator.
    if (n == 0 || n >= self.size()) {
        if (sysError) *sysError = static_cast<int>(::GetLastError());
        return {};
    }
    self.resize(n);
    const std::size_t slash = self.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : self.substr(0, slash + 1);
    return Utf8(folder) + TALVER_HELPER_RELATIVE_PATH;
}

HelperEnd RunExportHelper(const std::string& program, const std::vector<std::string>& arguments,
                          std::span<const std::uint8_t> input, const ContentWriter& output) {
    HelperEnd end;
    Handle childInput, toChild, fromChild, childOutput;
    if (!MakePipe(childInput, toChild, true) || !MakePipe(fromChild, childOutput, false)) {
        end.sysError = static_cast<int>(::GetLastError());
        return end;
    }
    const std::wstring path = Wide(program);
    std::wstring line;
    AppendQuoted(line, path);
    for (const std::string& arg : arguments) {
        line += L' ';
        AppendQuoted(line, Wide(arg));
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput.Get();
    startup.hStdOutput = childOutput.Get();
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    // No console window of its own: the helper shows nothing.
    if (!::CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                          &startup, &process)) {
        const DWORD code = ::GetLastError();
        end.kind = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? HelperEnd::Kind::NotFound
                                                                                : HelperEnd::Kind::NotStarted;
        end.sysError = static_cast<int>(code);
        return end;
    }
    ::CloseHandle(process.hThread);
    // The tool's copies of the child's ends must go now: its write end would keep ReadFile below
    // waiting after the helper has ended, and its read end would keep the feeder stuck on a full
    // pipe.
    childInput.Close();
    childOutput.Close();

    // The input goes in from a thread of its own while its output is read
    // here: neither side can then wait for the other with a full pipe.
    std::thread feeder([&toChild, input] {
        std::size_t written = 0;
        while (written < input.size()) {
            const auto most = static_cast<DWORD>(std::min<std::size_t>(input.size() - written, 1 << 16));
            DWORD n = 0;
            if (!::WriteFile(toChild.Get(), input.data() + written, most, &n, nullptr)) break;
            written += n;
        }
        // Tells the helper that its input is complete; with empty input this happens at once.
        toChild.Close();
    });
    std::uint8_t buffer[1 << 16];
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(fromChild.Get(), buffer, sizeof buffer, &n, nullptr) || n == 0) break;
        if (!output(std::span<const std::uint8_t>(buffer, n))) {
            // Needed besides the status, since the code 1 of a terminated helper reads as an
            // ordinary exit.
            end.outputRefused = true;
            // What the helper still makes goes nowhere: it need not go on.
            ::TerminateProcess(process.hProcess, 1);
            break;
        }
    }
    // Closed before the wait, so that a helper still writing gets an error instead of blocking on
    // a full pipe.
    fromChild.Close();
    ::WaitForSingleObject(process.hProcess, INFINITE);
    // With the helper gone its read end is closed, so a blocked WriteFile fails and the feeder
    // finishes. The join must come before toChild is destroyed, as the thread holds it by
    // reference.
    feeder.join();
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hProcess);
    // An exit status of 0xC0000000 and above is an NTSTATUS error: an exception ended it.
    end.kind = code >= 0xC0000000UL ? HelperEnd::Kind::Crashed : HelperEnd::Kind::Exited;
    end.status = code;
    return end;
}
