// Shrinking of a learnt clause (Fleury and Biere 2021, "Efficient All-UIP Learned Clause
// Minimization"): the literals that one lower decision level contributes are replaced by a single
// literal of that level that implies them all, the level's first unique implication point, when
// the walk back to it on the trail meets besides that level's literals only literals of the clause
// or literals the clause implies (the minimisation's test). The clause keeps its glue and gets
// shorter; on pigeon-hole-like problems, where one level adds many literals, this pays most.
#include <algorithm>

#include "search/modern/search.h"

namespace kindsat {

void ModernSearch::shrink(Vec<Lit>& learnt, uint32_t levels) {
    // By level from the highest, and within a level from the last assigned; the analysis relies
    // on the first of them being of the backjump level.
    std::sort(learnt.data + 1, learnt.data + learnt.size(), [&](Lit a, Lit b) {
        int la = S.level[var(a)], lb = S.level[var(b)];
        if (la != lb) return la > lb;
        return S.trailPosition(var(a)) > S.trailPosition(var(b));
    });
    int j = 1;
    for (int i = 1; i < learnt.size();) {
        int end = i + 1;
        while (end < learnt.size() && S.level[var(learnt[end])] == S.level[var(learnt[i])]) end++;
        Lit uip = end - i > 1 ? blockUip(learnt.data + i, end - i, levels) : lit_Undef;
        if (uip != lit_Undef) {
            learnt[j++] = ~uip;
            bumpVar(var(uip));
        } else {
            for (int k = i; k < end; k++) learnt[j++] = learnt[k];
        }
        i = end;
    }
    S.stats.shrunk += learnt.size() - j;
    learnt.shrink(learnt.size() - j);
}

// The true literal of the block's level that implies the negations of the n block literals (the
// first by trail position), or lit_Undef when the walk meets a literal it cannot account for. The
// block's walk marks its variables with the second bit of seen; the first bit keeps meaning "in the
// clause or implied by it".
Lit ModernSearch::blockUip(const Lit* block, int n, uint32_t levels) {
    int level = S.level[var(block[0])];
    for (int k = 0; k < n; k++) {
        seen[var(block[k])] |= 2;
        block_vars.push(var(block[k]));
    }
    int open = n;
    Lit uip = lit_Undef;
    for (int index = S.trailPosition(var(block[0]));; index--) {
        Lit t = S.trail[index];
        if (!(seen[var(t)] & 2)) continue;
        if (--open == 0) {
            uip = t;
            break;
        }
        int from = reason_lits.size();
        reasonOf(t, reason_lits, false);
        int to = reason_lits.size();
        bool implied = true;
        for (int k = from; k < to && implied; k++) {
            Lit r = reason_lits[k];
            Var y = var(r);
            if (S.level[y] == level) {
                if (!(seen[y] & 2)) {
                    seen[y] |= 2;
                    block_vars.push(y);
                    open++;
                }
            } else if (S.level[y] != 0 && !(seen[y] & 1)) {
                implied = S.reason[y] != nullptr && (levelBit(S.level[y]) & levels) &&
                          redundant(r, levels);
                if (implied) {
                    seen[y] |= 1;
                    to_clear.push(y);
                }
            }
        }
        reason_lits.shrink(reason_lits.size() - from);
        if (!implied) break;
    }
    for (int k = 0; k < block_vars.size(); k++) seen[block_vars[k]] &= ~2;
    block_vars.clear();
    return uip;
}

} // namespace kindsat
