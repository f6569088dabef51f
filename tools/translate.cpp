#include "tools/translate.h"

#include <algorithm>

namespace kindsat::tools {

namespace {

class Translator {
  public:
    explicit Translator(int var_count) { cnf.var_count = var_count; }

    void add(const Line& line) {
        switch (line.kind) {
#define KINDSAT_ENCODE(Class, ...)                                                                 \
    case Kind::Class:                                                                              \
        encode##Class(line);                                                                       \
        break;
            KINDSAT_KINDS(KINDSAT_ENCODE)
#undef KINDSAT_ENCODE
        }
    }

    Cnf cnf;

  private:
    int newVar() { return ++cnf.var_count; }

    // Both kinds read their literals as a set, and a literal with its negation as a pair of
    // which exactly one is true. Folded as the kinds fold them in create (distinct and
    // without pairs), the encodings propagate by unit propagation every literal the kinds
    // force, which a proof against this translation needs. Gives the number of pairs.
    static int fold(std::span<const int> lits, std::vector<int>& set) {
        set.assign(lits.begin(), lits.end());
        std::sort(set.begin(), set.end());
        set.erase(std::unique(set.begin(), set.end()), set.end());
        std::vector<int> kept;
        for (int d : set)
            if (!std::binary_search(set.begin(), set.end(), -d)) kept.push_back(d);
        int pairs = int(set.size() - kept.size()) / 2;
        set = std::move(kept);
        return pairs;
    }

    // Each kind's encoding.
    void encodeClause(const Line& line) {
        std::span<const int> lits = literals(line);
        cnf.clauses.emplace_back(lits.begin(), lits.end());
    }
    void encodeAtMost(const Line& line) {
        std::vector<int> x;
        int pairs = fold(literals(line), x);
        atMost(x, line.numbers[0] - pairs);
    }
    void encodeXor(const Line& line) {
        std::vector<int> x;
        int pairs = fold(literals(line), x);
        parity(x, (pairs & 1) != 0);
    }

    // Sinz's sequential counter: s[i][j] means at least j + 1 of the first i + 1 literals are
    // true.
    void atMost(const std::vector<int>& x, int k) {
        int n = int(x.size());
        if (k < 0) {
            cnf.clauses.push_back({});
            return;
        }
        if (k >= n) return;
        if (k == 0) {
            for (int d : x) cnf.clauses.push_back({-d});
            return;
        }
        std::vector<std::vector<int>> s(size_t(n - 1), std::vector<int>(size_t(k)));
        for (auto& row : s)
            for (int& v : row) v = newVar();
        cnf.clauses.push_back({-x[0], s[0][0]});
        for (int j = 1; j < k; j++) cnf.clauses.push_back({-s[0][size_t(j)]});
        for (int i = 1; i < n - 1; i++) {
            const std::vector<int>& prev = s[size_t(i - 1)];
            const std::vector<int>& cur = s[size_t(i)];
            cnf.clauses.push_back({-x[size_t(i)], cur[0]});
            cnf.clauses.push_back({-prev[0], cur[0]});
            for (int j = 1; j < k; j++) {
                cnf.clauses.push_back({-x[size_t(i)], -prev[size_t(j - 1)], cur[size_t(j)]});
                cnf.clauses.push_back({-prev[size_t(j)], cur[size_t(j)]});
            }
            cnf.clauses.push_back({-x[size_t(i)], -prev[size_t(k - 1)]});
        }
        cnf.clauses.push_back({-x[size_t(n - 1)], -s[size_t(n - 2)][size_t(k - 1)]});
    }

    // acc stands for the parity of the literals so far; it must end odd or even.
    void parity(const std::vector<int>& x, bool odd) {
        if (x.empty()) {
            if (odd) cnf.clauses.push_back({});
            return;
        }
        int acc = x[0];
        for (size_t i = 1; i < x.size(); i++) {
            int t = newVar(), a = acc, b = x[i];
            cnf.clauses.push_back({-t, a, b});
            cnf.clauses.push_back({-t, -a, -b});
            cnf.clauses.push_back({t, -a, b});
            cnf.clauses.push_back({t, a, -b});
            acc = t;
        }
        cnf.clauses.push_back({odd ? acc : -acc});
    }

    // Some row's selector is true, and a true selector fixes every definite column of its row.
    // Per column and value, the selectors of the rows that allow the other value: when all of
    // them are false the column takes the value, as the matrix forces a column on which all
    // fitting rows agree.
    void encodeMatrix(const Line& line) {
        int ncols = line.numbers[0];
        int nrows = (int(line.numbers.size()) - 1) / ncols - 1;
        auto entry = [&](int r, int c) { return line.numbers[size_t(ncols + 1 + r * ncols + c)]; };
        std::vector<int> some_row;
        for (int r = 0; r < nrows; r++) {
            int selector = newVar();
            some_row.push_back(selector);
            for (int c = 0; c < ncols; c++) {
                int col = line.numbers[size_t(1 + c)];
                if (entry(r, c) == 3) cnf.clauses.push_back({-selector, col});
                if (entry(r, c) == 1) cnf.clauses.push_back({-selector, -col});
            }
        }
        cnf.clauses.push_back(some_row);
        for (int c = 0; c < ncols; c++) {
            int col = line.numbers[size_t(1 + c)];
            for (int value : {col, -col}) {
                std::vector<int> support = {value};
                for (int r = 0; r < nrows; r++)
                    if (entry(r, c) != (value == col ? 3 : 1))
                        support.push_back(some_row[size_t(r)]);
                if (support.size() < some_row.size() + 1) cnf.clauses.push_back(support);
            }
        }
    }
};

} // namespace

Cnf toCnf(const Problem& problem) {
    Translator t(problem.var_count);
    for (const Line& line : problem.lines) t.add(line);
    return t.cnf;
}

std::string dimacsText(const Cnf& cnf) {
    std::string text =
        "p cnf " + std::to_string(cnf.var_count) + " " + std::to_string(cnf.clauses.size()) + "\n";
    for (const std::vector<int>& clause : cnf.clauses) {
        for (int d : clause) text += std::to_string(d) + " ";
        text += "0\n";
    }
    return text;
}

} // namespace kindsat::tools
