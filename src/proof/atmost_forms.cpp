// Atmost lines in pseudo-Boolean proofs, as linear forms derived from what the formula holds.
//
// A line as the solver holds it is its problem line (the formula's constraint of its rank)
// with the literals fixed at level 0 when it was made left out: a true one's unit takes one off
// the bound with its term, the axiom "p >= 0" of a false one p cancels the term ~p. A
// complementary pair cancels itself (the checker adds ~p + p to 1).
//
// A recovered line follows from its clauses by induction over its literals l1 .. ln. Let
// F(j, r, G) be "at most r of l1 .. lj, or one of the literals of G false", for G a set of
// later literals with r + |G| the line's bound b: sum of ~l1 .. ~lj plus large multiples of
// the negations of G >= j - r. F(b + 1 - |G|, r, G) is a clause of the line (unit propagation
// derives it); F(j, 0, G) is the sum of the j clauses of each of l1 .. lj with G. Otherwise,
// with M = j - r:
//   F(j, r, G) = ((M - 1) F(j - 1, r, G) + F(j - 1, r - 1, G + lj)) / M,
// since the second says the first's sum reaches one more when lj is true: the degree
// (M - 1)(M - 1) + M divided by M rounds up to j - r, every ~li gets the coefficient 1. Each step
// is saturated, which keeps the multiples of G within the degree. F(n, b, {}) is the line; it takes
// about as many steps as the line has clauses.
#include "proof/atmost_forms.h"

#include <vector>

#include "constraints/atmost.h"
#include "proof/proof.h"
#include "solver/solver.h"

namespace kindsat {

int64_t atMostLineForm(Solver& S, const AtMost& a) {
    ProofWriter& proof = *S.proof;
    S.proofUnits();
    std::vector<int64_t> units;
    for (int k = 0; k < a.fixed_count; k++)
        if (S.value(a.fixed()[k]) == l_True) {
            proof.add(lit_Undef, a.fixed() + k, 1);
            units.push_back(proof.derived());
        }
    PolishSum sum;
    sum.line(a.line);
    for (int k = 0; k < a.fixed_count; k++)
        if (S.value(a.fixed()[k]) == l_False) sum.axiom(proof, a.fixed()[k]).add();
    for (int64_t unit : units) sum.derived(proof, unit).add();
    return proof.derive(sum);
}

namespace {

class RecoveredLineProof {
  public:
    RecoveredLineProof(ProofWriter& proof, const Lit* lits) : proof(proof), lits(lits) {}

    // F(j, r, given) of the comment above.
    int64_t form(int j, int r) {
        if (r == 0) {
            PolishSum sum;
            std::vector<int64_t> clauses;
            for (int i = 0; i < j; i++) clauses.push_back(clauseWith(i, i + 1));
            for (size_t i = 0; i < clauses.size(); i++) {
                sum.derived(proof, clauses[i]);
                if (i > 0) sum.add();
            }
            return proof.derive(sum.saturate());
        }
        if (j == r + 1) return clauseWith(0, j);
        int64_t without = form(j - 1, r);
        given.push_back(lits[j - 1]);
        int64_t with = form(j - 1, r - 1);
        given.pop_back();
        int64_t m = j - r;
        PolishSum sum;
        sum.derived(proof, without).multiply(m - 1).derived(proof, with).add();
        return proof.derive(sum.divide(m).saturate());
    }

  private:
    // The clause of the negations of lits[from .. to) and of given, by unit propagation.
    int64_t clauseWith(int from, int to) {
        clause.clear();
        for (int i = from; i < to; i++) clause.push(~lits[i]);
        for (Lit g : given) clause.push(~g);
        proof.add(lit_Undef, clause.data, clause.size());
        return proof.derived();
    }

    ProofWriter& proof;
    const Lit* lits;
    std::vector<Lit> given;
    Vec<Lit> clause;
};

} // namespace

int64_t recoveredLineForm(Solver& S, const Lit* lits, int size, int bound) {
    S.proofUnits();
    return RecoveredLineProof(*S.proof, lits).form(size, bound);
}

} // namespace kindsat
