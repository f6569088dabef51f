// The command line beyond the classic one: long options, standard input, compressed input,
// limits and signals, the competition format, the strict reading of the problem line, cubes,
// and the tools reading the same inputs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <sstream>
#include <string>
#include <vector>

#include "options/options.h"
#include "support/cnf.h"
#include "support/generate.h"
#include "support/run.h"
#include "tools/check.h"

using namespace kindsat::test;
using namespace kindsat::tools;

namespace {

// The smallest satisfiable input, shared by many rows below. The expected reports are built up
// from it: sat_stats feeds sat_report, and sat_competition holds the same counters in the other
// format. These constants are initialized from top to bottom, so each must stay below the ones it
// uses.
const std::string problem = "p cnf 2 1\n1 2 0\n";

// The statistics block of a run with one start.
std::string statistics(const std::string& prefix, int conflicts, int decisions, int propagations,
                       int inspects) {
    // The leading 1 is the number of starts. A run that is decided without starting a search needs
    // 0 there and has to call maskedStatistics itself, as the cube table does.
    return maskedStatistics(1, conflicts, decisions, propagations, inspects, prefix);
}

const std::string sat_stats = statistics("", 0, 2, 2, 1);
const std::string sat_report = sat_stats + "MODEL:\n-1, 1, \nSATISFIABLE\n\n";
const std::string sat_competition =
    statistics("c ", 0, 2, 2, 1) + runStatistics("c ") + "s SATISFIABLE\nv -1 2 0\n";

// There is no solution whenever pigeons exceed holes, and the proof gets harder quickly with size:
// 3 into 2 takes two conflicts, while 12 into 11 serves as a search that does not end in time.
std::string pigeonsText(int pigeons, int holes) {
    return problemText(clauseProblem(pigeonHole(pigeons, holes)));
}

// Three pigeons, two holes: unsatisfiable after two conflicts.
const std::string pigeons = pigeonsText(3, 2);

// A stopped search still prints its counters and the MODEL: heading, but leaves the model line
// empty, just as an unsatisfiable one does. Only the verdict tells the two apart.
std::string unknownReport(const std::string& stats) { return stats + "MODEL:\n\nUNKNOWN\n\n"; }

// For errors in the options or in opening and reading a file. Errors in the problem text start
// with "PARSE ERROR! " instead and are spelled out where they are expected.
std::string error(const std::string& message) { return "ERROR! " + message + "\n"; }

std::string dashed(std::string name) {
    for (char& c : name)
        if (c == '_') c = '-';
    return name;
}

// One row of a table, filled by position, so the order of the fields matters. The exit codes
// expected in the classic format are 0 after a search, whatever its verdict, and 20 for a trivial
// contradiction; the competition format gives 10, 20 or 0 for satisfiable, unsatisfiable or
// unknown. Errors give 1 in both.
struct Case {
    std::vector<std::string> args; // "F" stands for the case's problem file
    std::string file;              // the text of F
    std::string input;             // standard input
    std::string out, err;
    int exit_code;
};

// Runs each row as its own process and compares output, error text and exit code in full. The
// checks are EXPECTs, so one failing row does not hide the rows after it.
void runTable(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        TempFile file(c.file);
        std::vector<std::string> args;
        std::string line;
        for (const std::string& a : c.args) {
            // Only an argument that is exactly "F" is replaced. The failure message keeps the "F",
            // so it reads like the row in the table and not like a temporary path.
            args.push_back(a == "F" ? file.path() : a);
            line += " " + a;
        }
        RunResult r = runKindsat(args, RunInput{c.input});
        // Only standard output is masked, since it carries the run times. Error text must match
        // exactly, so a row that expects one cannot name the path of its temporary file.
        EXPECT_EQ(maskTimes(r.out), c.out) << line << "\n" << c.file;
        EXPECT_EQ(r.err, c.err) << line << "\n" << c.file;
        EXPECT_EQ(r.exit_code, c.exit_code) << line << "\n" << c.file;
    }
}

} // namespace

