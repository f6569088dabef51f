// The long options: one table (name, value type, default, help line) from which the option
// fields, their parsing and the lines of --help are made. A long option starts with "--"
// wherever it stands and takes its value after "=". The classic options (-v) and the input
// are the other arguments; they keep their meaning and their numbers as typed.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "global/sort.h"
#include "solver/search_kind.h"

namespace kindsat {

using FlagValue = bool;
using SwitchValue = bool; // on or off
using SearchValue = SearchKind;
using SecondsValue = double;   // infinity: no limit
using CountValue = int64_t;    // INT64_MAX: no limit
using SeedValue = int64_t;     // 1 to 2147483646
using FileValue = std::string; // empty: none
enum class ProofFormatValue { binary, text };

constexpr SecondsValue no_time_limit = HUGE_VAL;
constexpr CountValue no_conflict_limit = INT64_MAX;

#define KINDSAT_LONG_OPTIONS(X)                                                                    \
    X(help, Flag, false, "print the usage text and these options, then exit")                      \
    X(version, Flag, false, "print the version, then exit")                                        \
    X(competition, Flag, false, "SAT Competition output: s, v and c lines, exit codes 10 and 20")  \
    X(strict, Flag, false, "check the problem line; a kind line of an unknown kind is an error")   \
    X(time, Seconds, no_time_limit, "stop the search after SECONDS of wall-clock time")            \
    X(conflicts, Count, no_conflict_limit, "stop the search right after its N-th conflict")        \
    X(seed, Seed, SeedValue(initial_seed),                                                         \
      "seed of the random choices (decisions, the walk), 1 to 2147483646")                         \
    X(search, Search, SearchKind::Classic, "the search: classic or modern")                        \
    X(atmost_counters, Count, CountValue(default_encode_atmosts_after),                            \
      "the modern search: conflicts before short atmost lines become counters")                    \
    X(proof, File, FileValue(), "write a DRAT proof of an unsatisfiable answer to FILE")           \
    X(proof_format, ProofFormat, ProofFormatValue::binary, "the proof's format, binary or text")   \
    X(gauss, Switch, true, "modern search: Gauss-Jordan elimination over the xor constraints")     \
    X(xor_recovery, Switch, true,                                                                  \
      "modern search: eliminate over the xors that clauses encode too")                            \
    X(counting, Switch, true, "modern search: refute by counting clauses against atmost lines")

struct LongOptions {
#define KINDSAT_OPTION_FIELD(name, type, default_value, help) type##Value name = default_value;
    KINDSAT_LONG_OPTIONS(KINDSAT_OPTION_FIELD)
#undef KINDSAT_OPTION_FIELD
};

struct CommandLine {
    LongOptions options;
    bool any_long = false;      // some argument was a long option
    std::vector<int> arguments; // the indices of the other arguments, in order
    std::string error;          // empty, or what is wrong ("Unknown option: --tme=5")
};

CommandLine parseCommandLine(int argc, char** argv);

// The usage text of the classic program, with program as its name.
void printUsage(const char* program);
// One line per long option: its name, its value, its default and its help line.
void printLongOptions();

// The classic options among the arguments after the input (-v LEVEL): the verbosity, with
// the warnings on standard output, each line led by prefix. Arguments are counted as typed.
int readClassicOptions(char** argv, const std::vector<int>& arguments, const char* prefix);

} // namespace kindsat
