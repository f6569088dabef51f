// Moves the classic search's learnt clauses into a fresh arena, in the order of the watch
// lists, so that the clauses one list visits lie next to each other: a visit then mostly
// finds its clause in a line already fetched or about to be, instead of one allocation
// scattered among those freed by earlier reductions. The same pass drops the entries of the
// clauses the reduction took out (marked garbage), one pass per list instead of a search per
// entry. The lists keep their other entries and their order; only the addresses change, and
// nothing the search decides depends on them.
#include "constraints/clause.h"
#include "search/classic/search.h"

namespace kindsat {

static bool inLearntArena(Reason* c) {
    return c->kind() == Kind::Clause && static_cast<Clause*>(c)->in_learnt_arena;
}

void ClassicSearch::compactLearnts() {
    Arena fresh;
    for (int l = 0; l < S.watches.size(); l++) {
        Vec<Constraint*>& ws = S.watches[l];
        S.unwatch_work += ws.size();
        int j = 0;
        for (int i = 0; i < ws.size(); i++) {
            if (!inLearntArena(ws[i])) {
                ws[j++] = ws[i];
                continue;
            }
            Clause* old = static_cast<Clause*>(ws[i]);
            if (old->garbage) continue; // dropped by the reduction: its entries go here
            // A moved clause's dead flag says so; live clauses are never dead outside the
            // root sweep.
            if (!old->dead) {
                old->moveTo(fresh);
                old->dead = true;
            }
            ws[j++] = Clause::forwarded(old);
        }
        ws.shrink(ws.size() - j);
    }
    for (int x = 0; x < S.reason.size(); x++)
        if (S.reason[x] != nullptr && inLearntArena(S.reason[x]))
            S.reason[x] = Clause::forwarded(static_cast<Clause*>(S.reason[x]));
    for (int i = 0; i < learnts.size(); i++) learnts[i] = Clause::forwarded(learnts[i]);
    learnt_arena.swap(fresh);
}

} // namespace kindsat