TEST(LongOptions, Table) {
    const std::string missing = "/nonexistent-dir/problem.cnf";
    const std::string wide_units = [] {
        std::string text = "p cnf 30 30\n";
        for (int x = 1; x <= 30; x++) text += std::to_string(x) + " 0\n";
        return text;
    }();
    runTable({
        {{"--version"}, "", "", "kindsat " KINDSAT_VERSION "\n", "", 0},
        // Where long options stand, and their values.
        {{"--strict", "F"}, problem, "", sat_report, "", 0},
        {{"F", "--seed=91648253", "-v", "0"}, problem, "", sat_report, "", 0},
        {{"--strict"}, "", "", "", error("No input file"), 1},
        {{"--time", "5", "F"}, problem, "", "", error("Option --time needs a value after ="), 1},
        {{"F", "--time=abc"}, problem, "", "", error("Bad value for option --time: abc"), 1},
        {{"F", "--time=-1"}, problem, "", "", error("Bad value for option --time: -1"), 1},
        {{"F", "--conflicts=-1"},
         problem,
         "",
         "",
         error("Bad value for option --conflicts: -1"),
         1},
        {{"F", "--conflicts=1.5"},
         problem,
         "",
         "",
         error("Bad value for option --conflicts: 1.5"),
         1},
        {{"F", "--seed=0"}, problem, "", "", error("Bad value for option --seed: 0"), 1},
        {{"F", "--seed=2147483647"},
         problem,
         "",
         "",
         error("Bad value for option --seed: 2147483647"),
         1},
        {{"F", "--strict=yes"}, problem, "", "", error("Bad value for option --strict: yes"), 1},
        {{"F", "--gauss=yes"}, problem, "", "", error("Bad value for option --gauss: yes"), 1},
        {{"F", "--xor-recovery"},
         problem,
         "",
         "",
         error("Option --xor-recovery needs a value after ="),
         1},
        // The modern search's switches leave the classic program as it is.
        {{"F", "--gauss=off", "--xor-recovery=on", "--counting=off"},
         problem,
         "",
         sat_report,
         "",
         0},
        {{"F", "--tme=5"}, problem, "", "", error("Unknown option: --tme=5"), 1},
        {{"F", "--"}, problem, "", "", error("Unknown option: --"), 1},
        // The classic options keep their numbers as typed.
        {{"--strict", "F", "-x", "2"},
         problem,
         "",
         "Warning, 4. argument is unknown (equal to \"2\"). Argument ignored.\n" + sat_report,
         "",
         0},
        // Standard input.
        {{"-"}, "", problem, sat_report, "", 0},
        {{"--competition", "--search=classic", "-"},
         "",
         "p cnf 0 0\n",
         statistics("c ", 0, 1, 0, 0) + runStatistics("c ") + "s SATISFIABLE\nv 0\n",
         "",
         10},
        // Limits: the report shows the conflicts up to the limit.
        {{"F", "--conflicts=5"},
         pigeons,
         "",
         statistics("", 2, 1, 10, 14) + "MODEL:\n\nUNSATISFIABLE\n\n",
         "",
         0},
        {{"F", "--conflicts=1"}, pigeons, "", unknownReport(statistics("", 1, 1, 5, 7)), "", 0},
        {{"F", "--conflicts=0"}, pigeons, "", unknownReport(statistics("", 0, 0, 0, 0)), "", 0},
        {{"F", "--time=0"}, pigeons, "", unknownReport(statistics("", 0, 0, 0, 0)), "", 0},
        // The competition format, with the classic search's counters.
        {{"--competition", "--search=classic", "F"}, problem, "", sat_competition, "", 10},
        {{"F", "--competition", "--search=classic"},
         pigeons,
         "",
         statistics("c ", 2, 1, 10, 14) + runStatistics("c ") + "s UNSATISFIABLE\n",
         "",
         20},
        {{"F", "--competition", "--search=classic", "--conflicts=1"},
         pigeons,
         "",
         statistics("c ", 1, 1, 5, 7) + runStatistics("c ") + "s UNKNOWN\n",
         "",
         0},
        {{"--competition", "F"},
         "p cnf 1 2\n1 0\n-1 0\n",
         "",
         "c Trivial problem\ns UNSATISFIABLE\n",
         "",
         20},
        {{"--competition", "--search=classic", "F"},
         wide_units,
         "",
         statistics("c ", 0, 1, 30, 0) + runStatistics("c ") +
             "s SATISFIABLE\n"
             "v 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 "
             "17 18 19 20 21 22 23 24 25 26 27 28 29\n"
             "v 30 0\n",
         "",
         10},
        {{"--competition", "--search=classic", "F", "-v", "1", "-"},
         problem,
         "",
         "c Warning, 6. parameter is incorrect, equal to \"-\".n\n"
         "c Solving -- conflicts=100   learnts=0   progress=0.0000 %\n" +
             sat_competition,
         "",
         10},
        {{"--competition", "F"},
         "p cnf 3 1\n1 2 c 3 0\n",
         "",
         "",
         "PARSE ERROR! Unexpected char: c\n",
         1},
        // The input is read as with --strict: a truncated file is refused, not answered.
        {{"--competition", "F"},
         "p cnf 2 2\n1 2 0\n",
         "",
         "",
         "PARSE ERROR! Line 1: the problem line says 2 constraints, the file has 1\n",
         1},
        {{"--competition", "--search=classic", "-"},
         "",
         "",
         "",
         "PARSE ERROR! No problem line\n",
         1},
        {{"--competition", missing}, "", "", "", error("Could not open file: " + missing), 1},
    });
}

