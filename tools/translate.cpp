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

    // Both kinds read their literals as a set; a literal and its negation stay two members.
    static std::vector<int> distinct(std::span<const int> lits) {
        std::vector<int> set(lits.begin(), lits.end());
        std::sort(set.begin(), set.end());
        set.erase(std::unique(set.begin(), set.end()), set.end());
        return set;
    }

    // Each kind's encoding.
    void encodeClause(const Line& line) {
        std::span<const int> lits = literals(line);
        cnf.clauses.emplace_back(lits.begin(), lits.end());
    }
    void encodeAtMost(const Line& line) { atMost(distinct(literals(line)), line.numbers[0]); }
    void encodeXor(const Line& line) { evenParity(distinct(literals(line))); }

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

    // acc stands for the parity of the literals so far; it must end false.
    void evenParity(const std::vector<int>& x) {
        if (x.empty()) return;
        int acc = x[0];
        for (size_t i = 1; i < x.size(); i++) {
            int t = newVar(), a = acc, b = x[i];
            cnf.clauses.push_back({-t, a, b});
            cnf.clauses.push_back({-t, -a, -b});
            cnf.clauses.push_back({t, -a, b});
            cnf.clauses.push_back({t, a, -b});
            acc = t;
        }
        cnf.clauses.push_back({-acc});
    }

    // Some row's selector is true, and a true selector fixes every definite column of its row.
    void encodeMatrix(const Line& line) {
        int ncols = line.numbers[0];
        int nrows = (int(line.numbers.size()) - 1) / ncols - 1;
        std::vector<int> some_row;
        for (int r = 0; r < nrows; r++) {
            int selector = newVar();
            some_row.push_back(selector);
            for (int c = 0; c < ncols; c++) {
                int col = line.numbers[size_t(1 + c)];
                int entry = line.numbers[size_t(ncols + 1 + r * ncols + c)];
                if (entry == 3) cnf.clauses.push_back({-selector, col});
                if (entry == 1) cnf.clauses.push_back({-selector, -col});
            }
        }
        cnf.clauses.push_back(some_row);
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
