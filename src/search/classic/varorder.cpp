#include "search/classic/varorder.h"

#include "global/sort.h"

namespace kindsat {

VarOrder::VarOrder(const Vec<signed char>& assigns, const Vec<double>& activity)
    : assigns(assigns), activity(activity), seed(initial_seed) {}

void VarOrder::addVar(bool decision_var) {
    Var v = position.size();
    position.push(decision_var ? order.size() : -1);
    if (!decision_var) return;
    order.push(v);
    order_activity.push(activity[v]);
}

// One insertion step toward the front: x passes only strictly less active variables, so among
// equal activities the earlier one stays first.
void VarOrder::update(Var x) {
    if (!inOrder(x)) return;
    int i = position[x];
    double a = activity[x];
    while (i > 0 && order_activity[i - 1] < a) {
        Var passed = order[i - 1];
        order[i] = passed;
        order_activity[i] = order_activity[i - 1];
        position[passed] = i; // one place back: a store, not an increment
        i--;
    }
    order[i] = x;
    order_activity[i] = a;
    position[x] = i;
    // A learnt or imported clause bumps variables that are not assigned yet.
    if (assigns[x] == 0 && i < scan_pos) scan_pos = i;
}

// The same product as the variables' table gets, so the two stay equal.
void VarOrder::rescale(double factor) {
    for (int i = 0; i < order_activity.size(); i++) order_activity[i] *= factor;
}

Var VarOrder::select(double random_choice_rate) {
    double r = randomFraction(seed);
    // With no decision variable there is nothing to pick at random; the scan then finds none.
    if (r < random_choice_rate && order.size() > 0) {
        Var next = order[randomIndex(seed, order.size())];
        KS_CHECK("varorder", next >= 0 && next < assigns.size());
        if (assigns[next] == 0) return next;
    }
    for (int i = scan_pos; i < order.size(); i++)
        if (assigns[order[i]] == 0) {
            scan_pos = i;
            return order[i];
        }
    return var_Undef;
}

} // namespace kindsat
