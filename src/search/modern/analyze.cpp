// Conflict analysis of the modern search on the intact trail: resolution back to the first
// unique implication point, walking the trail by index instead of undoing it, so every reason
// is read with explainBefore. The learnt clause is then minimised recursively (a literal goes
// when its reasons lead back to the clause's other literals only) and shrunk (shrink.cpp),
// and its glue, the number of its decision levels, is counted.
#include <cstdio>

#include "constraints/clause.h"
#include "search/modern/search.h"

namespace kindsat {

void ModernSearch::reasonOf(Lit t, Vec<Lit>& out, bool resolved) {
    Reason* from = S.reason[var(t)];
    if (from->kind() == Kind::Clause) {
        Clause* c = static_cast<Clause*>(from);
        if (c->data[0] == t) {
            for (int i = 1; i < c->size(); i++) out.push(~c->data[i]);
        } else {
            KS_CHECK("solver", c->size() == 2 && c->data[1] == t);
            out.push(~c->data[0]);
        }
        if (resolved && c->learnt()) {
            bumpClause(c);
            // A clause that now spans fewer levels moves up its tier.
            if (c->glue() > core_glue) {
                uint32_t g = uint32_t(glue(c->data, c->size()));
                if (g < c->glue()) c->glue() = g;
            }
        }
    } else {
        int start = out.size();
        from->explainBefore(S, t, out);
        S.proofReason(t, out.data + start, out.size() - start);
    }
}

int ModernSearch::analyze(Reason* confl, Vec<Lit>& learnt) {
    learnt.clear();
    learnt.push(lit_Undef); // the asserting literal, written at the end
    int current = S.decisionLevel();
    int path_count = 0;
    int index = S.trail.size() - 1;
    Lit p = lit_Undef;
    reason_lits.clear();
    linear_met = takesPartLinearly(confl);
    confl->explainBefore(S, lit_Undef, reason_lits);
    if (confl->kind() != Kind::Clause)
        S.proofReason(lit_Undef, reason_lits.data, reason_lits.size());
    else if (static_cast<Clause*>(confl)->learnt())
        bumpClause(static_cast<Clause*>(confl));
    for (;;) {
        for (int k = 0; k < reason_lits.size(); k++) {
            Lit q = reason_lits[k];
            Var x = var(q);
            if (seen[x] || S.level[x] == 0) continue;
            KS_CHECK("solver", S.value(q) == l_True);
            seen[x] = 1;
            to_clear.push(x);
            bumpVar(x);
            if (S.level[x] == current)
                path_count++;
            else
                learnt.push(~q);
        }
        KS_CHECK("solver", path_count > 0);
        while (!seen[var(S.trail[index])]) index--;
        p = S.trail[index--];
        seen[var(p)] = 0;
        if (--path_count == 0) break;
        reason_lits.clear();
        linear_met |= takesPartLinearly(S.reason[var(p)]);
        reasonOf(p, reason_lits, true);
    }
    learnt[0] = ~p;

    uint32_t levels = 0;
    for (int i = 1; i < learnt.size(); i++) levels |= levelBit(S.level[var(learnt[i])]);
    int j = 1;
    for (int i = 1; i < learnt.size(); i++) {
        Var x = var(learnt[i]);
        if (S.reason[x] == nullptr || !redundant(~learnt[i], levels)) learnt[j++] = learnt[i];
    }
    learnt.shrink(learnt.size() - j);
    // Shrinking orders the literals after the asserting one by level from the highest: the
    // second is of the backjump level, and the clause's second watch.
    shrink(learnt, levels);
    if (queue_bumped.size() > 0) {
        queue.bump(queue_bumped);
        queue_bumped.clear();
    }
    for (int i = 0; i < to_clear.size(); i++) seen[to_clear[i]] = 0;
    to_clear.clear();
    if (S.verbosity >= 2) {
        S.tracePrefix();
        std::printf("Learnt {");
        for (int k = 0; k < learnt.size(); k++)
            std::printf(" %sx%d", signText(learnt[k]), var(learnt[k]));
        std::printf(" } at level %d\n", learnt.size() > 1 ? S.level[var(learnt[1])] : 0);
    }
    return glue(learnt, learnt.size());
}

// Whether the true literal t follows from the literals marked seen: a depth-first walk over
// reasons that fails at a decision or at a level the clause does not have. Literals found
// redundant stay marked, so later walks stop at them; a failed walk unmarks what it marked.
bool ModernSearch::redundant(Lit t, uint32_t levels) {
    stack.clear();
    stack.push(t);
    int top = to_clear.size();
    while (stack.size() > 0) {
        Lit q = stack.last();
        stack.pop();
        int from = reason_lits.size();
        reasonOf(q, reason_lits, false);
        for (int k = from; k < reason_lits.size(); k++) {
            Lit r = reason_lits[k];
            Var x = var(r);
            if (seen[x] || S.level[x] == 0) continue;
            if (S.reason[x] == nullptr || (levelBit(S.level[x]) & levels) == 0) {
                for (int i = top; i < to_clear.size(); i++) seen[to_clear[i]] = 0;
                to_clear.shrink(to_clear.size() - top);
                reason_lits.shrink(reason_lits.size() - from);
                return false;
            }
            seen[x] = 1;
            to_clear.push(x);
            stack.push(r);
        }
        reason_lits.shrink(reason_lits.size() - from);
    }
    return true;
}

int ModernSearch::glue(const Lit* lits, int n) {
    level_stamp.growTo(S.decisionLevel() + 1, 0);
    if (++stamp == 0) {
        for (int i = 0; i < level_stamp.size(); i++) level_stamp[i] = 0;
        stamp = 1;
    }
    int count = 0;
    for (int i = 0; i < n; i++) {
        int l = S.level[var(lits[i])];
        if (level_stamp[l] != stamp) {
            level_stamp[l] = stamp;
            count++;
        }
    }
    return count;
}

} // namespace kindsat
