#include "tools/translate.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <initializer_list>

namespace kindsat::tools {

namespace {

class Translator {
  public:
    Translator(int var_count, int64_t max_counter_size, const ClauseSink& emit)
        : var_count(var_count), max_counter_size(max_counter_size), emit(emit) {}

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

    int var_count;

  private:
    const int64_t max_counter_size;
    const ClauseSink& emit;

    int newVar() { return ++var_count; }
    void clause(std::initializer_list<int> lits) { emit(std::span<const int>(lits)); }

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
    void encodeClause(const Line& line) { emit(literals(line)); }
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

    void atMost(const std::vector<int>& x, int k) {
        int n = int(x.size());
        if (k < 0) {
            clause({});
            return;
        }
        if (k >= n) return;
        if (k == 0) {
            for (int d : x) clause({-d});
            return;
        }
        if (int64_t(n) * k > max_counter_size)
            cardinalityNetwork(x, k);
        else
            sequentialCounter(x, k);
    }

    // Sinz's sequential counter: s[i][j] means at least j + 1 of the first i + 1 literals are
    // true.
    void sequentialCounter(const std::vector<int>& x, int k) {
        int n = int(x.size());
        std::vector<std::vector<int>> s(size_t(n - 1), std::vector<int>(size_t(k)));
        for (auto& row : s)
            for (int& v : row) v = newVar();
        clause({-x[0], s[0][0]});
        for (int j = 1; j < k; j++) clause({-s[0][size_t(j)]});
        for (int i = 1; i < n - 1; i++) {
            const std::vector<int>& prev = s[size_t(i - 1)];
            const std::vector<int>& cur = s[size_t(i)];
            clause({-x[size_t(i)], cur[0]});
            clause({-prev[0], cur[0]});
            for (int j = 1; j < k; j++) {
                clause({-x[size_t(i)], -prev[size_t(j - 1)], cur[size_t(j)]});
                clause({-prev[size_t(j)], cur[size_t(j)]});
            }
            clause({-x[size_t(i)], -prev[size_t(k - 1)]});
        }
        clause({-x[size_t(n - 1)], -s[size_t(n - 2)][size_t(k - 1)]});
    }

    // A cardinality network: the literals in blocks of m, the power of two above k, each block
    // sorted by Batcher's odd-even merge sort, and each merged into the m largest of those
    // before it; output i (from 0) then means at least i + 1 literals are true, and output k
    // must be false. O(n log^2 k) clauses, and unit propagation still forces every literal
    // the line forces. In the vectors 0 stands for an input that is false, which costs no
    // comparator.
    void cardinalityNetwork(const std::vector<int>& x, int k) {
        size_t m = std::bit_ceil(size_t(k) + 1);
        std::vector<int> top, block;
        for (size_t start = 0; start < x.size(); start += m) {
            block.assign(m, 0);
            std::copy(x.begin() + long(start), x.begin() + long(std::min(start + m, x.size())),
                      block.begin());
            oddEvenSort(block, 0, m);
            if (top.empty()) {
                top = block;
                continue;
            }
            top.insert(top.end(), block.begin(), block.end());
            oddEvenMerge(top, 0, 2 * m, 1);
            top.resize(m);
        }
        if (top[size_t(k)] != 0) clause({-top[size_t(k)]});
    }

    // Puts the larger of a and b first, as "either is true" and "both are true". Only the
    // clauses that carry truth towards the outputs are needed: the bound is on the outputs.
    void comparator(int& a, int& b) {
        if (a == 0 || b == 0) {
            a = a != 0 ? a : b;
            b = 0;
            return;
        }
        int either = newVar(), both = newVar();
        clause({-a, either});
        clause({-b, either});
        clause({-a, -b, both});
        a = either;
        b = both;
    }

    void oddEvenSort(std::vector<int>& v, size_t first, size_t n) {
        if (n < 2) return;
        oddEvenSort(v, first, n / 2);
        oddEvenSort(v, first + n / 2, n / 2);
        oddEvenMerge(v, first, n, 1);
    }

