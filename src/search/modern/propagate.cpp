// Propagation of the modern search. Clauses are visited through watches of their own with a
// blocking literal, binary clauses without reading the clause at all; every other kind is
// woken through its Constraint watches exactly as in the classic search, except the xor lines,
// which the Gauss-Jordan rows (search/modern/gauss) take over for the solve.
#include <cstring>
#include <new>

#include "constraints/clause.h"
#include "constraints/xor.h"
#include "search/modern/search.h"

namespace kindsat {

void ModernSearch::watch(Clause* c) {
    bool binary = c->size() == 2;
    watches[index(~c->data[0])].pushGrowingByQuarter(Watch{c, c->data[1], binary});
    watches[index(~c->data[1])].pushGrowingByQuarter(Watch{c, c->data[0], binary});
}

// Moves the table of lists from into to, in from's block: each list is converted by
// convert(code, from's list, to's new list), and a list of B is built in its slot (a Vec
// takes the same room whatever it holds). A second table of 16 bytes a literal, beside the
// first, would be a new block on pages of its own.
template <class A, class B, class Convert>
static void moveTable(Vec<Vec<A>>& from, Vec<Vec<B>>& to, Convert convert) {
    static_assert(sizeof(Vec<A>) == sizeof(Vec<B>) && alignof(Vec<A>) == alignof(Vec<B>));
    to.clear(true);
    int lists = from.size(), room = from.cap;
    Vec<A>* table = from.release();
    for (int l = 0; l < lists; l++) {
        Vec<B> list;
        convert(l, table[l], list);
        table[l].~Vec<A>();
        Vec<B>* slot = new (static_cast<void*>(&table[l])) Vec<B>();
        slot->sz = list.sz;
        slot->cap = list.cap;
        slot->data = list.release();
    }
    // The slots past the lists hold no object: a Vec grows into them by placement new.
    to.data = std::launder(reinterpret_cast<Vec<B>*>(table));
    to.sz = lists;
    to.cap = room;
}

bool ModernSearch::takeClauseWatches() {
    has_kinds = false;
    xor_lines.clear();
    for (int i = 0; i < S.constraints.size(); i++) {
        Constraint* c = S.constraints[i];
        if (c->kind() == Kind::Xor)
            xor_lines.push(&as<Xor>(*c));
        else
            has_kinds |= c->kind() != Kind::Clause;
    }
    has_xors = xor_lines.size() > 0 || recovered_xors.size() > 0;
    auto take = [&](int l, Vec<Constraint*>& ws, Vec<Watch>& to) {
        // Nearly every entry is a clause's: one block for all of them, not a doubling series.
        to.reserve(to.size() + ws.size());
        int j = 0;
        for (int i = 0; i < ws.size(); i++) {
            if (has_xors && ws[i]->kind() == Kind::Xor) {
                xor_watch_codes.push(l);
                xor_watches.push(ws[i]);
                continue;
            }
            if (ws[i]->kind() != Kind::Clause) {
                ws[j++] = ws[i];
                continue;
            }
            Clause* c = static_cast<Clause*>(ws[i]);
            Lit other = c->data[0] == ~Lit::fromCode(l) ? c->data[1] : c->data[0];
            to.push(Watch{c, other, c->size() == 2});
        }
        // The clauses' entries now live here: the block goes, or shrinks to the other kinds.
        ws.shrink(ws.size() - j);
        if (ws.size() == 0)
            ws.clear(true);
        else
            ws.trimCapacity();
    };
    // Without other kinds every list holds only clauses, so the Solver's table becomes this
    // one until the watches return.
    if (!has_kinds && xor_lines.size() == 0) {
        moveTable(S.watches, watches, take);
    } else {
        watches.growTo(2 * S.varCount());
        for (int l = 0; l < S.watches.size(); l++) take(l, S.watches[l], watches[l]);
    }
    return !has_xors ||
           gauss.build(S, xor_lines, recovered_xors, S.settings.gauss && S.proof == nullptr);
}

// The reduced rows are kept only where their reasons pay for their upkeep, judged after a
// trial of conflicts.
bool ModernSearch::xorTrialDue() const { return has_xors && gauss.trialOver(S); }

bool ModernSearch::endXorTrial() {
    bool kept = gauss.pays(S);
    S.stats.row_trials++;
    S.stats.rows_kept += kept;
    if (S.verbosity >= 1) gauss.printTrial(S, kept);
    if (kept) return true;
    if (!gauss.build(S, xor_lines, recovered_xors, false)) return false;
    has_xors = xor_lines.size() > 0;
    // The recovered xors are gone from the rows, so their variables may be eliminated again,
    // and the atmost lines may become sequential counters.
    recovered_xors.clear();
    markRecovered();
    return true;
}

// In place: the clause addresses (8 bytes) overwrite the watches (12 bytes) front to back,
// never one not yet read, and the block shrinks to them. New blocks for a million watches
// would land beside the holes the freed ones leave, on pages of their own.
static void clausesOfWatches(Vec<Watch>& ws, Vec<Constraint*>& to) {
    static_assert(sizeof(Constraint*) <= sizeof(Watch));
    int n = ws.size();
    Watch* from = ws.release();
    char* block = reinterpret_cast<char*>(from);
    for (int i = 0; i < n; i++) {
        Constraint* c = from[i].clause();
        std::memcpy(block + i * sizeof(Constraint*), &c, sizeof(c));
    }
    if (n == 0) {
        safeFree(block);
        to.data = nullptr;
    } else {
        to.data = safeRealloc(reinterpret_cast<Constraint**>(block), size_t(n));
    }
    to.sz = to.cap = n;
}

// While the rows propagated, the xor lines' own watches waited outside the kernel's lists, so
// the literals fixed at level 0 meanwhile never reached them. A search that propagates the lines
// themselves would then miss what they force: each line watches anew what is still free.
void ModernSearch::wakeXorLines() {
    for (int i = 0; i < S.constraints.size() && S.ok; i++) {
        Constraint* c = S.constraints[i];
        if (c->kind() == Kind::Xor && !as<Xor>(*c).rewatchAtRoot(S)) {
            S.ok = false;
            S.proofEmpty(c);
        }
    }
    if (Constraint* confl = S.ok ? S.propagate() : nullptr) {
        S.ok = false;
        S.proofEmpty(confl);
    }
}

void ModernSearch::returnClauseWatches() {
    if (S.watches.size() == 0 && watches.size() > 0) {
        moveTable(watches, S.watches,
                  [](int, Vec<Watch>& ws, Vec<Constraint*>& to) { clausesOfWatches(ws, to); });
        return;
    }
    KS_CHECK("solver", S.watches.size() >= watches.size());
    for (int i = 0; i < xor_watches.size(); i++) S.watches[xor_watch_codes[i]].push(xor_watches[i]);
    xor_watch_codes.clear();
    xor_watches.clear();
    for (int l = 0; l < watches.size(); l++) {
        if (S.watches[l].size() > 0) {
            for (int i = 0; i < watches[l].size(); i++) S.watches[l].push(watches[l][i].clause());
            watches[l].clear(true);
        } else {
            S.watches[l].clear(true);
            clausesOfWatches(watches[l], S.watches[l]);
        }
    }
}

Reason* ModernSearch::propagate() {
    // The values block stays in place during propagation (bind writes into it, never moves
    // it); read through a local pointer, it is not reloaded after every store to a watch or
    // a clause.
    const signed char* values = S.values.data;
    auto value = [values](Lit l) { return TruthValue::fromInt(values[index(l)]); };
    while (S.propQ.size() > 0) {
        S.stats.propagations++;
        Lit p = S.propQ.dequeue();
        Lit false_lit = ~p;
        Reason* confl = nullptr;
        int64_t clause_reads = 0;

        Vec<Watch>& ws = watches[index(p)];
        Watch* i = ws.data;
        Watch* j = ws.data;
        Watch* end = ws.data + ws.size();
        while (i != end) {
            Watch w = *i++;
            // The next watch's clause is on its way while this one is decided: most clause
            // reads miss the first-level cache, and the list says which comes next.
            if (i != end) __builtin_prefetch(i->clause());
            TruthValue b = value(w.blocker);
            if (b == l_True) {
                *j++ = w;
                continue;
            }
            Clause* c = w.clause();
            if (w.binary()) {
                *j++ = w;
                if (b == l_False) {
                    confl = c;
                    break;
                }
                // The clause stays as it is: its reason reads whichever literal it forced.
                S.bind(w.blocker, c);
                continue;
            }
            clause_reads++;
            Lit* lits = c->data;
            if (lits[0] == false_lit) {
                lits[0] = lits[1];
                lits[1] = false_lit;
            }
            Lit first = lits[0];
            TruthValue f = first == w.blocker ? b : value(first);
            if (f == l_True) {
                *j++ = Watch{c, first, false};
                continue;
            }
            Lit* k = lits + 2;
            Lit* stop = lits + c->size();
            while (k != stop && value(*k) == l_False) k++;
            if (k != stop) {
                lits[1] = *k;
                *k = false_lit;
                watches[index(~lits[1])].pushGrowingByQuarter(Watch{c, first, false});
                continue;
            }
            *j++ = Watch{c, first, false};
            if (f == l_False) {
                confl = c;
                break;
            }
            S.bind(first, c);
        }
        // Every watch passed was inspected: those up to i, less the ones a conflict left.
        S.stats.inspects += int64_t(i - ws.data);
        // The effort in ticks, which the schedules read: one per literal, per cache line of
        // watches and per clause read.
        S.stats.ticks += 1 + clause_reads + int64_t(i - ws.data) * int64_t(sizeof(Watch)) / 64;
        while (i != end) *j++ = *i++;
        ws.shrink(ws.size() - int(j - ws.data));
        if (confl != nullptr) {
            S.propQ.clear();
            return confl;
        }

        if (linear_learnts.size() > 0) {
            confl = propagateLinear(p);
            if (confl != nullptr) {
                S.propQ.clear();
                return confl;
            }
        }

        if (has_xors) {
            confl = gauss.propagate(S, p);
            if (confl != nullptr) {
                S.propQ.clear();
                return confl;
            }
        }

        // The other kinds, as the Solver's propagation wakes them.
        if (!has_kinds) continue;
        Vec<Constraint*>& ks = S.watches[index(p)];
        int a = 0, z = 0;
        while (confl == nullptr && a < ks.size()) {
            S.stats.inspects++;
            bool keep = false;
            Constraint* k = ks[a];
            if (!k->propagate(S, p, keep)) confl = k;
            if (keep) ks[z++] = k;
            a++;
        }
        while (a < ks.size()) ks[z++] = ks[a++];
        ks.shrink(a - z);
        if (confl != nullptr) {
            S.propQ.clear();
            return confl;
        }
    }
    return nullptr;
}

} // namespace kindsat
