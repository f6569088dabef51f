// A refutation of xor lines by their sum, for the modern search under a pseudo-Boolean proof,
// tried once at the first solve. Gauss-Jordan elimination finds a system of xor lines without
// solution at once, but the reasons of its reduced rows are sums of lines, which the proof does
// not state yet, so under a proof the rows stay the lines. What it states is the sum that
// decides parity formulas such as Tseitin's: lines that add up to 0 = 1. The lines made without
// folding and the xors of three variables recovered from clauses, none with a variable fixed,
// are eliminated here, each row keeping the xors it sums; an empty row of odd parity names the
// xors of the refutation.
//
// In the proof each of those lines becomes the linear form of its chain in the translation
// (kindsat-cnf --opb): a link t = a xor b, there four clauses, is a + b + t = 2 p over a new
// variable p, introduced by redundance as "two or more of a, b, t are true":
//   2 ~p + a + b + t >= 2        (true with p false)
//   2 p + ~a + ~b + ~t >= 2      (true with p true; the first then follows from its negation)
// The first is one direction of the form. The second plus the clause (~a | b | t), halved, is
// (p | ~a), and so for b and t; twice their sum plus the clause (~a | ~b | ~t), divided by 3,
// is 2 p + ~a + ~b + ~t >= 3, the other direction. The links of a chain add up to its line's
// form, whose last variable the chain's unit fixes. A recovered xor of three variables is one
// link over its own clauses (each one there, or implied by a shorter one or a fixed value, so
// that unit propagation finds it). The forms add up to one in which every
// variable has an even coefficient and the degree is odd: each direction halved (rounding the
// degree up), the two add up to 0 >= 1.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <utility>
#include <vector>

#include "constraints/xor.h"
#include "proof/proof.h"
#include "search/modern/search.h"

