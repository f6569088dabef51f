// Construction, destruction and the creation of variables.
#include "solver/solver.h"

#include <cstdint>

#include "constraints/clause.h"
#include "global/memory.h"

namespace kindsat {

// What the tables hold for each variable: two watch lists and an undo list, the reason,
// value (and one per literal), level, and a search's: the activity, the order's position, entry and
// entry's activity, the analysis mark, the model, and the root sweep's and watchClauses' scratch
// per watch list.
static constexpr int64_t bytes_per_var = 3 * sizeof(Vec<Constraint*>) + sizeof(Constraint*) +
                                         3 * sizeof(signed char) + sizeof(int) + sizeof(double) +
                                         2 * sizeof(int) + sizeof(double) + sizeof(char) +
                                         sizeof(TruthValue) + 2 * sizeof(int);

// The tables grow by doubling, so their blocks can hold twice the variables.
Solver::Solver() : max_vars(memoryLimit() / (2 * bytes_per_var)) {}

// The solver owns every constraint and the search; the lists die with it, so nothing is
// unwatched.
Solver::~Solver() {
    delete search;
    for (int i = 0; i < constraints.size(); i++) constraints[i]->remove(*this, true);
}

bool Solver::solve() {
    Vec<Lit> assumptions;
    return solve(assumptions);
}

bool Solver::solve(Vec<Lit>& assumptions) {
    KS_CHECK("solver", search != nullptr);
    return search->solve(assumptions);
}

Var Solver::addVar() {
    Var v = varCount();
    watches.push();
    watches.push();
    undo_lists.push();
    reason.push(nullptr);
    assigns.push(0);
    values.push(0);
    values.push(0);
    level.push(-1);
    trail_pos.push(-1);
    if (search != nullptr) search->addVar(v);
    return v;
}

// Watches constraints[first..], clauses built while defer_watches was set, as buildClause would
// have one clause after the other, so every list holds the same entries in the same order; but
// each list grows once, to its exact size, and the lists are filled in one pass.
void Solver::watchClauses(int first) {
    // Only the lists that get entries are touched, and the counts are zero again at the end:
    // clause lines between lines of other kinds come here in many small runs.
    Vec<int>& counts = list_scratch;
    counts.growTo(watches.size(), 0);
    for (int i = first; i < constraints.size(); i++) {
        Clause* c = static_cast<Clause*>(constraints[i]);
        counts[index(~c->data[0])]++;
        counts[index(~c->data[1])]++;
    }
    for (int i = first; i < constraints.size(); i++) {
        Clause* c = static_cast<Clause*>(constraints[i]);
        for (int w = 0; w < 2; w++) {
            int l = index(~c->data[w]);
            if (counts[l] == 0) continue;
            watches[l].reserve(watches[l].size() + counts[l]);
            counts[l] = 0;
        }
    }
    for (int i = first; i < constraints.size(); i++) {
        Clause* c = static_cast<Clause*>(constraints[i]);
        watches[index(~c->data[0])].push(c);
        watches[index(~c->data[1])].push(c);
    }
}

} // namespace kindsat
