#include "constraints/atmost.h"

#include "constraints/fold.h"

namespace kindsat {

// A bound of 0 cannot be written (0 ends the list), so an empty list has no bound at all.
bool AtMost::checkLine(Solver& S, const Vec<int>& ints) {
    if (ints.size() > 0) return true;
    S.malformed = "An atmost constraint needs a bound";
    return false;
}

bool AtMost::create(Solver& S, Vec<int>& ints, Constraint** out) {
    *out = nullptr;
    if (!checkLine(S, ints)) return false;
    int n = ints[0];
    KS_CHECK("constraints", S.decisionLevel() == 0);
    Vec<Lit> ps, fixed;
    if (!readLits(S, ints + 1, ints.size() - 1, ps)) return false;
    Folded f = foldAtRoot(S, ps, &fixed);
    // Both the true literals and the pairs use up the bound; below 0 nothing can satisfy it.
    int64_t rest = int64_t(n) - f.true_count - f.pair_count;
    if (rest < 0) return false;
    n = int(rest);
    int m = ps.size();
    if (n >= m) return true;
    if (n == 0) {
        for (int k = 0; k < m; k++)
            if (!S.bind(~ps[k])) return false;
        return true;
    }
    AtMost* c = allocateWithTail<AtMost>((m + n + 1 + fixed.size()) * sizeof(Lit));
    c->bound = n;
    c->trueCount = 0;
    c->size = m;
    c->line = S.lines + 1;
    c->fixed_count = fixed.size();
    for (int k = 0; k < fixed.size(); k++) c->lits[m + n + 1 + k] = fixed[k];
    for (int k = 0; k < m; k++) {
        c->lits[k] = ps[k];
        S.watches[index(ps[k])].push(c);
    }
    *out = c;
    return true;
}

void AtMost::remove(Solver& S, bool freeOnly) {
    if (!freeOnly)
        for (int k = 0; k < size; k++) removeFromWatchList(S.watches[index(lits[k])], this);
    this->~AtMost();
    safeFree(reinterpret_cast<char*>(this));
}

bool AtMost::propagate(Solver& S, Lit p, bool& keepWatch) {
    keepWatch = true;
    if (trueCount == bound) {
        counted()[bound] = p;
        return false;
    }
    counted()[trueCount++] = p;
    S.undo_lists[var(p)].push(this);
    if (trueCount != bound) return true;
    for (int i = 0; i < size; i++)
        if (S.value(lits[i]) == l_Undef && !S.bind(~lits[i], this)) return false;
    return true;
}

void AtMost::explain(Solver& S, Lit p, Vec<Lit>& reasonOut) {
    int taken = p == lit_Undef ? -1 : 0;
    for (int j = 0; j < size; j++)
        if (S.value(lits[j]) == l_True) {
            reasonOut.push(lits[j]);
            if (++taken == bound) return;
        }
}

// When the atmost forced ~p, the bound literals counted then were all true before p (the count
// stays as long as p is assigned); a conflict adds the one that met the full count.
void AtMost::explainBefore(Solver& S, Lit p, Vec<Lit>& reasonOut) {
    int needed = p == lit_Undef ? bound + 1 : bound;
    const Lit* c = counted();
    for (int j = 0; j < needed; j++) {
        KS_CHECK("constraints", S.value(c[j]) == l_True);
        reasonOut.push(c[j]);
    }
}

} // namespace kindsat