namespace kindsat {

namespace {

// The two directions of a + b + t = 2 p for the link whose clauses say t = a xor b.
std::pair<int64_t, int64_t> linkForms(ProofWriter& proof, Lit a, Lit b, Lit t) {
    std::string p = proof.freshVariable();
    // "2 ~p a b t >= 2" and the like: the coefficient 2 on the new variable in polarity.
    auto definition = [&](bool negated, Lit x, Lit y, Lit z) {
        std::string text = negated ? "2 ~" : "2 ";
        text += p;
        text += ' ';
        for (Lit l : {x, y, z}) proof.appendTerm(text, 1, l);
        text += ">= 2";
        return text;
    };
    int64_t at_least = proof.redundant(definition(true, a, b, t), p, false);
    int64_t two = proof.redundant(definition(false, ~a, ~b, ~t), p, true);
    auto rup = [&](Lit x, Lit y, Lit z) {
        Lit lits[3] = {x, y, z};
        proof.add(lit_Undef, lits, 3);
        return proof.derived();
    };
    int64_t clauses[3] = {rup(~a, b, t), rup(a, ~b, t), rup(a, b, ~t)};
    int64_t none = rup(~a, ~b, ~t);
    int64_t pairs[3];
    for (int k = 0; k < 3; k++) {
        PolishSum sum;
        sum.derived(proof, two).derived(proof, clauses[k]).add().divide(2);
        pairs[k] = proof.derive(sum);
    }
    PolishSum sum;
    sum.derived(proof, pairs[0]).derived(proof, pairs[1]).add().derived(proof, pairs[2]).add();
    sum.multiply(2).derived(proof, none).add().divide(3);
    return {at_least, proof.derive(sum)};
}

Lit litOf(int d) { return Lit(std::abs(d) - 1, d < 0); }

// The two directions of the linear form of line's chain: t1 = x0 xor x1, t2 = t1 xor x2, ...,
// the last one false, over the line's literals in the translation's order (by number).
std::pair<int64_t, int64_t> lineForms(Solver& S, const Xor& line) {
    ProofWriter& proof = *S.proof;
    std::vector<int> x;
    for (int k = 0; k < line.size; k++)
        x.push_back(sign(line.lits[k]) ? -(var(line.lits[k]) + 1) : var(line.lits[k]) + 1);
    std::sort(x.begin(), x.end());
    std::vector<int64_t> at_least, at_most;
    Lit acc = litOf(x[0]);
    for (size_t i = 1; i < x.size(); i++) {
        Lit t = Lit(Var(S.varCount() + line.chain + int64_t(i) - 1), false);
        auto [g, l] = linkForms(proof, acc, litOf(x[i]), t);
        at_least.push_back(g);
        at_most.push_back(l);
        acc = t;
    }
    Lit last_false = ~acc;
    proof.add(lit_Undef, &last_false, 1);
    int64_t unit = proof.derived();
    // Each sum names its parts when it is written: a reference counts back from the last step.
    PolishSum ge;
    for (size_t i = 0; i < at_least.size(); i++) {
        ge.derived(proof, at_least[i]);
        if (i > 0) ge.add();
    }
    int64_t g = proof.derive(ge.derived(proof, unit).add());
    PolishSum le;
    for (size_t i = 0; i < at_most.size(); i++) {
        le.derived(proof, at_most[i]);
        if (i > 0) le.add();
    }
    le.axiom(proof, acc).add();
    return {g, proof.derive(le)};
}

// An xor of the refutation: a line, or (line null) a recovered xor of three literals.
struct Parity {
    const Xor* line;
    const Lit* lits;
    int size;
};

void proveByParity(Solver& S, const std::vector<Parity>& members) {
    ProofWriter& proof = *S.proof;
    S.proofUnits();
    std::vector<std::pair<int64_t, int64_t>> forms;
    for (const Parity& x : members)
        forms.push_back(x.line != nullptr ? lineForms(S, *x.line)
                                          : linkForms(proof, x.lits[0], x.lits[1], x.lits[2]));
    PolishSum sum;
    for (int side = 0; side < 2; side++) {
        for (size_t i = 0; i < forms.size(); i++) {
            sum.derived(proof, side == 0 ? forms[i].first : forms[i].second);
            if (i > 0) sum.add();
        }
        sum.divide(2);
    }
    proof.derive(sum.add());
    S.proofEmpty(nullptr);
}

} // namespace

bool ModernSearch::refutedByParity() {
    std::vector<Parity> lines;
    auto take = [&](const Xor* line, const Lit* lits, int size) {
        for (int k = 0; k < size; k++)
            if (S.value(lits[k]) != l_Undef) return;
        lines.push_back({line, lits, size});
    };
    for (int i = 0; i < S.constraints.size(); i++) {
        if (S.constraints[i]->kind() != Kind::Xor) continue;
        const Xor& line = as<Xor>(*S.constraints[i]);
        if (line.chain >= 0) take(&line, line.lits, line.size);
    }
    for (int i = 0; i < recovered_xors.size(); i++)
        if (recovered_xors[i].size() == 3) take(nullptr, recovered_xors[i].data, 3);
    std::vector<int> column(size_t(S.varCount()), -1);
    int cols = 0;
    for (const Parity& x : lines)
        for (int k = 0; k < x.size; k++)
            if (column[size_t(var(x.lits[k]))] < 0) column[size_t(var(x.lits[k]))] = cols++;
    int rows = int(lines.size());
    int64_t words = (cols + 63) / 64, history_words = (rows + 63) / 64;
    if (rows == 0 || int64_t(rows) * (words + history_words) > Gauss::max_words) return false;
    // Row r: its variables, then the lines it sums; the parity its variables must have.
    std::vector<uint64_t> bits(size_t(rows * (words + history_words)), 0);
    std::vector<char> odd(size_t(rows), 0);
    int64_t width = words + history_words;
    auto flip = [&](int r, int64_t bit) {
        bits[size_t(r * width + bit / 64)] ^= uint64_t(1) << (bit % 64);
    };
    auto has = [&](int r, int64_t bit) {
        return (bits[size_t(r * width + bit / 64)] >> (bit % 64)) & 1;
    };
    for (int r = 0; r < rows; r++) {
        for (int k = 0; k < lines[size_t(r)].size; k++) {
            Lit l = lines[size_t(r)].lits[k];
            flip(r, column[size_t(var(l))]);
            odd[size_t(r)] ^= sign(l);
        }
        flip(r, words * 64 + r);
    }
    int rank = 0;
    for (int c = 0; c < cols && rank < rows; c++) {
        int p = rank;
        while (p < rows && !has(p, c)) p++;
        if (p == rows) continue;
        std::swap_ranges(bits.begin() + p * width, bits.begin() + (p + 1) * width,
                         bits.begin() + rank * width);
        std::swap(odd[size_t(p)], odd[size_t(rank)]);
        for (int r = rank + 1; r < rows; r++) {
            if (!has(r, c)) continue;
            for (int64_t w = 0; w < width; w++)
                bits[size_t(r * width + w)] ^= bits[size_t(rank * width + w)];
            odd[size_t(r)] ^= odd[size_t(rank)];
        }
        rank++;
    }
    int refuting = rank;
    while (refuting < rows && !odd[size_t(refuting)]) refuting++;
    if (refuting == rows) return false;
    std::vector<Parity> members;
    for (int r = 0; r < rows; r++)
        if (has(refuting, words * 64 + r)) members.push_back(lines[size_t(r)]);
    if (S.verbosity >= 1)
        std::printf("%sModern -- parity: %zu of %d xors sum to 0 = 1\n", S.line_prefix,
                    members.size(), rows);
    proveByParity(S, members);
    return true;
}

} // namespace kindsat
