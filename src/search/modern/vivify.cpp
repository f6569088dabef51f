// Vivification of learnt clauses: at level 0, the negations of a clause's literals are assumed
// one by one with the clause itself unwatched. A conflict, or a literal of the clause becoming
// true, shows that the literals assumed so far (with the true one) already form an implied
// clause; literals found false are dropped. The shorter clause replaces the old one. Only the
// core and middle tiers are tried, each clause once, within a tenth of the search's
// propagations.
#include "constraints/clause.h"
#include "search/modern/search.h"

namespace kindsat {

// Vivification takes one propagation in this many of the search's since the last: it shortens
// a few clauses a round, which pays only while it stays cheap beside the search.
constexpr int64_t vivify_share = 10;

static void unwatch(Vec<Watch>& ws, Clause* c) {
    int j = 0;
    for (int i = 0; i < ws.size(); i++)
        if (ws[i].clause() != c) ws[j++] = ws[i];
    ws.shrink(ws.size() - j);
}

// The literals of c that vivification keeps, in out; false when c is satisfied at level 0.
// Either way the assumptions are taken back: a clause vivified above them would follow from
// them, not from the problem.
bool ModernSearch::vivifyClause(Clause* c, Vec<Lit>& out) {
    out.clear();
    bool satisfied = false;
    for (int k = 0; k < c->size(); k++) {
        Lit l = c->data[k];
        TruthValue v = S.value(l);
        if (v == l_True) {
            satisfied = S.level[var(l)] == 0;
            out.push(l); // implied by the negations assumed before it
            break;
        }
        if (v == l_False) continue;
        out.push(l);
        S.level_marks.push(S.trail.size());
        mustHold(S.bind(~l));
        if (propagate() != nullptr) break;
    }
    backtrack(0, false);
    return !satisfied;
}

bool ModernSearch::vivifyDue() const { return vivify_due; }

bool ModernSearch::vivify() {
    KS_CHECK("solver", S.decisionLevel() == 0);
    vivify_due = false;
    int64_t budget =
        S.stats.propagations + (S.stats.propagations - vivify_propagations) / vivify_share;
    Vec<Lit> kept;
    for (int i = 0; i < learnts.size() && S.stats.propagations < budget; i++) {
        Clause* c = learnts[i];
        if (c->vivified() || c->glue() > middle_glue || c->isReason(S)) continue;
        c->vivified() = 1;
        unwatch(watches[index(~c->data[0])], c);
        unwatch(watches[index(~c->data[1])], c);
        bool useful = vivifyClause(c, kept);
        if (useful && kept.size() == c->size()) {
            watch(c);
            continue;
        }
        c->garbage = true;
        if (!useful) continue;
        S.stats.vivified++;
        if (kept.size() == 0) {
            S.ok = false;
            S.proofEmpty(nullptr);
            break;
        }
        int g = int(c->glue()) < kept.size() ? int(c->glue()) : kept.size();
        Clause* shorter = newLearnt(kept, g);
        if (shorter != nullptr) {
            shorter->vivified() = 1;
            continue;
        }
        mustHold(S.bind(kept[0]));
        if (Reason* confl = propagate()) {
            S.ok = false;
            S.proofEmpty(confl);
            break;
        }
    }
    vivify_propagations = S.stats.propagations;
    freeMarkedLearnts();
    return S.ok;
}

} // namespace kindsat
