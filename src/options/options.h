// Every setting of the program and the engine in one table, one row each: its name (dashes
// for underscores on the command line and in Engine::setOption), its value type, its default
// (programDefaults and libraryDefaults below change a few), its range, what it steers (the program
// alone, both searches, the classic or the modern one) and its help line. From the table come the
// Settings that the engine reads, the program's own options, the long options' parsing, the lines
// of --help and setOption.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "global/sort.h"
#include "kindsat/solver.h"

namespace kindsat {

// The value types. Switches and the search are 0 and 1 in setOption (off/on, classic/modern);
// flags, files and the proof format are the program's alone.
using FlagValue = bool;
using SwitchValue = bool;
using IntValue = int64_t;
using RealValue = double;
using SecondsValue = double;
using SearchValue = Search;
using FileValue = std::string; // empty: none
using ProofFormatValue = ProofFormat;

// A row's largest value that stands for "no limit" ("none" in --help).
constexpr IntValue no_count_limit = INT64_MAX;
constexpr SecondsValue no_time_limit = HUGE_VAL;

// The limits time and conflicts hold for the next solve of the library; the program solves
// once (or once per cube) and counts the conflicts of all its solves.
#define KINDSAT_OPTIONS(X)                                                                         \
    X(help, Flag, false, 0, 0, program, "print the usage text and these options, then exit")       \
    X(version, Flag, false, 0, 0, program, "print the version, then exit")                         \
    X(competition, Flag, false, 0, 0, program,                                                     \
      "SAT Competition conventions: s, v and c lines, exit codes 10 and 20, the modern search "    \
      "unless --search says otherwise, the input read as with --strict")                           \
    X(strict, Flag, false, 0, 0, program,                                                          \
      "check the problem line; a kind line of an unknown kind is an error")                        \
    X(proof, File, FileValue(), 0, 0, program, "write a proof of an unsatisfiable answer")         \
    X(proof_format, ProofFormat, ProofFormat::Binary, 0, 0, program,                               \
      "the proof's format: DRAT as binary or text, or veripb (pseudo-Boolean, against "            \
      "kindsat-cnf --opb)")                                                                        \
    X(threads, Int, 1, 0, 1024, program,                                                           \
      "N modern searches at once that share learnt clauses; the first answer wins (0: one per "    \
      "core)")                                                                                     \
    X(share_every, Int, 0, 0, no_count_limit, program,                                             \
      "with --threads, share learnt clauses only after every N conflicts of each search, all "     \
      "searches at once, so that a run repeats (0: at once)")                                      \
    X(time, Seconds, no_time_limit, 0, no_time_limit, both,                                        \
      "stop the search after SECONDS of wall-clock time")                                          \
    X(conflicts, Int, no_count_limit, 0, no_count_limit, both,                                     \
      "stop the search right after its N-th conflict")                                             \
    X(search, Search, Search::Classic, 0, 1, both, "the search: classic or modern")                \
    X(seed, Int, IntValue(initial_seed), 1, max_seed, both,                                        \
      "seed of the random choices: decisions, the walk and (any but the default) the modern "      \
      "search's first order")                                                                      \
    X(random_decision_rate, Real, -1, 0, 1, both,                                                  \
      "share of random decisions; the classic search's is 0.02, the modern one's 0")               \
    X(random_decisions, Int, 0, 0, 1000000000, modern,                                             \
      "decisions drawn at random by the seed at the start of the first solve")                     \
    X(var_decay, Real, 0.95, 0.01, 1, both, "decay of the variables' activities per conflict")     \
    X(clause_decay, Real, 0.999, 0.01, 1, both, "decay of the learnt clauses' activities")         \
    X(phase, Int, -1, 0, 1, both,                                                                  \
      "1: decisions try true first, 0: false; the classic search tries false, the modern true")    \
    X(restart_first, Int, 100, 1, 1000000000, classic, "conflict limit of the first search")       \
    X(restart_growth, Real, 1.5, 1, 100, classic, "growth of the conflict limit per search")       \
    X(learnt_growth, Real, 1.1, 1, 100, classic, "growth of the learnt-clause limit per search")   \
    X(import_interval, Int, 1000, 1, 1000000000, classic,                                          \
      "conflicts between two polls for shared clauses at the root")                                \
    X(mode_length, Int, 1000, 10, 1000000000, modern,                                              \
      "conflicts of the first mode, each later one twice as long; read at the first solve")        \
    X(stable, Switch, false, 0, 1, modern,                                                         \
      "start in the stable mode, not the focused one; read at the first solve")                    \
    X(move_to_front, Switch, false, 0, 1, modern,                                                  \
      "focused mode: decide by the queue of the most recently bumped variables, not by activity")  \
    X(restart_margin, Real, 1.1, 1, 10, modern,                                                    \
      "focused mode: restart once recent glue exceeds its long-run mean by this factor; read at "  \
      "the first solve")                                                                           \
    X(restart_interval, Int, 1024, 1, 1000000000, modern,                                          \
      "stable mode: conflicts per unit of the Luby restart intervals; read at the first solve")    \
    X(reduce_interval, Int, 1000, 10, 1000000000, modern,                                          \
      "conflicts between reductions; the n-th interval is this times the root of n")               \
    X(rephase_interval, Int, 1000, 10, 1000000000, modern,                                         \
      "conflicts before the first rephase; the n-th interval is n times as long")                  \
    X(walk_effort, Real, 0.1, 0, 10, modern, "flips of a walk per propagation since the last one") \
    X(vivify, Switch, true, 0, 1, modern,                                                          \
      "after reductions, shorten learnt clauses by propagating their negations at the root")       \
    X(vivify_problem, Switch, true, 0, 1, modern, "with vivify: the problem clauses too")          \
    X(vivify_effort, Real, 0.1, 0, 10, modern,                                                     \
      "propagation ticks of vivification per tick of the search since the last round")             \
    X(eliminate, Switch, false, 0, 1, modern,                                                      \
      "bounded variable elimination before the first solve")                                       \
    X(factor, Switch, false, 0, 1, modern,                                                         \
      "bounded variable addition at the first elimination; its variables follow the problem's, "   \
      "so later clauses must not name them")                                                       \
    X(substitute, Switch, false, 0, 1, modern,                                                     \
      "substitute equivalent literals, before elimination and during the search")                  \
    X(probe, Switch, false, 0, 1, modern,                                                          \
      "failed literals, hyper-binary resolvents and equivalences by probing, during the search")   \
    X(sweep, Switch, false, 0, 1, modern,                                                          \
      "units and equivalences that the clauses around each variable imply, during the search")     \
    X(congruence, Switch, true, 0, 1, modern,                                                      \
      "with substitute: equal outputs of gates of equal inputs, before elimination")               \
    X(counting, Switch, true, 0, 1, modern,                                                        \
      "at the first solve, refute by counting clauses against atmost lines")                       \
    X(xor_recovery, Switch, true, 0, 1, modern,                                                    \
      "eliminate over the xors that clauses encode too, recovered at the first solve")             \
    X(gauss, Switch, true, 0, 1, modern, "Gauss-Jordan elimination over the xor constraints")      \
    X(atmost_counters, Int, no_count_limit, 0, no_count_limit, modern,                             \
      "conflicts before short atmost lines become counters")                                       \
    X(atmost_recovery, Switch, true, 0, 1, modern,                                                 \
      "find the atmost lines that clauses encode, for counting and counters")                      \
    X(linear_learning, Int, 1, 0, 2, modern,                                                       \
      "learn by adding linear constraints (cutting planes): 0 never, 1 from conflicts that an "    \
      "atmost line or a learnt linear constraint takes part in, 2 from every conflict; off with "  \
      "a proof")                                                                                   \
    X(linear_work, Int, 1000000, 0, no_count_limit, modern,                                        \
      "terms that linear learning may visit (watches and analyses) beyond its share of the "       \
      "search's ticks; past them it pauses and its constraints go")                                \
    X(linear_effort, Real, 0.1, 0, 10, modern,                                                     \
      "term visits of linear learning per propagation tick of the search")

// A row's expansion in the struct of its owner: the engine's rows in Settings, the program's
// in ProgramOptions.
#define KINDSAT_ROW_IN_program(program, engine) program
#define KINDSAT_ROW_IN_both(program, engine) engine
#define KINDSAT_ROW_IN_classic(program, engine) engine
#define KINDSAT_ROW_IN_modern(program, engine) engine
#define KINDSAT_ROW_IN(steers, program, engine) KINDSAT_ROW_IN_##steers(program, engine)

// What the engine reads; the defaults are the library's.
struct Settings {
#define KINDSAT_SETTING_FIELD(name, type, default_value, min, max, steers, help)                   \
    KINDSAT_ROW_IN(steers, , type##Value name = default_value;)
    KINDSAT_OPTIONS(KINDSAT_SETTING_FIELD)
#undef KINDSAT_SETTING_FIELD

    double randomRate(Search kind) const {
        if (random_decision_rate >= 0) return random_decision_rate;
        return kind == Search::Classic ? 0.02 : 0.0;
    }
    bool decideTrue(Search kind) const { return phase >= 0 ? phase == 1 : kind == Search::Modern; }
};

struct ProgramOptions {
#define KINDSAT_PROGRAM_FIELD(name, type, default_value, min, max, steers, help)                   \
    KINDSAT_ROW_IN(steers, type##Value name = default_value;, )
    KINDSAT_OPTIONS(KINDSAT_PROGRAM_FIELD)
#undef KINDSAT_PROGRAM_FIELD
};

// The library's settings: the modern search, which eliminates variables before the first
// solve as the program's does; a variable that a later line names comes back first. The
// classic search is a setSearch away.
inline Settings libraryDefaults() {
    Settings s;
    s.search = Search::Modern;
    s.eliminate = true;
    return s;
}

// The program's settings: the classic search unless --search or --competition asks for the
// modern one, which then runs as the library's. The program solves a file once, or once per
// cube, and nothing is added to it later, so with one solve the modern search may turn short
// atmost lines into counters (main leaves them off for cubes): the counters' variables take
// numbers that a later line of the library's user may name.
inline Settings programDefaults() {
    Settings s = libraryDefaults();
    s.search = Search::Classic;
    s.atmost_counters = 20000;
    return s;
}

// setOption's verdict on a name and a value: a whole number for Int and Switch rows, within
// the row's range.
enum class SetResult { Set, UnknownName, BadValue };
SetResult setSetting(Settings& settings, std::string_view name, double value);

// The long option arg, "--name" or "--name=value", into its row's field: false when the name
// is unknown or the value not one of its row, with the message in error.
bool parseLongOption(const char* arg, Settings& settings, ProgramOptions& program,
                     std::string& error);

// One line per row under a heading per owner: the option and its value, the help line, the
// range and the program's default, with the library's where it differs.
void printOptionLines();

} // namespace kindsat
