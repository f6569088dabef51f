/*
 * Sorts the arguments into flags and files in one pass from left to right and returns at the first
 * one that ends the run. The lists may then be incomplete, so a caller must look at exit_code
 * before using them.
 */
#include "tools/command_line.h"

#include <algorithm>
#include <cstdio>

namespace kindsat::tools {

ToolArguments readToolArguments(int argc, char** argv, const ToolDescription& tool) {
    ToolArguments arguments;
    for (int i = 1; i < argc; i++) {
        std::string argument = argv[i];
        if (argument == "-h" || argument == "--help") {
            std::printf("%s\n%s", tool.usage, tool.help);
            arguments.exit_code = 0;
        } else if (argument == "--version") {
            std::printf("%s %s\n", tool.name, KINDSAT_VERSION);
            arguments.exit_code = 0;
        } else if (std::find(tool.flags.begin(), tool.flags.end(), argument) != tool.flags.end()) {
            arguments.flags.push_back(argument);
            continue;
        } else if (argument.size() > 1 && argument[0] == '-') {
            std::fprintf(stderr, "%s: unknown option: %s\n%s\n", tool.name, argv[i], tool.usage);
            arguments.exit_code = tool.error_code;
        } else {
            arguments.files.push_back(argument);
            continue;
        }
        // Only the branches that set exit_code get here, so the first such argument decides:
        // "--help --bad" gives 0, "--bad --help" gives error_code.
        return arguments;
    }
    return arguments;
}

} // namespace kindsat::tools
