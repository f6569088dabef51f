#include "support/cnf.h"

#include <random>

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
    S.simplifyAtRoot();
    return S.isOk();
}

std::vector<int> modelOf(const Solver& S) {
    std::vector<int> model;
    for (int x = 0; x < S.model.size(); x++) model.push_back(asInt(S.model[x]));
    return model;
}

tools::Problem clauseProblem(const Clauses& clauses) {
    tools::Problem problem;
    for (const std::vector<int>& clause : clauses)
        problem.lines.push_back(tools::Line{Kind::Clause, clause});
    tools::countVars(problem);
    return problem;
}

Clauses pigeonHole(int pigeons, int holes) {
    auto sits = [holes](int p, int h) { return (p - 1) * holes + h; };
    Clauses clauses;
    for (int p = 1; p <= pigeons; p++) {
        clauses.emplace_back();
        for (int h = 1; h <= holes; h++) clauses.back().push_back(sits(p, h));
    }
    for (int h = 1; h <= holes; h++)
        for (int p = 1; p <= pigeons; p++)
            for (int q = p + 1; q <= pigeons; q++) clauses.push_back({-sits(p, h), -sits(q, h)});
    return clauses;
}

Clauses random3Cnf(uint32_t seed, int vars, int clauses) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> variable(1, vars);
    Clauses result(clauses);
    for (std::vector<int>& clause : result)
        while (clause.size() < 3) {
            int x = variable(random);
            bool fresh = true;
            for (int lit : clause) fresh = fresh && lit != x && lit != -x;
            if (fresh) clause.push_back(random() % 2 ? x : -x);
        }
    return result;
}

} // namespace kindsat::test
