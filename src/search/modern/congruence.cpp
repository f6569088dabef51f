// Congruence closure over the gates that elimination detects (gates.cpp): two AND, XOR or
// if-then-else gates of the same inputs have equal outputs. Circuits such as multipliers and
// miters encode the same signal many times over; each pair found becomes two binary clauses, and
// the substitution of equivalent literals (equivalences.cpp) then merges the outputs, which may
// make further gates congruent, so the two alternate until nothing new is found or a cap of
// rounds is reached (the congruence closure of Nelson and Oppen 1980, on the gates of Een and
// Biere 2005). An AND's binary clauses follow by unit propagation from its gate clauses; an
// XOR's or an ITE's follow by cases on some inputs, which the proof spells out.
#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "constraints/clause.h"
#include "global/sort.h"
#include "proof/proof.h"
#include "search/modern/elimination.h"
#include "search/modern/search.h"

namespace kindsat {

// A gate as a key: its type, then its inputs in a normal form; each function gives the literal
// that equals the gate's value, or lit_Undef where the clauses are no gate of this form.

// c = (out | ~a1 | .. | ~ak): out = AND(a1..ak); an equivalence (k = 1) is left to the
// implication graph.
Lit Elimination::andKey(const Clause* c, Lit out, Vec<int>& key) {
    if (c->size() < 3) return lit_Undef;
    key.clear();
    key.push(int(Gate::And));
    for (int k = 0; k < c->size(); k++)
        if (c->data[k] != out) key.push((~c->data[k]).code);
    std::sort(key.data + 1, key.data + key.size()); // the inputs, after the type
    return out;
}

// c is a clause of an XOR of x and other variables; the inputs are positive, the parity goes
// to the output.
Lit Elimination::xorKey(const Clause* c, Var x, Vec<int>& key) {
    key.clear();
    key.push(int(Gate::Xor));
    bool odd = false;
    for (int k = 0; k < c->size(); k++) {
        odd = odd != sign(c->data[k]);
        if (var(c->data[k]) != x) key.push(Lit(var(c->data[k]), false).code);
    }
    std::sort(key.data + 1, key.data + key.size());
    return odd ? Lit(x, false) : Lit(x, true);
}

// a = (~p | ~c | t) and b = (~p | c | e), in one order or the other: p = ITE(c, t, e), with
// the condition and the then-input made positive; ITE(c, t, ~t) is an XOR.
Lit Elimination::iteKey(const Clause* a, const Clause* b, Lit p, Vec<int>& key) {
    Lit c = lit_Undef, t = lit_Undef, e = lit_Undef;
    for (int u = 0; u < 3; u++)
        for (int v = 0; v < 3; v++)
            if (a->data[u] != ~p && b->data[v] != ~p && a->data[u] == ~b->data[v]) c = b->data[v];
    for (int k = 0; k < 3; k++) {
        if (a->data[k] != ~p && a->data[k] != ~c) t = a->data[k];
        if (b->data[k] != ~p && b->data[k] != c) e = b->data[k];
    }
    Lit out = p;
    if (sign(c)) {
        c = ~c;
        std::swap(t, e);
    }
    if (sign(t)) {
        t = ~t;
        e = ~e;
        out = ~p;
    }
    key.clear();
    if (e == ~t) { // out = (c == t): ~out is the XOR of the two
        key.push(int(Gate::Xor));
        key.push(std::min(c.code, t.code));
        key.push(std::max(c.code, t.code));
        return ~out;
    }
    key.push(int(Gate::Ite));
    key.push(c.code);
    key.push(t.code);
    key.push(e.code);
    return out;
}

void Elimination::congruentGates(Vec<Lit>& equal) {
    fillOccurrences();
    Vec<int> keys, starts; // the gates' keys one after the other, and where each starts
    Vec<Lit> outputs;
    Vec<int> key;
    auto record = [&](Lit out) {
        if (out == lit_Undef) return;
        starts.push(keys.size());
        for (int k = 0; k < key.size(); k++) keys.push(key[k]);
        outputs.push(out);
    };
    // Every gate that defines x, not only the first: a variable of an XOR is the output of the
    // others, an AND's input may be defined by an AND of its own, and which is found first
    // depends on the order of the clauses, which substitution changes.
    for (Var x = 0; x < S.varCount() && elimination_effort <= budget; x++) {
        if (eliminated[x] || S.value(x) != l_Undef) continue;
        Lit p(x, false);
        live(p, pos);
        live(~p, neg);
        if (pos.size() > occurrence_limit || neg.size() > occurrence_limit) continue;
        pos_gate.clear();
        neg_gate.clear();
        pos_gate.growTo(pos.size(), 0);
        neg_gate.growTo(neg.size(), 0);
        for (int i = 0; (i = findAnd(pos, pos_gate, neg, neg_gate, p, i)) >= 0; i++)
            record(andKey(pos[i], p, key));
        for (int i = 0; (i = findAnd(neg, neg_gate, pos, pos_gate, ~p, i)) >= 0; i++)
            record(andKey(neg[i], ~p, key));
        for (int i = 0; (i = findXor(i)) >= 0; i++) record(xorKey(pos[i], x, key));
        int second = 0;
        for (int i = 0; (i = findIte(p, i, second)) >= 0; i++)
            record(iteKey(neg[i], neg[second], p, key));
    }
    starts.push(keys.size());
    // Lexicographic: below 0, 0 or above 0.
    auto compare = [&](int i, int j) {
        int a = starts[i], b = starts[j];
        for (; a < starts[i + 1] && b < starts[j + 1]; a++, b++)
            if (keys[a] != keys[b]) return keys[a] - keys[b];
        return (starts[i + 1] - a) - (starts[j + 1] - b);
    };
    Vec<int> gates;
    for (int i = 0; i < outputs.size(); i++) gates.push(i);
    sort(gates, [&](int i, int j) {
        int c = compare(i, j);
        return c < 0 || (c == 0 && i < j);
    });
    for (int i = 1; i < gates.size(); i++) {
        int g = gates[i - 1], h = gates[i];
        // The same gate found twice, or x and ~x of one key, which leaves it to the search.
        if (compare(g, h) != 0 || var(outputs[g]) == var(outputs[h])) continue;
        equal.push(outputs[g]);
        equal.push(outputs[h]);
        // Fixing all inputs of an XOR but one, or an ITE's condition, leaves each gate an
        // equivalence, which unit propagation uses both ways.
        int type = keys[starts[g]], inputs = starts[g + 1] - starts[g] - 1;
        int splits = type == int(Gate::Xor) ? inputs - 1 : type == int(Gate::Ite) ? 1 : 0;
        for (int k = 0; k < splits; k++) equal.push(Lit::fromCode(keys[starts[g] + 1 + k]));
        equal.push(lit_Undef);
    }
}

// Writes the lemmas that make clause (one output's implication of the other) follow by unit
// propagation: clause with each assignment of split[depth..] follows so over the two gates, and
// each shorter one from its two extensions; deepest first, and each also in lemmas, ended by
// lit_Undef, for their deletion once clause is in.
static void proveByCases(Solver& S, Vec<Lit>& clause, const Vec<Lit>& split, int depth,
                         Vec<Lit>& lemmas) {
    if (depth == split.size()) return;
    for (int side = 0; side < 2; side++) {
        clause.push(side == 0 ? split[depth] : ~split[depth]);
        proveByCases(S, clause, split, depth + 1, lemmas);
        S.proofAdd(clause);
        for (int k = 0; k < clause.size(); k++) lemmas.push(clause[k]);
        lemmas.push(lit_Undef);
        clause.pop();
    }
}

// Adds, for each pair of congruent gates, the two binary clauses of their outputs' equivalence;
// gives the number of pairs.
int ModernSearch::mergeCongruentGates() {
    Vec<Lit> equal, split, lits, lemmas;
    Elimination(S, eliminated, extension, in_recovered).congruentGates(equal);
    int pairs = 0;
    for (int i = 0; i < equal.size(); i++) {
        Lit a = equal[i], b = equal[i + 1];
        split.clear();
        for (i += 2; equal[i] != lit_Undef; i++) split.push(equal[i]);
        pairs++;
        for (int side = 0; side < 2; side++) {
            lits.clear();
            lits.push(side == 0 ? ~a : a);
            lits.push(side == 0 ? b : ~b);
            lemmas.clear();
            if (S.proof != nullptr) proveByCases(S, lits, split, 0, lemmas);
            S.proofAdd(lits);
            for (int start = 0, end = 0; end < lemmas.size(); start = ++end) {
                while (lemmas[end] != lit_Undef) end++;
                S.proof->remove(lemmas.data + start, end - start);
            }
            Clause* c = nullptr;
            mustHold(Clause::buildClause(S, lits, &c));
            S.constraints.push(c);
        }
    }
    releaseFreePages();
    S.stats.congruent_gates += pairs;
    if (S.verbosity >= 1)
        std::printf("%sModern -- %d congruent gates (%" PRId64 " in all)\n", S.line_prefix, pairs,
                    S.stats.congruent_gates);
    return pairs;
}

} // namespace kindsat
