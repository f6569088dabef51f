// The running search as the kernel sees it. The kernel owns one search at a time and reaches
// it only through this interface; the searches (src/search) are installed from outside, by the
// program and the library, so the kernel knows neither of them.
#pragma once

#include "global/lit.h"
#include "global/vec.h"

namespace kindsat {

class Searcher {
  public:
    // The solver goes with the search: what it holds is freed, nothing is unwatched.
    virtual ~Searcher() = default;
    // True with the model set, false when unsatisfiable under the assumptions
    // (failed_assumptions) or stopped (stopped); ends at level 0.
    virtual bool solve(Vec<Lit>& assumptions) = 0;
    // The kernel has just created variable x.
    virtual void addVar(Var x) = 0;
    // At level 0, before a clause, a kind line or an assumption names lits: a search that took
    // variables out of the problem gives them back first.
    virtual void aboutToName(const Vec<Lit>&) {}
    // At level 0, before another search takes over: every variable is back in the problem and
    // no clause of this search is left in the kernel's lists.
    virtual void handOver() = 0;
};

} // namespace kindsat
