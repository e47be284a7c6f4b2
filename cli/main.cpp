#include "Commands.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int code = talver_cli::RunTool(args, std::cout, std::cerr);
    std::cout.flush();
    // A full disk or a closed pipe on standard output must not pass for success.
    if (!std::cout) {
        std::cerr << "talver-tool: cannot write to standard output\n";
        return talver_cli::kExitFailure;
    }
    return code;
}
