// Checking a model against a problem, line by line, with the meaning each kind gives its
// numbers: atmost and xor over the set of their literals (a literal given twice counts once,
// a literal and its negation both count), a matrix holding when some row fits.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kindsat/solver.h"
#include "tools/problem.h"

namespace kindsat::tools {

// A model as kindsat prints it: entry x is 1 when variable x + 1 is true, -1 when it is false.
using Model = std::vector<int>;

// The verdict a report states, as the library gives it.
using kindsat::Verdict;

struct Report {
    std::optional<Verdict> verdict; // none: no verdict line (an error, or a crash)
    // The MODEL: line as printed (empty when there is none), or the values of the v lines.
    Model model;
    // The model came from v lines (competition format): it may name more variables than the
    // problem has (a solver's model of kindsat-cnf's translation), and 0 stands for a
    // variable that no v line names.
    bool from_value_lines = false;
    // Empty, or why the report cannot be read: a MODEL: line that is not a list of 1 and -1
    // each followed by a comma, a v line that is not a list of literals ending in 0, a
    // SATISFIABLE one without a model, a file that cannot be read.
    std::string error;
};

// Reads kindsat's standard output, in the classic or the competition format ("s" and "v"
// lines, as other solvers print them too); "Trivial problem" reports are unsatisfiable.
Report readReport(const std::string& out);
// Reads a report saved to a file ("-": standard input), compressed or not.
Report readReportFile(const std::string& path);

bool holds(const Line& line, const Model& model);

struct Broken {
    int line;         // index into the problem's lines, or -1 when the model does not fit it
    std::string what; // the line (or the mismatch) in words
};

// The first line the model breaks; none when the model satisfies the problem.
std::optional<Broken> findBrokenLine(const Problem& problem, const Model& model);

// Tries every assignment, so only for a handful of variables.
std::optional<Model> bruteForceModel(const Problem& problem);

} // namespace kindsat::tools
