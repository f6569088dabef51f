/*
 * Builds clause problems as lists of signed numbers and feeds them to a solver or to the problem
 * tools. Clauses enter the solver one at a time, each leaving its verdict in S.ok, and root
 * simplification runs only if none failed. The generators return plain lists and touch no solver.
 * circuitMiter relies on two randomCircuit calls with one seed making the same draws.
 */
#include "support/cnf.h"

#include <cstdlib>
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
        // Tested before each clause, so after a failed one no further clause is created and the
        // root simplification is skipped.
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
    // Each pigeon owns a run of consecutive variables: with 3 holes, pigeon 2 in hole 1 is (2 - 1)
    // * 3 + 1 = 4.
    auto sits = [holes](int p, int h) { return (p - 1) * holes + h; };
    Clauses clauses;
    for (int p = 1; p <= pigeons; p++) {
        clauses.emplace_back();
        for (int h = 1; h <= holes; h++) clauses.back().push_back(sits(p, h));
    }
    // q starts past p, so each pair meets once per hole: 4 pigeons and 3 holes give 3 * 6 = 18
    // binary clauses.
    for (int h = 1; h <= holes; h++)
        for (int p = 1; p <= pigeons; p++)
            for (int q = p + 1; q <= pigeons; q++) clauses.push_back({-sits(p, h), -sits(q, h)});
    return clauses;
}

Clauses pigeonHoleUncounted(int pigeons, int holes) {
    Clauses clauses = pigeonHole(pigeons, holes);
    // The first two variables past the grid, 13 and 14 for 4 pigeons and 3 holes. Whatever a is,
    // one of the two clauses below forces z false, so the widened clause is as strong as before.
    int z = pigeons * holes + 1, a = z + 1;
    clauses[0].push_back(z);
    clauses.push_back({-z, a});
    clauses.push_back({-z, -a});
    return clauses;
}

Clauses random3Cnf(uint32_t seed, int vars, int clauses) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> variable(1, vars);
    Clauses result(clauses);
    // A draw that repeats a variable is thrown away and drawn again, so vars must be at least 3 or
    // the inner loop never ends.
    for (std::vector<int>& clause : result)
        while (clause.size() < 3) {
            int x = variable(random);
            bool fresh = true;
            for (int lit : clause) fresh = fresh && lit != x && lit != -x;
            if (fresh) clause.push_back(random() % 2 ? x : -x);
        }
    return result;
}

Clauses randomCircuit(uint32_t seed, int inputs, int gates, int first_gate) {
    std::mt19937 random(seed);
    Clauses clauses;
    auto earlier = [&](int gate) {
        int pick = int(random() % unsigned(inputs + gate));
        // With 3 inputs and first_gate 4, gate 2 picks from 0 .. 4: 0 to 2 are inputs 1 to 3, and
        // 4 becomes 4 + 4 - 3 = 5, the gate just before it.
        int x = pick < inputs ? pick + 1 : first_gate + pick - inputs;
        return random() % 2 ? x : -x;
    };
    for (int g = 0; g < gates; g++) {
        int y = first_gate + g, a = earlier(g), b = earlier(g), c = earlier(g);
        if (std::abs(a) == std::abs(b)) b = std::abs(b) == 1 ? 2 : 1; // two inputs at least
        // Zero stands for no third literal. This must follow the change to b above, since c is
        // compared with the final b.
        if (std::abs(c) == std::abs(a) || std::abs(c) == std::abs(b)) c = 0;
        switch (random() % 5) {
        case 0: // y = a
            clauses.insert(clauses.end(), {{-y, a}, {y, -a}});
            break;
        case 1: { // y = a & b (& c)
            std::vector<int> all = {y, -a, -b};
            clauses.insert(clauses.end(), {{-y, a}, {-y, b}});
            if (c != 0) {
                all.push_back(-c);
                clauses.push_back({-y, c});
            }
            clauses.push_back(all);
            break;
        }
        case 2: // y = a | b
            clauses.insert(clauses.end(), {{-y, a, b}, {y, -a}, {y, -b}});
            break;
        case 3: // y = a ^ b (^ c)
            // Each bit of signs flips one literal, so all 8 or 16 sign patterns come up and half
            // of them are kept.
            for (int signs = 0; signs < (c != 0 ? 16 : 8); signs++) {
                std::vector<int> clause = {signs & 1 ? -y : y, signs & 2 ? -a : a,
                                           signs & 4 ? -b : b};
                if (c != 0) clause.push_back(signs & 8 ? -c : c);
                int negations = 0;
                for (int l : clause) negations += l < 0;
                // y ^ a ^ b ^ c is false: every clause has an odd number of negations.
                if (negations % 2 == 1) clauses.push_back(clause);
            }
            break;
        default: // y = c ? a : b, c an input where no third literal was drawn
            // At most two inputs are taken by a and b, so one of 1, 2 and 3 is free; that is why
            // three inputs are needed.
            for (int x = 1; c == 0; x++)
                if (x != std::abs(a) && x != std::abs(b)) c = x;
            clauses.insert(clauses.end(), {{-y, -c, a}, {-y, c, b}, {y, -c, -a}, {y, c, -b}});
        }
    }
    return clauses;
}

Clauses circuitMiter(uint32_t seed, int inputs, int gates) {
    Clauses clauses = randomCircuit(seed, inputs, gates, inputs + 1);
    Clauses copy = randomCircuit(seed, inputs, gates, inputs + gates + 1);
    clauses.insert(clauses.end(), copy.begin(), copy.end());
    // The last gate of each copy, 8 and 13 for 3 inputs and 5 gates. The clauses ask for exactly
    // one of them to be true, while equal gates over shared inputs must agree.
    int first = inputs + gates, second = inputs + 2 * gates;
    clauses.insert(clauses.end(), {{first, second}, {-first, -second}});
    return clauses;
}

} // namespace kindsat::test
