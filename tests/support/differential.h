// One differential comparison: kindsat solves a problem, its model is checked line by line,
// and its verdict is compared with cadical's on the CNF translation. A disagreement is
// shrunk to a small problem that still shows it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/check.h"
#include "tools/problem.h"

namespace kindsat::test {

enum class Finding {
    None,
    Crash,          // no verdict and model to read (a signal, a check, a parse error)
    BrokenModel,    // kindsat's model breaks a line
    WrongUnsat,     // kindsat says unsatisfiable, cadical's model satisfies every line
    BadTranslation, // cadical disagrees with a checked verdict: the CNF is wrong
};

const char* findingName(Finding finding);

struct Judgement {
    Finding finding = Finding::None;
    std::optional<Verdict> verdict; // kindsat's
    std::string detail;
};

struct Solvers {
    std::string kindsat;              // path of the kindsat program
    std::string cadical;              // path of the cadical program
    std::vector<std::string> options; // given to kindsat after the problem file
};

struct CadicalAnswer {
    Verdict verdict;
    tools::Model model; // the values of the first var_count variables
};

// Runs cadical on a DIMACS CNF file.
CadicalAnswer runCadical(const std::string& cadical, const std::string& cnf_path, int var_count);

Judgement judge(const tools::Problem& problem, const Solvers& solvers);

// Deletes lines, literals, matrix rows and columns while still_fails holds for the result.
tools::Problem shrink(const tools::Problem& problem,
                      const std::function<bool(const tools::Problem&)>& still_fails);

} // namespace kindsat::test
