// What the engine writes into the DRAT proof. The proof is checked against the CNF translation
// of the problem (kindsat-cnf), in which every implication of a kind follows by unit
// propagation. So a kind's reason taken into an analysis is written as a lemma before the
// clause learnt from it (and deleted after it), and every literal fixed at level 0 is written
// as a unit before any later line: the kinds fold such literals away when they are created,
// and a deleted clause may have been the reason of one. A pseudo-Boolean proof leaves the
// reason lemmas out: its formula (kindsat-cnf --opb) gives the same implications by unit
// propagation (an atmost line is its linear constraint there), and the lemmas with their
// deletions made most of its text.
#include "constraints/clause.h"
#include "proof/proof.h"
#include "solver/solver.h"

namespace kindsat {

void Solver::proofUnits() {
    if (proof == nullptr) return;
    int end = decisionLevel() == 0 ? trail.size() : level_marks[0];
    for (; proof_units < end; proof_units++) {
        proof->add(trail[proof_units], nullptr, 0);
    }
}

void Solver::proofReason(Lit p, const Lit* reason, int n) {
    if (proof == nullptr || proof->pseudoBoolean()) return;
    proofUnits();
    proof_lits.clear();
    for (int i = 0; i < n; i++) proof_lits.push(~reason[i]);
    proof->add(p, proof_lits.data, proof_lits.size());
    if (p != lit_Undef) proof_reasons.push(p);
    for (int i = 0; i < proof_lits.size(); i++) proof_reasons.push(proof_lits[i]);
    proof_reasons.push(lit_Undef);
}

void Solver::proofAdd(const Vec<Lit>& clause) {
    if (proof == nullptr) return;
    proofUnits();
    proof->add(lit_Undef, clause.data, clause.size());
    // The reason lemmas served this clause only; units stay (checkers keep them anyway).
    for (int start = 0, i = 0; i < proof_reasons.size(); i++)
        if (proof_reasons[i] == lit_Undef) {
            if (i - start > 1) proof->remove(proof_reasons.data + start, i - start);
            start = i + 1;
        }
    proof_reasons.clear();
}

void Solver::proofDelete(const Clause* c) {
    if (proof == nullptr) return;
    proofUnits();
    proof->remove(c->data, c->size());
}

void Solver::proofEmpty(Reason* confl) {
    if (proof == nullptr || proof_refuted) return;
    proofUnits();
    if (confl != nullptr && confl->kind() != Kind::Clause) {
        Vec<Lit> reason;
        confl->explain(*this, lit_Undef, reason);
        proofReason(lit_Undef, reason.data, reason.size());
    }
    proof->add(lit_Undef, nullptr, 0);
    proof_refuted = true;
}

} // namespace kindsat
