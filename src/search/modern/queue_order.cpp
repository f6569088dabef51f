// The move-to-front queue of the focused mode (queue_order.h).
#include "search/modern/queue_order.h"

#include <algorithm>

namespace kindsat {

void QueueOrder::addVar(Var x) {
    // Variables must be added in index order, because these pushes create the slot x that enqueue
    // writes.
    prev.push(var_Undef);
    next.push(var_Undef);
    stamp.push(0);
    enqueue(x);
    // Nothing follows x now, so the pointer's rule holds whatever is assigned.
    search = x;
}

void QueueOrder::dequeue(Var x) {
    if (prev[x] != var_Undef)
        next[prev[x]] = next[x];
    else
        first = next[x];
    if (next[x] != var_Undef)
        prev[next[x]] = prev[x];
    else
        last = prev[x];
    prev[x] = next[x] = var_Undef;
}

void QueueOrder::enqueue(Var x) {
    prev[x] = last;
    next[x] = var_Undef;
    if (last != var_Undef)
        next[last] = x;
    else
        first = x;
    last = x;
    stamp[x] = ++stamps;
}

void QueueOrder::bump(Vec<Var>& vars) {
    // Sorting must come before any move, which changes stamps: with stamps at 9, variables stamped
    // 7, 3, 5 become 12, 10, 11.
    std::sort(vars.data, vars.data + vars.size(),
              [&](Var a, Var b) { return stamp[a] < stamp[b]; });
    for (int i = 0; i < vars.size(); i++) {
        Var x = vars[i];
        if (x == last) {
            // Already at the end, x needs no relinking.
            stamp[x] = ++stamps;
        } else {
            dequeue(x);
            enqueue(x);
        }
    }
}

} // namespace kindsat
