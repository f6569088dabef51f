/*
 * Splits a list of zero-terminated cubes and solves them in turn, stopping at the first verdict
 * that is not unsatisfiable.
 */
#include "frontend/cubes.h"

#include <cstdio>

namespace kindsat {

Verdict solveCubes(const Vec<int>& cubes, const CubeSolve& solve) {
    int number = 0;
    for (int start = 0; start < cubes.size();) {
        // The last cube needs its 0 too: nothing else ends this scan.
        int end = start;
        while (cubes[end] != 0) end++;
        Verdict verdict = solve(std::span<const int>(cubes + start, size_t(end - start)));
        start = end + 1;
        std::printf("c cube %d %s\n", ++number, verdictName(verdict));
        if (verdict != Verdict::Unsatisfiable) return verdict;
    }
    // An empty list also ends here.
    return Verdict::Unsatisfiable;
}

Verdict solveUnder(Solver& S, std::span<const int> cube) {
    Vec<Lit> assumptions;
    readLits(S, cube.data(), int(cube.size()), assumptions);
    return verdictOf(S, S.solve(assumptions));
}

} // namespace kindsat