TEST(LongOptions, CompetitionRunsTheModernSearchUnlessNamed) {
    TempFile file(pigeonsText(6, 5));
    auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), file.path());
        RunResult r = runKindsat(args);
        EXPECT_EQ(r.exit_code, 20);
        return maskTimes(r.out);
    };
    std::string competition = run({"--competition"});
    EXPECT_EQ(competition, run({"--competition", "--search=modern"}));
    EXPECT_NE(competition, run({"--competition", "--search=classic"}));
}

// Under --strict the problem line must come first, appear once and give numbers that the file
// keeps to. Too few constraints are reported at the problem line, while an extra constraint or a
// variable that is too large is reported at its own line.
TEST(LongOptions, StrictProblemLine) {
    auto parseError = [](const std::string& message) { return "PARSE ERROR! " + message + "\n"; };
    runTable({
        {{"--strict", "F"},
         "c a comment\np cnf 3 2\nxatmost 1 1 2 3 0\n-1 0\n",
         "",
         statistics("", 0, 3, 3, 0) + "MODEL:\n-1, -1, -1, \nSATISFIABLE\n\n",
         "",
         0},
        {{"--strict", "F"},
         "p cnf 2 2\n1 2 0\n",
         "",
         "",
         parseError("Line 1: the problem line says 2 constraints, the file has 1"),
         1},
        {{"--strict", "F"},
         "p cnf 2 1\n1 2 0\n-1 0\n",
         "",
         "",
         parseError("Line 3: more than the 1 constraints of the problem line"),
         1},
        {{"--strict", "F"},
         "p cnf 1 1\n1 2 0\n",
         "",
         "",
         parseError("Line 2: variable 2 is above the 1 variables of the problem line"),
         1},
        {{"--strict", "F"},
         "1 2 0\np cnf 2 1\n",
         "",
         "",
         parseError("Line 1: a constraint before the problem line"),
         1},
        // Other tools' xor lines ("x1 2 0") name the kind "1"; a line feed cut out after a
        // kind name still counts.
        {{"--strict", "F"},
         "p cnf 3 2\nxatmost\n1 1 2 3 0\n\nx1 2 0\n",
         "",
         "",
         parseError("Line 5: unknown kind \"1\""),
         1},
        {{"--strict", "F"},
         "p cnf 2\n1 2 0\n",
         "",
         "",
         parseError("Line 1: the problem line is not \"p cnf VARIABLES CONSTRAINTS\" or "
                    "\"p inccnf\""),
         1},
        {{"--strict", "F"},
         "p cnf 2 1\np cnf 2 1\n1 0\n",
         "",
         "",
         parseError("Line 2: a second problem line"),
         1},
        {{"--strict", "F"}, "", "", "", parseError("No problem line"), 1},
        // Found unsatisfiable while read: what follows is not read, as without --strict.
        {{"--strict", "F"},
         "p cnf 1 5\n1 0\n-1 0\n",
         "",
         "Trivial problem\nUNSATISFIABLE\n",
         "",
         20},
        // Without --strict the numbers of the problem line are not read.
        {{"F"}, "p cnf 1 5\n1 2 0\n", "", sat_report, "", 0},
    });
}

