// The command line: a long option (a row of options/options.h) starts with "--" wherever it
// stands and takes its value after "=". The classic options (-v) and the input are the other
// arguments; they keep their meaning and their numbers as typed.
#pragma once

#include <string>
#include <vector>

#include "options/options.h"

namespace kindsat {

struct CommandLine {
    Settings settings = programDefaults();
    ProgramOptions options;
    bool any_long = false;      // some argument was a long option
    std::vector<int> arguments; // the indices of the other arguments, in order
    std::string error;          // empty, or what is wrong ("Unknown option: --tme=5")
};

CommandLine parseCommandLine(int argc, char** argv);

// The usage text of the classic program, with program as its name.
void printUsage(const char* program);
// After the usage text in --help: which search to use when.
void printSearchAdvice();

// The classic options among the arguments after the input (-v LEVEL): the verbosity, with
// the warnings on standard output, each line led by prefix. Arguments are counted as typed.
int readClassicOptions(char** argv, const std::vector<int>& arguments, const char* prefix);

} // namespace kindsat
