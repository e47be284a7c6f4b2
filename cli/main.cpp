#include "ToolCommands.h"

#include <cstdio>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
    // Templates pass through the standard streams as they are: no CR added
    // before each LF on the way out, none taken away on the way in.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    int code = talver_cli::kExitFailure;
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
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
