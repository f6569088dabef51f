#include "frontend/cubes.h"

#include <cstdio>

namespace kindsat {

Verdict solveCubes(Solver& S, const Vec<int>& cubes) {
    Vec<Lit> assumptions;
    int number = 0;
    for (int start = 0; start < cubes.size();) {
        int end = start;
        while (cubes[end] != 0) end++;
        assumptions.clear();
        readLits(S, cubes + start, end - start, assumptions);
        start = end + 1;
        Verdict verdict = verdictOf(S, S.solve(assumptions));
        std::printf("c cube %d %s\n", ++number, verdictName(verdict));
        if (verdict != Verdict::Unsatisfiable) return verdict;
    }
    return Verdict::Unsatisfiable;
}

} // namespace kindsat
