// Construction, destruction and the creation of variables.
#include "solver/solver.h"

#include "constraints/clause.h"

namespace kindsat {

Solver::Solver() : var_order(assigns, activity) {}

// The solver owns every constraint; the lists die with it, so nothing is unwatched.
Solver::~Solver() {
    for (int i = 0; i < learnts.size(); i++) learnts[i]->remove(*this, true);
    for (int i = 0; i < constraints.size(); i++) constraints[i]->remove(*this, true);
}

Var Solver::addVar(bool decision_var) {
    Var v = varCount();
    watches.push();
    watches.push();
    undo_lists.push();
    reason.push(nullptr);
    assigns.push(0);
    level.push(-1);
    activity.push(0.0);
    var_order.addVar(decision_var);
    return v;
}

} // namespace kindsat
