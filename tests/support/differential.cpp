/*
 * Runs kindsat and cadical as separate programs on one problem, sorts any disagreement into a
 * Finding, and cuts a failing problem down. judge passes kindsat's verdict and model to the line
 * checks, then asks runCadical about the CNF translation, so that whichever model exists can be
 * tested against the original lines. shrink knows nothing of solvers: it proposes smaller problems
 * built by the helpers for each kind and keeps those its callback still accepts.
 */
#include "support/differential.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "support/run.h"
#include "tools/translate.h"

namespace kindsat::test {

using namespace tools;

const char* findingName(Finding finding) {
    switch (finding) {
    case Finding::None:
        return "none";
    case Finding::Crash:
        return "crash";
    case Finding::BrokenModel:
        return "broken model";
    case Finding::WrongUnsat:
        return "wrong unsatisfiable";
    case Finding::BadTranslation:
        return "bad translation";
    }
    return "";
}

// Exit codes 10 and 20 mean satisfiable and unsatisfiable; any other exit code throws instead of
// becoming a Finding.
CadicalAnswer runCadical(const std::string& cadical, const std::string& cnf_path, int var_count) {
    RunResult r = runProgram({cadical, "-q", cnf_path});
    if (r.exit_code == 20) return CadicalAnswer{Verdict::Unsatisfiable, {}};
    if (r.exit_code != 10) throw std::runtime_error("cadical failed: " + r.err);
    // Variables that cadical does not print stay at -1: with var_count 3, the output "v 1 -2 0"
    // gives {1, -1, -1}.
    CadicalAnswer answer{Verdict::Satisfiable, Model(size_t(var_count), -1)};
    std::istringstream in(r.out);
    std::string word;
    while (in >> word) {
        if (word == "v" || word == "s" || word == "SATISFIABLE") continue;
        int d = std::atoi(word.c_str());
        // The closing 0 is skipped, and so are variables above var_count, which the problem's own
        // lines do not use.
        if (d != 0 && std::abs(d) <= var_count)
            answer.model[size_t(std::abs(d) - 1)] = d > 0 ? 1 : -1;
    }
    return answer;
}

Judgement judge(const Problem& problem, const Solvers& solvers) {
    Judgement j;
    TempFile file(problemText(problem));
    std::vector<std::string> command{solvers.kindsat, file.path()};
    command.insert(command.end(), solvers.options.begin(), solvers.options.end());
    RunResult r = runProgram(command);
    Report report = readReport(r.out);
    // This short output comes with exit code 20, where a full report needs exit code 0, so it must
    // be let past the crash test below.
    bool trivial = r.exit_code == 20 && r.out == "Trivial problem\nUNSATISFIABLE\n";
    if (!trivial && (r.exit_code != 0 || !report.verdict || !report.error.empty())) {
        j.finding = Finding::Crash;
        j.detail = "exit code " + std::to_string(r.exit_code) + ": " + r.err + report.error;
        return j;
    }
    j.verdict = report.verdict;
    TempFile cnf(dimacsText(toCnf(problem)));
    CadicalAnswer peer = runCadical(solvers.cadical, cnf.path(), problem.var_count);
    if (report.verdict == Verdict::Satisfiable) {
        // The model is checked before the verdicts are compared, so a broken model is reported as
        // such even when cadical answers unsatisfiable.
        if (std::optional<Broken> broken = findBrokenLine(problem, report.model)) {
            j.finding = Finding::BrokenModel;
            j.detail = broken->what;
        } else if (peer.verdict == Verdict::Unsatisfiable) {
            j.finding = Finding::BadTranslation;
            j.detail = "cadical finds the CNF unsatisfiable, kindsat's model holds";
        }
    } else if (peer.verdict == Verdict::Satisfiable) {
        // Cadical's model settles which side is wrong: if it breaks a line, the CNF allows too
        // much; if it breaks none, it refutes kindsat's answer.
        std::optional<Broken> broken = findBrokenLine(problem, peer.model);
        j.finding = broken ? Finding::BadTranslation : Finding::WrongUnsat;
        j.detail = broken ? "cadical's model of the CNF breaks " + broken->what
                          : "cadical's model satisfies every line";
    }
    return j;
}

namespace {

// Each kind's lines one small deletion away from line.
Line without(const Line& line, size_t k) {
    Line smaller = line;
    smaller.numbers.erase(smaller.numbers.begin() + long(k));
    return smaller;
}

std::vector<Line> smallerClause(const Line& line) {
    std::vector<Line> out;
    for (size_t k = 0; k < line.numbers.size(); k++) out.push_back(without(line, k));
    return out;
}

std::vector<Line> smallerXor(const Line& line) { return smallerClause(line); }

std::vector<Line> smallerAtMost(const Line& line) {
    std::vector<Line> out;
    // Place 0 holds the bound, so deletion starts at 1. The bound is lowered separately, and never
    // below 1.
    for (size_t k = 1; k < line.numbers.size(); k++) out.push_back(without(line, k));
    if (line.numbers[0] > 1) {
        Line lower = line;
        lower.numbers[0]--;
        out.push_back(lower);
    }
    return out;
}

std::vector<Line> smallerMatrix(const Line& line) {
    std::vector<Line> out;
    const std::vector<int>& n = line.numbers;
    int ncols = n[0];
    // The numbers are ncols, ncols literals, then the rows. With ncols 2 and 8 numbers, 7 / 2 - 1
    // gives 2 rows; full is 7, and the one number left over is cut by the first candidate.
    int nrows = (int(n.size()) - 1) / ncols - 1;
    auto entry = [&](int r, int c) { return n[size_t(ncols + 1 + r * ncols + c)]; };
    size_t full = size_t(ncols + 1 + nrows * ncols);
    if (n.size() > full) out.push_back(Line{Kind::Matrix, {n.begin(), n.begin() + long(full)}});
    for (int gone = 0; gone < nrows; gone++) {
        Line smaller{Kind::Matrix, {n.begin(), n.begin() + ncols + 1}};
        for (int r = 0; r < nrows; r++) {
            if (r == gone) continue;
            for (int c = 0; c < ncols; c++) smaller.numbers.push_back(entry(r, c));
        }
        out.push_back(smaller);
    }
    // The last column stays, since a matrix with ncols 0 would make the division above divide by
    // zero on the next call.
    for (int gone = 0; gone < ncols && ncols > 1; gone++) {
        Line smaller{Kind::Matrix, {ncols - 1}};
        for (int c = 0; c < ncols; c++)
            if (c != gone) smaller.numbers.push_back(n[size_t(1 + c)]);
        for (int r = 0; r < nrows; r++)
            for (int c = 0; c < ncols; c++)
                if (c != gone) smaller.numbers.push_back(entry(r, c));
        out.push_back(smaller);
    }
    return out;
}

std::vector<Line> smallerLines(const Line& line) {
    switch (line.kind) {
// Each kind in KINDSAT_KINDS needs a function here named smaller plus its class name, or this does
// not compile.
#define KINDSAT_SMALLER(Class, ...)                                                                \
    case Kind::Class:                                                                              \
        return smaller##Class(line);
        KINDSAT_KINDS(KINDSAT_SMALLER)
#undef KINDSAT_SMALLER
    }
    return {};
}

} // namespace

// The given problem is not itself tested: if no candidate passes still_fails, it comes back
// unchanged.
Problem shrink(const Problem& problem, const std::function<bool(const Problem&)>& still_fails) {
    Problem best = problem;
    auto attempt = [&](Problem candidate) {
        // Deletions can remove the highest variable, so the count is refreshed before the callback
        // sees the candidate.
        countVars(candidate);
        if (!still_fails(candidate)) return false;
        best = std::move(candidate);
        return true;
    };
    // Passes repeat until one changes nothing, as one deletion may make another possible. This
    // ends because each accepted candidate has fewer lines, fewer numbers or a lower bound.
    for (bool progress = true; progress;) {
        progress = false;
        // Large cuts come first: 10 lines are tried in chunks of 5, 2 and 1. After a success start
        // stays put, because the following lines have moved into its place.
        for (size_t chunk = std::max<size_t>(1, best.lines.size() / 2); chunk > 0; chunk /= 2)
            for (size_t start = 0; start < best.lines.size();) {
                Problem candidate = best;
                auto first = candidate.lines.begin() + long(start);
                candidate.lines.erase(first,
                                      first + long(std::min(chunk, best.lines.size() - start)));
                if (attempt(std::move(candidate)))
                    progress = true;
                else
                    start += chunk;
            }
        for (size_t i = 0; i < best.lines.size(); i++)
            for (const Line& smaller : smallerLines(best.lines[i])) {
                Problem candidate = best;
                candidate.lines[i] = smaller;
                if (attempt(std::move(candidate))) {
                    progress = true;
                    // The remaining candidates were made from the line just replaced; the next
                    // pass tries smaller forms of the new one.
                    break;
                }
            }
    }
    // New variable numbers may hide the failure, so this result too is kept only if still_fails
    // holds.
    attempt(renumbered(best));
    return best;
}

} // namespace kindsat::test
