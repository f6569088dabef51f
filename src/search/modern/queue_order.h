// The focused mode's decision order: a queue of the variables in the order they were last
// bumped (variable move-to-front, Ryan 2004; as Biere and Fröhlich 2015 evaluate it), where a
// conflict's variables move to the end, most recently bumped last, keeping their order among
// themselves. The next decision is the last unassigned variable; a pointer remembers where the
// search for it stopped, since every variable after it is assigned, and unassigning moves it back
// to a later variable. On problems whose conflicts keep meeting new variables (clique colouring)
// this follows the current conflicts more closely than the activity heap's decayed sums.
#pragma once

#include <cstdint>

#include "global/lit.h"
#include "global/vec.h"

namespace kindsat {

class QueueOrder {
  public:
    Vec<Var> prev, next; // var_Undef at the ends
    Vec<int64_t> stamp;  // the order: a later variable has a larger stamp
    Var first = var_Undef, last = var_Undef;
    Var search = var_Undef; // every variable after it is assigned

    void addVar(Var x);
    // Moves the variables of vars to the end, in the order of their stamps; vars is reordered.
    // They are assigned (a conflict's), so the search pointer stays; backtracking moves it.
    void bump(Vec<Var>& vars);
    void unassigned(Var x) {
        if (search == var_Undef || stamp[x] > stamp[search]) search = x;
    }
    // Every variable counts as unassigned again (after changes at the root).
    void reset() { search = last; }

  private:
    int64_t stamps = 0;
    void dequeue(Var x);
    void enqueue(Var x);
};

} // namespace kindsat