TEST(LongOptions, Cubes) {
    const std::string cubes = "p inccnf\n1 2 0\n-1 2 0\nxxor 2 3 0\na -2 0\na 1 -3 0\na 1 3 0\n";
    const std::string stats = statistics("", 0, 1, 7, 8);
    const std::string lines = "c cube 1 UNSATISFIABLE\nc cube 2 UNSATISFIABLE\n";
    runTable({
        {{"F"},
         cubes,
         "",
         lines + "c cube 3 SATISFIABLE\n" + stats +
             "MODEL:\n1, 1, 1, \n"
             "SATISFIABLE\n\n",
         "",
         0},
        {{"F", "--competition", "--search=classic"},
         "p inccnf\n1 0\na -1 0\na 2 -1 0\n",
         "",
         lines + maskedStatistics(0, 0, 0, 2, 0, "c ") + runStatistics("c ") + "s UNSATISFIABLE\n",
         "",
         20},
        // Without cube lines an incremental file is read as any other.
        {{"F"}, "p inccnf\n1 2 0\n", "", sat_report, "", 0},
        {{"F"},
         "p inccnf\na 1 0\n1 2 0\n",
         "",
         "",
         "PARSE ERROR! Line 3: a constraint after a cube\n",
         1},
        // A cube line in a file that is not incremental stays a syntax error.
        {{"F"}, "p cnf 2 1\n1 2 0\na 1 0\n", "", "", "PARSE ERROR! Unexpected char: a\n", 1},
    });
}

