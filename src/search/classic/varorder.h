// The decision order: every decision variable in one array sorted by non-increasing activity,
// scanned from a resumable position, with a small chance of a random pick instead.
#pragma once

#include "global/lit.h"
#include "global/vec.h"

namespace kindsat {

class VarOrder {
  public:
    const Vec<signed char>& assigns;
    const Vec<double>& activity;
    Vec<int> position; // index in order, -1 for a variable that is never decided
    Vec<Var> order;
    // The activity of order[i], beside it: a move compares along one array, not through the
    // variables' table. Equal to that table's entry after every update and rescale.
    Vec<double> order_activity;
    double seed;
    // Every variable of order before scan_pos is assigned.
    int scan_pos = 0;

    VarOrder(const Vec<signed char>& assigns, const Vec<double>& activity);

    void addVar(bool decision_var);
    void update(Var x);
    // Follows the rescale of every activity by factor.
    void rescale(double factor);
    // Inline: every unbind calls it.
    void undo(Var x) {
        if (inOrder(x) && position[x] < scan_pos) scan_pos = position[x];
    }
    Var select(double random_choice_rate);
    bool inOrder(Var x) const { return position[x] != -1; }
};

} // namespace kindsat
