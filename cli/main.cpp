#include "ToolCommands.h"

#include <cstdio>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

namespace {

// The arguments in UTF-8, as the tool takes paths; argv would hold them in the
// ANSI code page, which cannot spell every file name.
std::vector<std::string> Utf8Arguments() {
    std::vector<std::string> args;
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) return args;
    for (int i = 1; i < count; ++i) {
        const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string arg(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
        if (size > 1) ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), size, nullptr, nullptr);
        args.push_back(std::move(arg));
    }
    ::LocalFree(wide);
    return args;
}

}  // namespace
#endif

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
#ifdef _WIN32
    // Binary streams: a template read from standard input keeps its CRs and is
    // not cut at a 0x1A byte, a template written to standard output gets no CR
    // before each LF, and the messages end their lines with LF as on Linux.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    int code = talver_cli::kExitFailure;
    try {
#ifdef _WIN32
        const std::vector<std::string> args = Utf8Arguments();
#else
        const std::vector<std::string> args(argv + 1, argv + argc);
#endif
        code = talver_cli::RunTool(args, std::cout, std::cerr);
    } catch (const std::bad_alloc&) {
        std::fputs("talver-tool: out of memory\n", stderr);
        return talver_cli::kExitFailure;
    }
    std::cout.flush();
    // A full disk or a closed pipe on standard output must not pass for success.
    if (!std::cout) {
        std::cerr << "talver-tool: cannot write to standard output\n";
        return talver_cli::kExitFailure;
    }
    return code;
}
