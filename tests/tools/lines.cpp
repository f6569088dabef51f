/*
 * Generates problems for the tests and turns single lines into engine calls or file text. Both
 * random generators draw from an mt19937 seeded by the caller, so a failing seed can be run again.
 * Their results depend on the order of the draws, so adding or moving one changes the problems
 * behind every seed.
 */
#include "tools/lines.h"

#include <random>

namespace kindsat::test {

Error addLine(Engine& engine, const Line& line) {
    switch (line.kind) {
    case Kind::Clause:
        return engine.addClause(line.numbers);
    case Kind::AtMost:
        return engine.addAtMost(line.numbers);
    case Kind::Xor:
        return engine.addXor(line.numbers);
    case Kind::Matrix:
        return engine.addMatrix(line.numbers);
    }
    return {};
}

std::string lineText(const Line& line) {
    // Indexed by the value of kind, so the words must keep the order of the enum.
    static const char* const words[] = {"", "xatmost ", "xxor ", "xmatrix "};
    std::string text = words[int(line.kind)];
    for (int d : line.numbers) text += std::to_string(d) + " ";
    return text + "0";
}

std::vector<Line> randomLines(uint32_t seed, int vars, int count) {
    std::mt19937 random(seed);
    auto lit = [&] {
        int x = int(1 + random() % vars);
        return random() % 2 ? x : -x;
    };
    std::vector<Line> lines;
    while (int(lines.size()) < count) {
        // Picks 0, 1 and 2 give one special kind each; the other seven in ten give clauses.
        int pick = int(random() % 10);
        if (pick == 0)
            lines.push_back(
                {Kind::AtMost, {int(1 + random() % 3), lit(), lit(), lit(), lit(), lit()}});
        else if (pick == 1)
            lines.push_back({Kind::Xor, {lit(), lit(), lit()}});
        else if (pick == 2) {
            // Sixteen numbers in all: the leading 3, three literals and twelve entries from 1 to
            // 3.
            Line matrix{Kind::Matrix, {3, lit(), lit(), lit()}};
            for (int entry = 0; entry < 12; entry++)
                matrix.numbers.push_back(int(1 + random() % 3));
            lines.push_back(matrix);
        } else
            lines.push_back({Kind::Clause, {lit(), lit(), lit()}});
    }
    return lines;
}

Clauses pigeonHole(int pigeons, int holes) {
    // With 5 holes, pigeon 2 in hole 3 is variable (2 - 1) * 5 + 3 = 8.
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
            // Rejects a variable already present with either sign; with fewer than three variables
            // the loop would never end.
            for (int lit : clause) fresh = fresh && lit != x && lit != -x;
            if (fresh) clause.push_back(random() % 2 ? x : -x);
        }
    return result;
}

} // namespace kindsat::test
