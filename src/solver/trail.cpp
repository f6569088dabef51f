// The assignment trail: binding literals, opening decision levels, propagation through the
// watch lists, and taking assignments back with the undo notifications.
#include <cstdio>

#include "constraints/clause.h"
#include "solver/solver.h"

namespace kindsat {

// Each decision level indents a trace line by this many columns more.
constexpr int trace_indent = 3;

void Solver::tracePrefix() const {
    std::printf("%s%-*d", line_prefix, trace_indent * (decisionLevel() + 1), decisionLevel());
}

void Solver::traceLit(const char* word, Lit p) const {
    tracePrefix();
    std::printf("%s(%sx%d)\n", word, signText(p), var(p));
}

bool Solver::assume(Lit p) {
    KS_CHECK("solver", propQ.size() == 0);
    if (verbosity >= 2) traceLit("assume", p);
    level_marks.push(trail.size());
    return bind(p, nullptr);
}

Constraint* Solver::propagate() {
    Constraint* confl = nullptr;
    int64_t inspects = stats.inspects;
    while (propQ.size() > 0) {
        stats.propagations++;
        Lit p = propQ.dequeue();
        Vec<Constraint*>& ws = watches[index(p)];
        // A clause never appends to the list it is visited from (it moves its watch to a
        // literal that is not false), so the list stays put while clauses are visited. Other
        // kinds may append to it: after them the list is read again, and the appended entries
        // are visited.
        Constraint** entries = ws.data;
        int n = ws.size();
        int i = 0, j = 0;
        while (i < n) {
            inspects++;
            bool keep = false;
            Constraint* c = entries[i];
            // Visiting a constraint mostly waits for its memory: fetch the one two entries on,
            // from its flag word (after the table pointer) on: a clause's visit reads that line
            // alone.
            if (i + 2 < n)
                __builtin_prefetch(reinterpret_cast<const char*>(entries[i + 2]) + sizeof(void*));
            bool fine;
            if (__builtin_expect(c->kind() == Kind::Clause, 1))
                fine = static_cast<Clause*>(c)->Clause::propagate(*this, p, keep);
            else {
                fine = c->propagate(*this, p, keep);
                entries = ws.data;
                n = ws.size();
            }
            if (keep) entries[j++] = c;
            i++;
            if (!fine) {
                confl = c;
                propQ.clear();
                break;
            }
        }
        while (i < n) entries[j++] = entries[i++];
        ws.shrink(i - j);
        ws.trimCapacity();
    }
    stats.inspects = inspects;
    return confl;
}

void Solver::unbindLast() {
    if (verbosity >= 2) traceLit("unbind", trail.last());
    Lit p = trail.last();
    trail.pop();
    Var x = var(p);
    assigns[x] = 0;
    values[index(p)] = 0;
    values[index(p) ^ 1] = 0;
    reason[x] = nullptr;
    level[x] = -1;
    Vec<Reason*>& undos = undo_lists[x];
    while (undos.size() > 0) {
        undos.last()->undo(*this, p);
        undos.pop();
    }
}

void Solver::cancel() {
    KS_CHECK("solver", propQ.size() == 0);
    int first = level_marks.last();
    if (verbosity >= 2 && trail.size() != first) traceLit("cancel", trail[first]);
    for (int c = trail.size() - first; c > 0; c--) unbindLast();
    level_marks.pop();
}

void Solver::backtrackTo(int level) {
    while (decisionLevel() > level) cancel();
}

} // namespace kindsat
