/*
 * Reads the command line in two passes. The first applies the long options to the settings and
 * keeps the other arguments as indices into argv. The second, which needs the report's prefix and
 * so comes later, walks those indices for the classic options, passing over the first because the
 * caller takes it as the input.
 */
#include "frontend/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kindsat {

CommandLine parseCommandLine(int argc, char** argv) {
    CommandLine line;
    bool search_named = false;
    for (int i = 1; i < argc; i++) {
        if (std::strncmp(argv[i], "--", 2) != 0) {
            line.arguments.push_back(i);
            continue;
        }
        line.any_long = true;
        search_named = search_named || std::strncmp(argv[i], "--search=", 9) == 0;
        // After a first error no further option is applied, so that error is the one reported; the
        // scan still runs to the end to complete the argument list.
        if (line.error.empty()) parseLongOption(argv[i], line.settings, line.options, line.error);
    }
    // Competition users come for speed, as from the other solvers there.
    if (line.options.competition && !search_named) line.settings.search = Search::Modern;
    // More searches than one at once are a portfolio of the modern search.
    if (line.error.empty() && line.options.threads != 1) {
        // Only a classic search asked for by name is a conflict; one that merely stands in the
        // settings is replaced below.
        if (search_named && line.settings.search == Search::Classic)
            line.error = "--threads runs the modern search, not --search=classic";
        line.settings.search = Search::Modern;
    }
    return line;
}

void printUsage(const char* program) {
    std::printf("Program usage: \n\n");
    std::printf("%s <input> [-v <level>]\n\n", program);
    std::printf("<input> - name of input file.\n");
    std::printf("<level> - number, determines program verbosity. When level=0 (default)\t\t\t   "
                "program prints just summary, when level=2 all information is printed.\n");
}

void printSearchAdvice() {
    std::printf(
        "\nWhich search: the default, classic search suits small problems and gives the classic\n"
        "program's counters and trace. For hard problems (industrial, crafted, large random\n"
        "ones) use the modern search, many times faster there:\n\n"
        "  kindsat FILE --search=modern       (-v 1 shows its progress)\n"
        "  kindsat FILE --competition         (the modern search, SAT Competition output)\n");
}

int readClassicOptions(char** argv, const std::vector<int>& arguments, const char* prefix) {
    int verbosity = 0;
    // The lone "-" warning has no line break; a prefixed report must start its next line anew.
    const char* after_dash = *prefix == 0 ? "" : "\n";
    for (size_t k = 1; k < arguments.size(); k++) {
        int i = arguments[k];
        const char* arg = argv[i];
        if (arg[0] == '-') {
            if (arg[1] == 0)
                std::printf("%sWarning, %i. parameter is incorrect, equal to \"-\".n%s", prefix, i,
                            after_dash);
            else if (arg[1] == 'v' || arg[1] == 'V') {
                // The level is the next entry of the list, not of argv, so a long option between
                // them does no harm: with "f -v 2" the list is 1, 2, 3, k moves from 1 to 2 and
                // argv[3] gives 2. Text that is no number gives 0, and a later -v overrides an
                // earlier one.
                if (++k >= arguments.size())
                    std::printf("%sWarning, last parametr has no argument, ignored.\n", prefix);
                else
                    verbosity = int(std::strtol(argv[arguments[k]], nullptr, 10));
            }
        } else
            std::printf("%sWarning, %i. argument is unknown (equal to \"%s\"). Argument ignored.\n",
                        prefix, i, arg);
    }
    return verbosity;
}

} // namespace kindsat
