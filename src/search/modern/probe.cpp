// Failed-literal probing on the roots of the binary implication graph: literals that no binary
// clause implies but that imply others. Each root is assumed alone at level 1 and propagated, the
// binary clauses of every literal before any long clause, so that the literals of level 1 form a
// tree of binary implications below the root. A long clause that forces a literal there forces it
// from the dominator (the nearest common ancestor in the tree) of its false literals as well: the
// binary clause of the two is a hyper-binary resolvent (Bacchus 2002; Heule, Jarvisalo and Biere
// 2011), kept as a learnt clause while conflicts use it; when the dominator is itself in the
// clause the resolvent subsumes it and takes its place. Since binary clauses go first, a
// resolvent that they already imply is rarely made. A conflict makes the dominator of the
// conflicting clause a failed literal, whose negation is a unit. The root's negation is probed
// next; a literal true in both probes is a unit (lifting), and one whose value follows the root's
// is equivalent to it, given to the substitution as two binary clauses. Every new clause follows
// by unit propagation from those before it, so each goes into the proof as it is found.
#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "constraints/clause.h"
#include "search/modern/search.h"

namespace kindsat {

// The first round, before any search, may visit this many watches per watch of the problem.
constexpr int64_t probe_start_effort = 20;
// Hyper-binary resolvents are learnt clauses beyond the middle tier: the next reduction weighs
// those that no conflict used (one that a conflict uses gets its true glue, 2, and stays). A
// round makes at most one per resolvent_share variables (or a thousand on small problems): on
// planning and scheduling problems a round can find more than one per variable, which lengthen the
// watch lists more than they shorten the search (a bound of one per variable: 6.4 s on
// jobshop-orb05-887, one per eight: 3.7 s, without probing 3.3 s).
constexpr int resolvent_glue = ModernSearch::middle_glue + 1;
constexpr int resolvent_share = 8;

bool ModernSearch::probeDue() const {
    return S.settings.probe && probe_rounds.due(S.stats.inspects);
}

// The nearest common ancestor of a and b in the tree of the current probe.
Lit ModernSearch::dominator(Lit a, Lit b) const {
    while (a != b) {
        int da = probe_depth[var(a)], db = probe_depth[var(b)];
        if (da >= db) a = probe_parent[var(a)];
        if (db >= da) b = probe_parent[var(b)];
    }
    return a;
}

// The dominator of the true negations of the literals of c false above level 0, but skip; count
// gets their number.
Lit ModernSearch::dominatorOf(const Clause* c, Lit skip, int& count) const {
    Lit d = lit_Undef;
    count = 0;
    for (int k = 0; k < c->size(); k++) {
        Lit l = c->data[k];
        if (l == skip || S.level[var(l)] == 0) continue;
        count++;
        d = d == lit_Undef ? ~l : dominator(d, ~l);
    }
    return d;
}

// Binds u at level 1 as implied by the true literal parent.
void ModernSearch::bindInProbe(Lit u, Reason* c, Lit parent) {
    S.bind(u, c);
    probe_parent[var(u)] = parent;
    probe_depth[var(u)] = probe_depth[var(parent)] + 1;
}

// The long clause c forces u: its false literals' dominator forces u through a hyper-binary
// resolvent, written to the proof now and stored after the probe (the watch lists are being
// walked).
void ModernSearch::forceByLongClause(Clause* c, Lit u) {
    int count = 0;
    Lit d = dominatorOf(c, u, count);
    if (d == lit_Undef) d = S.trail[S.level_marks[0]];
    if (count > 1 && probe_round_resolvents < std::max(S.varCount() / resolvent_share, 1000)) {
        probe_round_resolvents++;
        Vec<Lit> binary;
        binary.push(u);
        binary.push(~d);
        S.proofAdd(binary);
        probe_resolvents.push(u);
        probe_resolvents.push(~d);
        bool subsumes = false;
        for (int k = 0; k < c->size() && !subsumes; k++) subsumes = c->data[k] == ~d;
        probe_subsumed.push(subsumes ? c : nullptr);
    }
    bindInProbe(u, c, d);
}

// Propagates the probe at level 1, each literal's binary clauses before any long clause; returns
// the conflicting clause, or null.
Clause* ModernSearch::propagateProbe() {
    int binary_head = S.level_marks[0], long_head = binary_head;
    for (;;) {
        if (binary_head < S.trail.size()) {
            Lit p = S.trail[binary_head++];
            S.stats.propagations++;
            Vec<Watch>& ws = watches[index(p)];
            probe_ticks += ws.size();
            for (int i = 0; i < ws.size(); i++) {
                if (!ws[i].binary()) continue;
                TruthValue b = S.value(ws[i].blocker);
                if (b == l_False) return ws[i].clause();
                if (b == l_Undef) bindInProbe(ws[i].blocker, ws[i].clause(), p);
            }
            continue;
        }
        if (long_head == S.trail.size()) return nullptr;
        Lit p = S.trail[long_head++];
        Lit false_lit = ~p;
        Vec<Watch>& ws = watches[index(p)];
        Clause* confl = nullptr;
        int i = 0, j = 0;
        while (i < ws.size()) {
            Watch w = ws[i++];
            if (w.binary() || S.value(w.blocker) == l_True) {
                ws[j++] = w;
                continue;
            }
            Clause* c = w.clause();
            probe_ticks++;
            Lit* lits = c->data;
            if (lits[0] == false_lit) std::swap(lits[0], lits[1]);
            Lit first = lits[0];
            if (S.value(first) == l_True) {
                ws[j++] = Watch{c, first, false};
                continue;
            }
            int k = 2;
            while (k < c->size() && S.value(lits[k]) == l_False) k++;
            if (k < c->size()) {
                lits[1] = lits[k];
                lits[k] = false_lit;
                watches[index(~lits[1])].push(Watch{c, first, false});
                continue;
            }
            ws[j++] = w;
            if (S.value(first) == l_False) {
                confl = c;
                break;
            }
            forceByLongClause(c, first);
        }
        while (i < ws.size()) ws[j++] = ws[i++];
        ws.shrink(ws.size() - j);
        if (confl != nullptr) return confl;
    }
}

// Assumes p at level 1 and propagates it; the unit a conflict gives (the negation of its
// dominator), or lit_Undef. endProbe comes back to level 0.
Lit ModernSearch::startProbe(Lit p) {
    S.stats.probes++;
    probe_fixed[index(p)] = S.assignedCount();
    S.level_marks.push(S.trail.size());
    probe_depth[var(p)] = 0;
    probe_parent[var(p)] = lit_Undef;
    mustHold(S.bind(p));
    Clause* confl = propagateProbe();
    if (confl == nullptr) return lit_Undef;
    int count = 0;
    return ~dominatorOf(confl, lit_Undef, count);
}

void ModernSearch::endProbe() {
    S.propQ.clear();
    backtrack(0, false);
    storeResolvents();
}

// The resolvents of the last probe into the clauses: a learnt one each, or a problem clause in
// place of the one it subsumes.
void ModernSearch::storeResolvents() {
    Vec<Lit> lits;
    Vec<Clause*> marked;
    bool problem = false;
    for (int r = 0; r < probe_subsumed.size(); r++) {
        lits.clear();
        lits.push(probe_resolvents[2 * r]);
        lits.push(probe_resolvents[2 * r + 1]);
        Clause* c = probe_subsumed[r];
        if (c != nullptr && !c->garbage) {
            c->garbage = true;
            marked.push(c);
        }
        S.stats.hyper_binaries++;
        if (c == nullptr || c->learnt()) {
            storeLearnt(lits, c == nullptr ? resolvent_glue : int(core_glue));
            continue;
        }
        Clause* d = nullptr;
        S.defer_watches = true;
        mustHold(Clause::buildClause(S, lits, &d));
        S.defer_watches = false;
        S.constraints.push(d);
        watch(d);
        problem = true;
    }
    probe_resolvents.clear();
    probe_subsumed.clear();
    if (marked.size() == 0) return;
    collectGarbage(marked);
    freeMarkedLearnts();
    if (problem) freeMarkedProblemClauses();
}

// At level 0: p is a unit; false when the problem is then unsatisfiable.
bool ModernSearch::fixByProbing(Lit p) {
    if (S.value(p) == l_True) return true;
    Vec<Lit> unit;
    unit.push(p);
    S.proofAdd(unit);
    if (!S.bind(p)) {
        S.proofEmpty(nullptr);
        return false;
    }
    if (Reason* confl = propagate()) {
        S.ok = false;
        S.proofEmpty(confl);
        return false;
    }
    return true;
}

// Adds the binary clause a | b, which propagation from ~a shows, as a learnt clause of the core.
void ModernSearch::addProbeBinary(Lit a, Lit b) {
    Vec<Lit> lits;
    lits.push(a);
    lits.push(b);
    S.proofAdd(lits);
    storeLearnt(lits, int(core_glue));
}

// Both phases of the root r, then what they imply alike: the units and the literals equivalent to
// r in probe_lifted and probe_equal. False when the problem is unsatisfiable.
bool ModernSearch::probeRoot(Lit r) {
    probe_lifted.clear();
    probe_equal.clear();
    Lit unit = startProbe(r);
    int first = S.level_marks[0] + 1;
    Vec<Lit>& implied = probe_implied;
    implied.clear();
    if (unit == lit_Undef)
        for (int i = first; i < S.trail.size(); i++) implied.push(S.trail[i]);
    endProbe();
    if (unit == lit_Undef) {
        for (int i = 0; i < implied.size(); i++) lit_marks[index(implied[i])] = 1;
        unit = startProbe(~r);
        for (int i = first; unit == lit_Undef && i < S.trail.size(); i++) {
            Lit u = S.trail[i];
            if (lit_marks[index(u)]) probe_lifted.push(u);
            if (lit_marks[index(~u)]) probe_equal.push(u);
        }
        endProbe();
        for (int i = 0; i < implied.size(); i++) lit_marks[index(implied[i])] = 0;
    }
    if (unit != lit_Undef) {
        S.stats.failed_literals++;
        return fixByProbing(unit);
    }
    for (int i = 0; i < probe_lifted.size(); i++) {
        Lit u = probe_lifted[i];
        if (S.value(u) != l_Undef) continue;
        Vec<Lit> lits;
        lits.push(~r);
        lits.push(u);
        S.proofAdd(lits);
        lits[0] = r;
        S.proofAdd(lits);
        S.stats.lifted++;
        if (!fixByProbing(u)) return false;
    }
    // u is true under ~r and false under r: u equals ~r.
    for (int i = 0; i < probe_equal.size() && S.value(r) == l_Undef; i++) {
        Lit u = probe_equal[i];
        if (S.value(u) != l_Undef) continue;
        addProbeBinary(r, u);
        addProbeBinary(~r, ~u);
        S.stats.lifted++;
        probe_equivalences++;
    }
    return true;
}

bool ModernSearch::probe(const Vec<Lit>& frozen) {
    KS_CHECK("solver", S.decisionLevel() == 0);
    int n = S.varCount();
    probe_parent.growTo(n, lit_Undef);
    probe_depth.growTo(n, 0);
    probe_fixed.growTo(2 * n, -1);
    lit_marks.growTo(2 * n, 0);
    probe_ticks = 0;
    int64_t budget =
        probe_rounds.budget(S.stats.inspects, probe_start_effort * 2 * S.constraints.size());
    // The roots: a literal that no binary clause implies, but whose negation is in one.
    Vec<int> binaries;
    binaries.growTo(2 * n, 0);
    for (int l = 0; l < watches.size(); l++) {
        probe_ticks += watches[l].size();
        for (int i = 0; i < watches[l].size(); i++) binaries[l] += watches[l][i].binary();
    }
    Vec<Lit> roots;
    for (Var x = 0; x < n; x++)
        for (int s = 0; s < 2; s++) {
            Lit l(x, s == 1);
            if (S.value(l) == l_Undef && !isEliminated(x) && binaries[index(l)] > 0 &&
                binaries[index(~l)] == 0)
                roots.push(l);
        }
    probe_equivalences = 0;
    probe_round_resolvents = 0;
    int64_t resolvents = S.stats.hyper_binaries;
    int done = 0;
    while (done < roots.size() && S.ok && probe_ticks < budget) {
        Lit r = roots[(probe_cursor + done++) % roots.size()];
        if (S.value(r) != l_Undef || probe_fixed[index(r)] == S.assignedCount()) continue;
        if (!probeRoot(r)) break;
    }
    probe_cursor = roots.size() > 0 ? (probe_cursor + done) % roots.size() : 0;
    resolvents = S.stats.hyper_binaries - resolvents;
    int64_t found = S.stats.failed_literals + S.stats.lifted + S.stats.hyper_binaries;
    probe_rounds.done(S.stats.inspects, probe_ticks, 2 * n, found > probe_found);
    probe_found = found;
    if (S.verbosity >= 1)
        std::printf("%sModern -- probed %d of %d roots: %" PRId64 " failed, %" PRId64
                    " resolvents, %d equivalences (ticks %" PRId64 ")\n",
                    S.line_prefix, done, roots.size(), S.stats.failed_literals, resolvents,
                    probe_equivalences, probe_ticks);
    if (!S.ok) return false;
    if (substitutable() && probe_equivalences + resolvents > 0) return substitute(frozen);
    return true;
}

} // namespace kindsat
