/*
 * Solves zero-terminated cubes from one flat array in turn, ending at the first answer other than
 * unsatisfiable.
 */
#include "frontend/cubes.h"

#include <cstdio>

namespace kindsat {

Answer solveCubes(Solver& S, const Vec<int>& cubes) {
    Vec<Lit> assumptions;
    int number = 0;
    for (int start = 0; start < cubes.size();) {
        // In 1 -2 0 3 0 the cubes start at 0 and 3; the last needs its zero too.
        int end = start;
        while (cubes[end] != 0) end++;
        assumptions.clear();
        readLits(S, cubes + start, end - start, assumptions);
        start = end + 1;
        Answer answer = answerOf(S, S.solve(assumptions));
        std::printf("c cube %d %s\n", ++number, verdictName(answer));
        if (answer != Answer::Unsatisfiable) return answer;
    }
    return Answer::Unsatisfiable;
}

} // namespace kindsat
