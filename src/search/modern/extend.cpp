// The way back from elimination: the removed clauses, kept pivot first, extend a model to the
// eliminated variables, and come back into the problem when a later clause, kind line or
// assumption names one of their variables.
#include "constraints/clause.h"
#include "search/modern/search.h"

namespace kindsat {

// The removed clauses of a variable name only variables eliminated after it, whose clauses
// stand later in the extension: one pass gives back the clauses of every variable that
// restoring the first ones reaches.
void ModernSearch::restore(const Vec<Lit>& lits) {
    constexpr char restoring = 2;
    bool any = false;
    for (int i = 0; i < lits.size(); i++)
        if (isEliminated(var(lits[i]))) {
            eliminated[var(lits[i])] = restoring;
            any = true;
        }
    if (!any) return;
    Vec<Lit> clause;
    int kept = 0;
    for (int start = 0; start < extension.size();) {
        int end = start;
        while (extension[end] != lit_Undef) end++;
        if (eliminated[var(extension[start])] == restoring) {
            clause.clear();
            bool satisfied = false;
            for (int k = start; k < end; k++) {
                Lit l = extension[k];
                if (isEliminated(var(l))) eliminated[var(l)] = restoring;
                satisfied = satisfied || S.value(l) == l_True;
                if (S.value(l) == l_Undef) clause.push(l);
            }
            if (!satisfied) {
                S.proofAdd(clause);
                Clause* c = nullptr;
                if (!Clause::buildClause(S, clause, &c)) S.ok = false;
                if (c != nullptr) S.constraints.push(c);
            }
        } else {
            for (int k = start; k <= end; k++) extension[kept++] = extension[k];
        }
        start = end + 1;
    }
    extension.shrink(extension.size() - kept);
    for (Var x = 0; x < eliminated.size(); x++)
        if (eliminated[x] == restoring) {
            eliminated[x] = 0;
            order.insert(x);
        }
}

void ModernSearch::restoreAll() {
    Vec<Lit> all;
    for (Var x = 0; x < eliminated.size(); x++)
        if (eliminated[x]) all.push(Lit(x, false));
    restore(all);
}

void ModernSearch::extendModel() {
    for (Var x = 0; x < eliminated.size(); x++)
        if (eliminated[x]) S.model[x] = l_False;
    int end = extension.size();
    while (end > 0) {
        int start = end - 1;
        while (start > 0 && extension[start - 1] != lit_Undef) start--;
        bool satisfied = false;
        for (int k = start; k < end - 1 && !satisfied; k++) {
            Lit l = extension[k];
            satisfied = S.model[var(l)] == (sign(l) ? l_False : l_True);
        }
        if (!satisfied) S.model[var(extension[start])] = sign(extension[start]) ? l_False : l_True;
        end = start;
    }
}

} // namespace kindsat
