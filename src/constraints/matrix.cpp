#include "constraints/matrix.h"

#include "solver/solver.h"

namespace kindsat {

// The new merge state of a column, indexed by (state + 2) * 4 + (entry + 2).
static const int mergeTable[16] = {
    -2, -2, -2, -2, // mixed stays mixed
    -2, -1, -2, -2, // false
    -2, -1, -2, 1,  // none: the first fitting row sets its entry
    -2, -2, -2, 1,  // true
};

// A line needs a column count of at least 1, the columns, and entries 1, 2 or 3 in every full
// row; numbers that do not fill a last row are ignored.
static bool wellFormed(const Vec<int>& ints) {
    if (ints.size() == 0 || ints[0] < 1 || ints.size() - 1 < ints[0]) return false;
    int ncols = ints[0];
    int nrows = (ints.size() - 1) / ncols - 1;
    for (int k = ncols + 1; k < ncols + 1 + nrows * ncols; k++)
        if (ints[k] < 1 || ints[k] > 3) return false;
    return true;
}

bool Matrix::checkLine(Solver& S, const Vec<int>& ints) {
    if (wellFormed(ints)) return true;
    S.malformed = "Malformed matrix constraint";
    return false;
}

bool Matrix::create(Solver& S, Vec<int>& ints, Constraint** out) {
    *out = nullptr;
    if (!checkLine(S, ints)) return false;
    Vec<Lit> cols;
    if (!readLits(S, ints + 1, ints[0], cols)) return false;
    S.translation_vars += (ints.size() - 1) / ints[0] - 1;
    Matrix* c = allocateWithTail<Matrix>(0);
    c->ncols = ints[0];
    c->nrows = (ints.size() - 1) / c->ncols - 1;
    c->rows = safeMalloc<TruthValue>(size_t(c->ncols) * size_t(c->nrows));
    c->cols = cols.release();
    c->merged = safeMalloc<TruthValue>(size_t(c->ncols));
    c->values = safeMalloc<TruthValue>(size_t(c->ncols));
    int k = c->ncols + 1;
    for (int e = 0; e < c->nrows * c->ncols; e++) c->rows[e] = TruthValue::fromInt(ints[k++] - 2);
    for (int col = 0; col < c->ncols; col++) {
        S.watches[index(c->cols[col])].push(c);
        S.watches[index(~c->cols[col])].push(c);
    }
    *out = c;
    bool keep;
    return c->propagate(S, lit_Undef, keep);
}

void Matrix::remove(Solver& S, bool freeOnly) {
    if (!freeOnly)
        for (int col = 0; col < ncols; col++) {
            removeFromWatchList(S.watches[index(cols[col])], this);
            removeFromWatchList(S.watches[index(~cols[col])], this);
        }
    safeFree(cols);
    safeFree(merged);
    safeFree(rows);
    safeFree(values);
    this->~Matrix();
    safeFree(reinterpret_cast<char*>(this));
}

bool Matrix::propagate(Solver& S, Lit, bool& keepWatch) {
    keepWatch = true;
    for (int col = 0; col < ncols; col++) {
        merged[col] = l_Undef;
        values[col] = S.value(cols[col]);
    }
    bool any_fits = false;
    for (int r = 0; r < nrows; r++) {
        const TruthValue* row = rows + size_t(r) * ncols;
        bool fits = true;
        // Values and entries are -1, 0 or 1: a product of -1 is a true column against a false
        // entry, or the reverse.
        for (int col = 0; col < ncols && fits; col++)
            fits = asInt(values[col]) * asInt(row[col]) != -1;
        if (!fits) continue;
        any_fits = true;
        for (int col = 0; col < ncols; col++)
            merged[col] = TruthValue::fromInt(
                mergeTable[(asInt(merged[col]) + 2) * 4 + (asInt(row[col]) + 2)]);
    }
    if (!any_fits) return false;
    bool result = true;
    // Every agreed column gets its bind, even after one has failed.
    for (int col = 0; col < ncols; col++) {
        if (merged[col] == l_True)
            result = S.bind(cols[col], this) && result;
        else if (merged[col] == l_False)
            result = S.bind(~cols[col], this) && result;
    }
    return result;
}

void Matrix::explain(Solver& S, Lit p, Vec<Lit>& reasonOut) {
    for (int col = 0; col < ncols; col++) {
        Lit c = cols[col];
        TruthValue v = S.value(c);
        if (v == l_Undef || c == p) continue;
        reasonOut.push(v == l_True ? c : ~c);
    }
}

// The columns assigned before p hold at least those the matrix read when it forced p, and more
// assigned columns only leave fewer rows fitting, all of which still agree on p.
void Matrix::explainBefore(Solver& S, Lit p, Vec<Lit>& reasonOut) {
    int limit = explainLimit(S, p);
    for (int col = 0; col < ncols; col++) {
        Lit c = cols[col];
        TruthValue v = S.value(c);
        if (v == l_Undef || S.trailPosition(var(c)) >= limit) continue;
        reasonOut.push(v == l_True ? c : ~c);
    }
}

} // namespace kindsat