TEST(LongOptions, HelpListsEveryRow) {
    RunResult r = runKindsat({"--help"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.find("Program usage: \n\n" KINDSAT_BINARY " <input> [-v <level>]\n"), 0u);
#define KINDSAT_HELP_HAS_ROW(option, ...)                                                          \
    EXPECT_NE(r.out.find("\n  --" + dashed(#option)), std::string::npos) << #option;
    KINDSAT_OPTIONS(KINDSAT_HELP_HAS_ROW)
#undef KINDSAT_HELP_HAS_ROW
    // The program's defaults, and the library's beside them where they differ.
    for (const char* line :
         {"  --time=SECONDS           stop the search after SECONDS of wall-clock time (0 or more; "
          "default: none)\n",
          "  --restart-first=N        conflict limit of the first search (1 to 1000000000; "
          "default: 100)\n",
          "  --eliminate=on|off       bounded variable elimination before the first solve "
          "(default: on)\n",
          "  --search=NAME            the search: classic or modern (default: classic; library: "
          "modern)\n",
          "  --atmost-counters=N      conflicts before short atmost lines become counters (0 or "
          "more; default: 20000; library: none)\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line;
}

// A setting given its default leaves the report as it is, byte for byte; another value of it
// changes the run and not the answer.
TEST(LongOptions, SettingsSteerTheSearchTheyName) {
    TempFile file(problemText(clauseProblem(random3Cnf(4, 200, 852))));
    struct Case {
        std::vector<std::string> search; // empty: the classic one
        std::string at_default, changed;
    };
    const std::vector<std::string> modern = {"--search=modern"};
    for (const Case& c : std::vector<Case>{
             {{}, "--restart-first=100", "--restart-first=50"},
             {{}, "--var-decay=0.95", "--var-decay=0.9"},
             {{}, "--learnt-growth=1.1", "--learnt-growth=1.5"},
             {modern, "--mode-length=1000", "--mode-length=100"},
             {modern, "--restart-margin=1.1", "--restart-margin=1"},
             {modern, "--eliminate=on", "--eliminate=off"},
         }) {
        std::vector<std::string> args = c.search;
        args.insert(args.begin(), file.path());
        std::string plain = maskTimes(runKindsat(args).out);
        args.push_back(c.at_default);
        EXPECT_EQ(maskTimes(runKindsat(args).out), plain) << c.at_default;
        args.back() = c.changed;
        RunResult changed = runKindsat(args);
        EXPECT_NE(maskTimes(changed.out), plain) << c.changed;
        EXPECT_EQ(readReport(changed.out).verdict, readReport(plain).verdict) << c.changed;
    }
}

namespace {

// The file compressed by the system's command, or empty when the command is missing.
std::string compressed(const std::string& command, const std::string& path) {
    // Callers must treat the empty result as "skip this format", since it stands for a missing
    // command and not for an empty archive.
    std::string program = findProgram(command);
    if (program.empty()) return "";
    // With -c these commands write to standard output and leave the input in place, which matters
    // because the input is an example in the source tree.
    RunResult r = runProgram({program, "-c", path});
    EXPECT_EQ(r.exit_code, 0) << command;
    return r.out;
}

const char* const example_path = KINDSAT_SOURCE_DIR "/examples/all-kinds.cnf";

} // namespace

TEST(LongOptions, CompressedInputReadsAsThePlainFile) {
    const std::string plain = maskTimes(runKindsat({example_path}).out);
    TempFile doubled(runProgram({"/bin/cat", example_path, example_path}).out);
    const std::string plain_twice = maskTimes(runKindsat({doubled.path()}).out);
    const std::string cnf = runProgram({KINDSAT_CNF_BINARY, example_path}).out;
    int formats = 0;
    for (const char* command : {"gzip", "xz", "bzip2", "zstd"}) {
        SCOPED_TRACE(command);
        std::string bytes = compressed(command, example_path);
        if (bytes.empty()) continue;
        formats++;
        TempFile file(bytes, ".z");
        RunResult r = runKindsat({file.path()});
        EXPECT_EQ(maskTimes(r.out), plain);
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(maskTimes(runKindsat({"-"}, RunInput{bytes}).out), plain);
        // Two archives one after the other hold the two texts one after the other.
        TempFile twice(bytes + bytes, ".z");
        EXPECT_EQ(maskTimes(runKindsat({twice.path()}).out), plain_twice);
        EXPECT_EQ(runProgram({KINDSAT_CNF_BINARY, file.path()}).out, cnf);
        EXPECT_EQ(runProgram({KINDSAT_CNF_BINARY, "-"}, RunInput{bytes}).out, cnf);

        // A damaged archive is a read error, never a shorter problem.
        std::string flipped = bytes;
        flipped[flipped.size() / 2] ^= 0x55;
        for (const std::string& damaged :
             {bytes.substr(0, bytes.size() / 2), bytes.substr(0, bytes.size() - 1), flipped,
              bytes + "junk"}) {
            TempFile bad(damaged, ".z");
            RunResult r = runKindsat({bad.path()});
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, "ERROR! Could not read file: " + bad.path() + "\n");
            EXPECT_EQ(r.exit_code, 1);
            RunResult tool = runProgram({KINDSAT_CNF_BINARY, bad.path()});
            EXPECT_EQ(tool.exit_code, 1);
            EXPECT_NE(tool.err.find("Could not read file"), std::string::npos);
        }
    }
    if (formats == 0) GTEST_SKIP() << "needs gzip, xz, bzip2 or zstd on PATH";
}

// Stops: a signal ends the run with the report of a stopped search and 128 + its number; a
// time limit with the same report and 0; a progress line is not lost in a killed run.
TEST(LongOptions, SignalsAndTimeLimitStopWithTheReport) {
    TempFile hard(pigeonsText(12, 11)); // far more than the few seconds of any run here
    struct Case {
        std::vector<std::string> args;
        int signal;
        std::string tail;
        int exit_code;
    } cases[] = {
        {{hard.path()}, SIGINT, "MODEL:\n\nUNKNOWN\n\n", 130},
        {{hard.path()}, SIGTERM, "MODEL:\n\nUNKNOWN\n\n", 143},
        // The modern search would refute the pigeons by counting at once.
        {{hard.path(), "--counting=off", "--competition"}, SIGINT, "s UNKNOWN\n", 130},
        {{hard.path(), "--time=0.3"}, 0, "MODEL:\n\nUNKNOWN\n\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back() + " " + std::to_string(c.signal));
        RunResult r = runKindsat(c.args, RunInput{"", c.signal, 300});
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_EQ(r.err, "");
        ASSERT_GE(r.out.size(), c.tail.size());
        EXPECT_EQ(r.out.substr(r.out.size() - c.tail.size()), c.tail);
        EXPECT_NE(r.out.find("conflicts             : "), std::string::npos);
    }
    // Standard input that stays open, a fifo whose writer is the program itself: the signal
    // must end the read that waits, with the report of a stopped search.
    const std::string fifo = hard.path() + ".fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (int signal : {SIGINT, SIGTERM}) {
        RunResult r = runProgram(
            {"/bin/sh", "-c", "exec 3<>\"$1\"; exec \"$0\" - <\"$1\"", KINDSAT_BINARY, fifo},
            RunInput{"", signal, 300});
        EXPECT_EQ(r.exit_code, 128 + signal);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(maskTimes(r.out), maskedStatistics(0, 0, 0, 0, 0) + "MODEL:\n\nUNKNOWN\n\n");
    }
    unlink(fifo.c_str());
    RunResult killed = runKindsat({hard.path(), "-v", "1"}, RunInput{"", SIGKILL, 500});
    EXPECT_EQ(killed.exit_code, 128 + SIGKILL);
    EXPECT_EQ(killed.out.find("Solving -- conflicts=100   learnts="), 0u);
}

namespace {

// A random 3-CNF near the threshold and cubes of two to four literals over its variables.
std::string randomCubes(uint64_t seed, int vars, int clauses, int cubes) {
    std::string text = "p inccnf\n";
    for (const std::vector<int>& clause : random3Cnf(uint32_t(seed), vars, clauses)) {
        for (int d : clause) text += std::to_string(d) + " ";
        text += "0\n";
    }
    // Drawn from the seed alone, so a failing seed gives the same cubes again.
    Random random(seed);
    for (int k = 0; k < cubes; k++) {
        text += "a";
        // Variables are drawn independently, so a cube may repeat a literal or hold both signs of
        // a variable. The latter can never be satisfied and is a fair case for the comparison.
        for (int n = random.between(2, 4); n > 0; n--) {
            int variable = random.between(1, vars);
            text += random.chance(50) ? " -" : " ";
            text += std::to_string(variable);
        }
        text += " 0\n";
    }
    return text;
}

} // namespace

TEST(LongOptions, CubeVerdictsAgreeWithCadical) {
    std::string cadical = findProgram("cadical");
    if (cadical.empty()) GTEST_SKIP() << "needs cadical on PATH";
    int verdicts[2] = {};
    // Each cube on one search, and on a portfolio of three.
    for (uint64_t seed = 1; seed <= 60; seed++) {
        std::string text = randomCubes((seed + 1) / 2, 40, 180, 6);
        SCOPED_TRACE(text);
        TempFile file(text, ".icnf");
        std::vector<std::string> args{file.path(), "--competition"};
        if (seed % 2 == 0) args.push_back("--threads=3");
        RunResult ours = runKindsat(args);
        RunResult theirs = runProgram({cadical, "-q", file.path()});
        ASSERT_TRUE(ours.exit_code == 10 || ours.exit_code == 20) << ours.out;
        EXPECT_EQ(ours.exit_code, theirs.exit_code);
        verdicts[ours.exit_code == 10]++;
        // One line per cube solved; the model satisfies the problem and the last cube.
        size_t solved = 0;
        for (size_t at = 0; (at = ours.out.find("c cube ", at)) != std::string::npos; at++)
            solved++;
        EXPECT_EQ(ours.out.find("c cube " + std::to_string(solved) +
                                (ours.exit_code == 10 ? " SATISFIABLE" : " UNSATISFIABLE")),
                  ours.out.find("c cube " + std::to_string(solved)));
        if (ours.exit_code != 10) {
            EXPECT_EQ(solved, 6u);
            continue;
        }
        TempFile report(ours.out, ".txt");
        RunResult check = runProgram({KINDSAT_CHECK_BINARY, file.path(), report.path()});
        EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
        Report read = readReport(ours.out);
        size_t line_start = 0;
        for (size_t k = 1; k < solved; k++) line_start = text.find("\na ", line_start) + 1;
        line_start = text.find("\na ", line_start) + 3;
        std::istringstream cube(text.substr(line_start, text.find('\n', line_start) - line_start));
        for (int d; cube >> d && d != 0;)
            EXPECT_EQ(read.model[size_t(std::abs(d) - 1)], d > 0 ? 1 : -1) << d;
    }
    EXPECT_GT(verdicts[0], 0);
    EXPECT_GT(verdicts[1], 0);
}

TEST(LongOptions, CheckToolReadsCompetitionReports) {
    std::string cadical = findProgram("cadical");
    std::string ours = runKindsat({example_path, "--competition"}).out;
    std::string translated = runProgram({KINDSAT_CNF_BINARY, example_path}).out;
    struct Case {
        std::string report;
        int exit_code;
        std::string out, err;
    } cases[] = {
        {ours, 0, "The model satisfies all 5 constraints.\n", ""},
        // Values may come in any order, over several lines, past the problem's variables.
        {"s SATISFIABLE\nv 6 -5 4 3\nv -2 -1 7 -8 0\n", 0,
         "The model satisfies all 5 constraints.\n", ""},
        {"s SATISFIABLE\nv 6 -5 4 3 -2 1 0\n", 1, "constraint 2 is broken: xatmost 1 1 2 3 0\n",
         ""},
        {"s SATISFIABLE\nv 6 -5 4 3 -2 0\n", 2, "", "the v lines give no value to variable 1"},
        {"s SATISFIABLE\nv 1 -1 0\n", 2, "",
         "the v line is not a list of literals ending in 0: v 1 -1 0"},
        {"s SATISFIABLE\nv 1 2\n", 2, "", "the v lines do not end in 0"},
        {"s UNKNOWN\n", 2, "", "the verdict is UNKNOWN: no model to check"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        TempFile report(c.report, ".txt");
        RunResult r = runProgram({KINDSAT_CHECK_BINARY, example_path, report.path()});
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err,
                  c.err.empty() ? "" : "kindsat-check: " + report.path() + ": " + c.err + "\n");
        RunResult piped = runProgram({KINDSAT_CHECK_BINARY, example_path, "-"}, RunInput{c.report});
        EXPECT_EQ(piped.exit_code, c.exit_code);
    }
    if (cadical.empty()) GTEST_SKIP() << "needs cadical on PATH";
    // Another solver's model of the translation, auxiliary variables and all.
    RunResult other = runProgram({cadical, "-q"}, RunInput{translated});
    EXPECT_EQ(other.exit_code, 10);
    RunResult r = runProgram({KINDSAT_CHECK_BINARY, example_path, "-"}, RunInput{other.out});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
}

// Another seed gives another run of either search (the modern one starts from a shuffled order)
// and the same answers; the default seed is today's run. Random decisions at the start of the
// modern search change its run under the default seed too.
TEST(LongOptions, SeedChangesTheDecisionsNotTheAnswers) {
    const std::vector<std::string> searches[] = {{}, {"--search=modern"}};
    for (const std::vector<std::string>& search : searches) {
        SCOPED_TRACE(search.empty() ? "classic" : "modern");
        int differing = 0, randomised = 0;
        for (uint32_t seed = 1; seed <= 5; seed++) {
            TempFile file(problemText(clauseProblem(random3Cnf(seed, 80, 320))));
            auto run = [&](std::vector<std::string> args) {
                args.insert(args.begin(), file.path());
                args.insert(args.end(), search.begin(), search.end());
                return runKindsat(args);
            };
            RunResult plain = run({});
            EXPECT_EQ(maskTimes(run({"--seed=91648253"}).out), maskTimes(plain.out));
            RunResult other = run({"--seed=" + std::to_string(seed * 1000)});
            differing += maskTimes(other.out) != maskTimes(plain.out);
            if (!search.empty())
                randomised += maskTimes(run({"--random-decisions=20"}).out) != maskTimes(plain.out);
            Report ours = readReport(plain.out), theirs = readReport(other.out);
            EXPECT_EQ(ours.verdict, theirs.verdict);
            if (theirs.verdict != Verdict::Satisfiable) continue;
            TempFile report(other.out, ".txt");
            EXPECT_EQ(runProgram({KINDSAT_CHECK_BINARY, file.path(), report.path()}).exit_code, 0);
        }
        EXPECT_GE(differing, 4);
        if (!search.empty()) {
            EXPECT_GE(randomised, 4);
        }
    }
}

// The statistics at the end: after a modern run's report with -v 1, before the s line in the
// competition format, never after a classic run's report; each technique's row counts what the
// search's own lines say it did.
TEST(LongOptions, StatisticsAtTheEnd) {
    TempFile sat(problemText(clauseProblem(random3Cnf(3, 120, 480))));
    RunResult modern = runKindsat({sat.path(), "--search=modern", "-v", "1"});
    EXPECT_EQ(modern.exit_code, 0);
    EXPECT_NE(modern.out.find("SATISFIABLE\n\nSTATISTICS:\n"), std::string::npos);
    EXPECT_EQ(counter(modern.out, "restarts"), counter(modern.out, "starts") - 1);
    // A satisfiable problem learns a clause at every conflict.
    EXPECT_EQ(counter(modern.out, "learnt clauses"), counter(modern.out, "conflicts"));
    size_t line = modern.out.find("Modern -- eliminated ");
    ASSERT_NE(line, std::string::npos);
    EXPECT_EQ(counter(modern.out, "eliminated variables"),
              std::stoll(modern.out.substr(line + 21)));
    EXPECT_EQ(runKindsat({sat.path(), "-v", "1"}).out.find("STATISTICS"), std::string::npos);
    EXPECT_EQ(runKindsat({sat.path(), "--search=modern"}).out.find("STATISTICS"),
              std::string::npos);

    TempFile pigeons(pigeonsText(6, 5));
    RunResult counted = runKindsat({pigeons.path(), "--competition"});
    EXPECT_EQ(counted.exit_code, 20);
    EXPECT_EQ(counter(counted.out, "counting refutations"), 1);
    EXPECT_LT(counted.out.find("c STATISTICS:\n"), counted.out.find("s UNSATISFIABLE\n"));
    // As atmost lines and without the counting, linear learning (on by default) refutes them; a
    // proof turns it off, and says so.
    TempFile lines("p cnf 6 5\n1 2 0 3 4 0 5 6 0 xatmost 1 1 3 5 0 xatmost 1 2 4 6 0\n");
    RunResult linear = runKindsat({lines.path(), "--competition", "--counting=off"});
    EXPECT_EQ(linear.exit_code, 20);
    EXPECT_GT(counter(linear.out, "linear steps"), 0);
    TempFile proof("", ".drat");
    RunResult proved = runKindsat(
        {lines.path(), "--search=modern", "--counting=off", "-v", "1", "--proof=" + proof.path()});
    EXPECT_NE(proved.out.find("Modern -- linear learning off: the proof cannot state its sums\n"),
              std::string::npos);
    EXPECT_EQ(counter(proved.out, "linear analyses"), 0);

    TempFile xors(problemText(xorHeavyClauses(5, 40)));
    RunResult recovered = runKindsat({xors.path(), "--competition"});
    EXPECT_GT(counter(recovered.out, "recovered xors"), 0);
    EXPECT_GT(counter(recovered.out, "reduced xor rows"), 0);
}
