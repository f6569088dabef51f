// Subsumption among the learnt clauses, after each reduction: a learnt clause that holds all
// literals of another learnt clause is implied by it and goes. Clauses are taken by size, each
// kept one filed under its literal with the fewest filed clauses, so a clause is checked
// against the smaller ones that share a literal with it.
#include "constraints/clause.h"
#include "global/sort.h"
#include "search/modern/search.h"

namespace kindsat {

// Enough for the learnt clauses of a reduction interval, little against the search.
static constexpr int64_t subsume_steps = 2000000;

void ModernSearch::subsumeLearnts() {
    Vec<Clause*> order;
    for (int i = 0; i < learnts.size(); i++) order.push(learnts[i]);
    sort(order, [](Clause* x, Clause* y) { return x->size() < y->size(); });
    // The filed clauses by literal, one list for each literal that has any: a list for every
    // literal would take 16 bytes a literal (8 MB on 250,000 variables) for a thousand
    // clauses. slot holds 1 + the list's index, 0 for a literal without one.
    Vec<Vec<Clause*>> filed;
    Vec<int> filed_codes;
    Vec<int>& slot = S.list_scratch;
    slot.growTo(2 * S.varCount(), 0);
    auto filedCount = [&](Lit l) {
        return slot[index(l)] == 0 ? 0 : filed[slot[index(l)] - 1].size();
    };
    lit_stamp.growTo(2 * S.varCount(), 0);
    Vec<Clause*> marked;
    int64_t steps = 0;
    for (int i = 0; i < order.size() && steps < subsume_steps; i++) {
        Clause* c = order[i];
        stamp++;
        for (int k = 0; k < c->size(); k++) lit_stamp[index(c->data[k])] = stamp;
        bool subsumed = false;
        for (int k = 0; k < c->size() && !subsumed; k++) {
            if (slot[index(c->data[k])] == 0) continue;
            Vec<Clause*>& candidates = filed[slot[index(c->data[k])] - 1];
            for (int m = 0; m < candidates.size() && !subsumed; m++) {
                Clause* d = candidates[m];
                steps += d->size();
                int q = 0;
                while (q < d->size() && lit_stamp[index(d->data[q])] == stamp) q++;
                subsumed = q == d->size();
            }
        }
        if (subsumed && !c->isReason(S)) {
            c->garbage = true;
            marked.push(c);
            continue;
        }
        int best = 0;
        for (int k = 1; k < c->size(); k++)
            if (filedCount(c->data[k]) < filedCount(c->data[best])) best = k;
        int code = index(c->data[best]);
        if (slot[code] == 0) {
            filed.push();
            filed_codes.push(code);
            slot[code] = filed.size();
        }
        filed[slot[code] - 1].push(c);
    }
    for (int i = 0; i < filed_codes.size(); i++) slot[filed_codes[i]] = 0;
    if (marked.size() == 0) return;
    S.stats.subsumed += marked.size();
    collectGarbage(marked);
    freeMarkedLearnts();
}

} // namespace kindsat
