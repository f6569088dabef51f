/*
 * Moves clause problems between text, plain int vectors and a Solver. addProblem puts each vector
 * through addClause, whose result lands in S.ok and stops the loop before the next clause; readCnf
 * produces the same vectors from a file. satisfiesAll checks them against a model of 1 and -1
 * entries, the form in which modelOf and printedModel return one.
 */
#include "tools/cnf.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kindsat::test {

Clause* addClause(Solver& S, const std::vector<int>& numbers) {
    Clause prototype;
    Vec<int> ints;
    for (int d : numbers) ints.push(d);
    Constraint* out = nullptr;
    S.ok = prototype.create(S, ints, &out);
    if (out != nullptr) S.constraints.push(out);
    return static_cast<Clause*>(out);
}

bool addProblem(Solver& S, const Clauses& clauses) {
    for (const std::vector<int>& c : clauses) {
        if (!S.ok) return false;
        addClause(S, c);
    }
    // Also reached when the last clause cleared ok, since the loop tests ok only before adding.
    S.simplifyAtRoot();
    return S.isOk();
}

Clauses readCnf(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    Clauses clauses;
    std::vector<int> clause;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        if (!(words >> word) || word[0] == 'c' || word[0] == 'p') continue;
        do {
            int d = std::stoi(word);
            // A 0 ends a clause, not the line end: "1 2" followed by "3 0" gives {1, 2, 3}.
            if (d != 0) {
                clause.push_back(d);
                continue;
            }
            clauses.push_back(clause);
            clause.clear();
        } while (words >> word);
    }
    return clauses;
}

std::vector<int> modelOf(const Solver& S) {
    std::vector<int> model;
    for (int x = 0; x < S.model.size(); x++) model.push_back(asInt(S.model[x]));
    return model;
}

std::vector<int> printedModel(const std::string& report) {
    size_t start = report.find("MODEL:\n");
    if (start == std::string::npos) return {};
    start += 7;
    // Without a closing newline find gives npos, and substr then takes the rest of the report.
    std::istringstream line(report.substr(start, report.find('\n', start) - start));
    std::vector<int> model;
    int value;
    char comma;
    while (line >> value >> comma) model.push_back(value);
    return model;
}

bool satisfiesAll(const std::vector<int>& model, const Clauses& clauses) {
    for (const std::vector<int>& c : clauses) {
        bool satisfied = false;
        for (int d : c) {
            // Literal -3 looks at model[2] and needs -1 there; a variable beyond the model
            // satisfies nothing.
            size_t x = size_t(std::abs(d)) - 1;
            if (x < model.size() && model[x] == (d > 0 ? 1 : -1)) satisfied = true;
        }
        if (!satisfied) return false;
    }
    return true;
}

} // namespace kindsat::test
