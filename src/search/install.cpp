/*
 * Switches the solver to the wanted search, keeping the present one when its kind already matches.
 */
#include "search/install.h"

#include "search/classic/search.h"
#include "search/modern/search.h"

namespace kindsat {

void installSearch(Solver& S, Search kind) {
    if (S.search != nullptr && S.search_kind == kind) return;
    if (S.search != nullptr) {
        S.backtrackTo(0);
        // Must precede the delete: ClassicSearch's destructor unwatches nothing, so learnt clauses
        // it still held would leave dangling watches.
        S.search->handOver();
        delete S.search;
    }
    S.search_kind = kind;
    if (kind == Search::Classic)
        S.search = new ClassicSearch(S);
    else
        S.search = new ModernSearch(S);
}

} // namespace kindsat