    // Merges the sorted halves of the n entries at first, first + step, ... of v.
    void oddEvenMerge(std::vector<int>& v, size_t first, size_t n, size_t step) {
        if (n == 2) {
            comparator(v[first], v[first + step]);
            return;
        }
        oddEvenMerge(v, first, n / 2, 2 * step);
        oddEvenMerge(v, first + step, n / 2, 2 * step);
        for (size_t i = 1; i + 1 < n; i += 2)
            comparator(v[first + i * step], v[first + (i + 1) * step]);
    }

    // acc stands for the parity of the literals so far; it must end odd or even.
    void parity(const std::vector<int>& x, bool odd) {
        if (x.empty()) {
            if (odd) clause({});
            return;
        }
        int acc = x[0];
        for (size_t i = 1; i < x.size(); i++) {
            int t = newVar(), a = acc, b = x[i];
            clause({-t, a, b});
            clause({-t, -a, -b});
            clause({t, -a, b});
            clause({t, a, -b});
            acc = t;
        }
        clause({odd ? acc : -acc});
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
                if (entry(r, c) == 3) clause({-selector, col});
                if (entry(r, c) == 1) clause({-selector, -col});
            }
        }
        emit(some_row);
        for (int c = 0; c < ncols; c++) {
            int col = line.numbers[size_t(1 + c)];
            for (int value : {col, -col}) {
                std::vector<int> support = {value};
                for (int r = 0; r < nrows; r++)
                    if (entry(r, c) != (value == col ? 3 : 1))
                        support.push_back(some_row[size_t(r)]);
                if (support.size() < some_row.size() + 1) emit(support);
            }
        }
    }
};

} // namespace

int translate(const Problem& problem, const ClauseSink& emit, int64_t max_counter_size) {
    Translator t(problem.var_count, max_counter_size, emit);
    for (const Line& line : problem.lines) t.add(line);
    return t.var_count;
}

Cnf toCnf(const Problem& problem, int64_t max_counter_size) {
    Cnf cnf;
    cnf.var_count = translate(
        problem,
        [&](std::span<const int> lits) { cnf.clauses.emplace_back(lits.begin(), lits.end()); },
        max_counter_size);
    return cnf;
}

namespace {

void appendTerm(std::string& text, int coefficient, int d) {
    text += coefficient == 1 ? "1 " : "-1 ";
    text += d < 0 ? "~x" : "x";
    text += std::to_string(std::abs(d));
    text += ' ';
}

std::string opbClause(std::span<const int> lits) {
    std::string text;
    for (int d : lits) appendTerm(text, 1, d);
    return text + ">= 1 ;";
}

} // namespace

int translateOpb(const Problem& problem, const ConstraintSink& emit) {
    Problem expanded;
    expanded.var_count = problem.var_count;
    for (const Line& line : problem.lines) {
        switch (line.kind) {
        case Kind::Clause:
            emit(opbClause(literals(line)));
            break;
        case Kind::AtMost: {
            std::vector<int> distinct(literals(line).begin(), literals(line).end());
            std::sort(distinct.begin(), distinct.end());
            distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
            std::string text;
            for (int d : distinct) appendTerm(text, -1, d);
            emit(text + ">= " + std::to_string(-int64_t(line.numbers[0])) + " ;");
            break;
        }
        case Kind::Xor:
        case Kind::Matrix:
            emit(">= 0 ;");
            expanded.lines.push_back(line);
            break;
        }
    }
    return translate(expanded, [&](std::span<const int> lits) { emit(opbClause(lits)); });
}

void appendClause(std::string& text, std::span<const int> lits) {
    char number[16];
    for (int d : lits) {
        char* end = std::to_chars(number, number + sizeof(number), d).ptr;
        text.append(number, end);
        text += ' ';
    }
    text += "0\n";
}

std::string problemLine(int var_count, size_t clause_count) {
    return "p cnf " + std::to_string(var_count) + " " + std::to_string(clause_count) + "\n";
}

std::string dimacsText(const Cnf& cnf) {
    std::string text = problemLine(cnf.var_count, cnf.clauses.size());
    for (const std::vector<int>& clause : cnf.clauses) appendClause(text, clause);
    return text;
}

} // namespace kindsat::tools
