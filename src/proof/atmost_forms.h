// The linear form of an atmost line in a pseudo-Boolean proof: at most bound of size literals,
// written "sum of their negations >= size - bound", derived so that the counting refutation
// can add it up and the counters can define their variables by it.
#pragma once

#include <cstdint>

#include "global/lit.h"

namespace kindsat {

class AtMost;
class Solver;

// The form of a, an atmost line as the solver holds it (atmost_forms.cpp says how); gives the
// derived constraint's number.
int64_t atMostLineForm(Solver& S, const AtMost& a);
// The form of an atmost line recovered from clauses: every bound + 1 of its literals, negated,
// make a clause that unit propagation finds; gives the derived constraint's number.
int64_t recoveredLineForm(Solver& S, const Lit* lits, int size, int bound);

} // namespace kindsat
