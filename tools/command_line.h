// The command-line conventions both user tools follow: -h or --help prints the usage and a
// description, --version the version, both on standard output with exit code 0; any other
// argument that starts with '-' (other than "-" alone, standard input) is refused with the
// usage on standard error, but for the tool's own flags.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kindsat::tools {

struct ToolDescription {
    const char* name;                    // as it appears in messages: "kindsat-cnf"
    const char* usage;                   // the usage line, without its line feed
    const char* help;                    // what --help prints after the usage line
    int error_code;                      // the exit code of bad arguments
    std::vector<std::string> flags = {}; // the long options it takes besides ("--opb")
};

struct ToolArguments {
    std::vector<std::string> files; // the arguments that are not options (argv[0] left out)
    std::optional<int> exit_code;   // set when the options have ended the run
    std::vector<std::string> flags; // those of the tool's flags given
};

ToolArguments readToolArguments(int argc, char** argv, const ToolDescription& tool);

} // namespace kindsat::tools
