#include "support/generate.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "global/sort.h"
#include "tools/check.h"
#include "tools/translate.h"

namespace kindsat::test {

using namespace tools;

uint64_t Random::next() {
    // The state moves by a fixed step and the mixing works on a copy. Unsigned arithmetic wraps by
    // definition, so the stream is the same everywhere.
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// n must be positive: 0 would divide by zero, and a negative n would turn into a huge unsigned
// divisor.
int Random::below(int n) { return int(next() % uint64_t(n)); }

static int totalWeight(const Shape& shape) {
    return std::accumulate(shape.weight.begin(), shape.weight.end(), 0);
}

Shape randomShape(Random& random, int max_vars) {
    Shape shape;
    int quirks[] = {0, 2, 5, 10};
    shape.quirks = quirks[random.below(4)];
    shape.max_width = random.between(3, 8);
    if (random.chance(20)) {
        // Mostly 3-clauses near the threshold, so the search restarts and learns a lot; a
        // few atmost and xor lines. Matrices force much at level 0 and would end it there.
        shape.vars = random.between(std::max(1, max_vars / 2), max_vars);
        shape.tightness = random.between(70, 90);
        shape.max_width = 3;
        shape.quirks = 0;
        shape.weight = {12, random.below(2), random.below(2), 0};
        return shape;
    }
    shape.vars = random.chance(50) ? random.between(1, std::min(8, max_vars))
                                   : random.between(1, std::min(40, max_vars));
    shape.tightness = random.between(30, 110);
    // Long xor systems are hard for any solver without Gaussian elimination; keep them few.
    shape.weight = {random.between(0, 6), random.between(0, 4),
                    random.between(0, shape.vars > 30 ? 1 : 3), random.between(0, 3)};
    // All four weights can come out 0, and randomLine would then call below(0).
    if (totalWeight(shape) == 0) shape.weight[int(Kind::Clause)] = 1;
    return shape;
}

namespace {

int randomLit(Random& random, const Shape& shape, const std::vector<int>& so_far) {
    // The second chance is taken only when the first fails: with quirks 10, a later literal is a
    // deliberate repeat in 10% of cases, a negated one in 9% and a fresh draw in 81%. A fresh draw
    // may still hit a variable already used.
    if (!so_far.empty() && random.chance(shape.quirks))
        return so_far[size_t(random.below(int(so_far.size())))];
    if (!so_far.empty() && random.chance(shape.quirks))
        return -so_far[size_t(random.below(int(so_far.size())))];
    int x = random.between(1, shape.vars);
    return random.chance(50) ? x : -x;
}

std::vector<int> randomLits(Random& random, const Shape& shape, int count) {
    std::vector<int> lits;
    for (int i = 0; i < count; i++) lits.push_back(randomLit(random, shape, lits));
    return lits;
}

Line randomClause(Random& random, const Shape& shape) {
    // With quirks 10 this gives 10% units, 9% binary clauses and 81% wider ones. max_width must be
    // at least 3 for the last range to hold anything.
    int width = random.chance(shape.quirks) ? 1
                : random.chance(10)         ? 2
                                            : random.between(3, shape.max_width);
    return Line{Kind::Clause, randomLits(random, shape, width)};
}

Line randomAtMost(Random& random, const Shape& shape) {
    int width = random.between(2, shape.max_width + 2);
    // Three cases: a negative bound that nothing meets, a bound of width or width + 1 that rules
    // nothing out, and otherwise 1 to width - 1, which does constrain.
    int bound = random.chance(shape.quirks / 2) ? -random.between(1, 2)
                : random.chance(shape.quirks)   ? width + random.below(2)
                                                : random.between(1, width - 1);
    Line line{Kind::AtMost, {bound}};
    for (int d : randomLits(random, shape, width)) line.numbers.push_back(d);
    return line;
}

Line randomXor(Random& random, const Shape& shape) {
    int width = random.chance(shape.quirks) ? random.below(2) : random.between(2, shape.max_width);
    return Line{Kind::Xor, randomLits(random, shape, width)};
}

Line randomMatrix(Random& random, const Shape& shape) {
    int ncols = random.chance(shape.quirks) ? 1 : random.between(2, 5);
    // The division is in whole numbers, so quirks of 2 gives 0 and matrices without rows appear
    // only from 4 up.
    int nrows = random.chance(shape.quirks / 4) ? 0
                : random.chance(shape.quirks)   ? 1
                                                : random.between(2, 10);
    Line line{Kind::Matrix, {ncols}};
    for (int d : randomLits(random, shape, ncols)) line.numbers.push_back(d);
    // Entries come out as 2 in 30% of cases and as 1 or 3 in 35% each.
    for (int k = 0; k < nrows * ncols; k++)
        line.numbers.push_back(random.chance(30) ? 2 : random.chance(50) ? 1 : 3);
    // Numbers that do not fill a last row are ignored, whatever they are.
    if (ncols > 1 && random.chance(shape.quirks))
        for (int k = random.between(1, ncols - 1); k > 0; k--)
            line.numbers.push_back(random.between(1, 9));
    return line;
}

// The share of the assignments of a line's variables that satisfy it.
double satisfiedShare(const Line& line) {
    // Renumbering leaves only the line's own variables to enumerate, since the loop doubles with
    // each one. A clause of three distinct variables holds in 7 of 8 assignments, a share of
    // 0.875. A line without variables still gets one round, as 1 << 0 is 1.
    Problem alone = renumbered(Problem{{line}, 0});
    Model model(size_t(alone.var_count));
    int good = 0;
    for (int bits = 0; bits < 1 << alone.var_count; bits++) {
        for (int x = 0; x < alone.var_count; x++) model[size_t(x)] = (bits >> x) & 1 ? 1 : -1;
        good += holds(alone.lines[0], model);
    }
    return std::ldexp(double(good), -alone.var_count);
}

// A line of a kind drawn by the weights of the shape.
Line randomLine(Random& random, const Shape& shape) {
    // Walks the weights until pick falls inside one: with {12, 1, 0, 0}, a pick of 12 drops to 0,
    // then to -1 at the second kind. A weight of 0 is never chosen, and the total must be
    // positive.
    int pick = random.below(totalWeight(shape));
    int k = 0;
    while ((pick -= shape.weight[size_t(k)]) >= 0) k++;
    switch (Kind(k)) {
#define KINDSAT_RANDOM_LINE(Class, ...)                                                            \
    case Kind::Class:                                                                              \
        return random##Class(random, shape);
        KINDSAT_KINDS(KINDSAT_RANDOM_LINE)
#undef KINDSAT_RANDOM_LINE
    }
    return {};
}

} // namespace

Problem randomProblem(Random& random, const Shape& shape) {
    Problem problem;
    // For 40 variables at tightness 80 the target is 32 bits. A clause of three distinct variables
    // adds about 0.19, so some 167 of them reach it. The cap on lines, 324 here, ends shapes whose
    // lines rule out very little.
    double bits = 0, enough = shape.vars * shape.tightness / 100.0;
    while (bits < enough && int(problem.lines.size()) < 8 * shape.vars + 4) {
        problem.lines.push_back(randomLine(random, shape));
        // A line that nothing satisfies has share 0, whose logarithm is infinite. The floor makes
        // it count for about 30 bits, so larger shapes go on and get other lines too.
        bits -= std::log2(std::max(1e-9, satisfiedShare(problem.lines.back())));
    }
    countVars(problem);
    return problem;
}

Problem randomProblem(uint64_t seed, int max_vars) {
    Random random(seed);
    Shape shape = randomShape(random, max_vars);
    return randomProblem(random, shape);
}

// Mostly lines of the heavy kind (weight 10), with clauses and a few lines of the other of
// atmost and xor between them.
static Problem heavyProblem(uint64_t seed, int max_vars, Kind heavy, int widest,
                            int fewest_clauses) {
    Random random(seed);
    Shape shape;
    // The inner minimum keeps the range valid when max_vars is below 4.
    shape.vars = random.between(std::min(4, max_vars), max_vars);
    shape.tightness = random.between(60, 110);
    shape.max_width = random.between(3, widest);
    int quirks[] = {0, 0, 2, 5};
    shape.quirks = quirks[random.below(4)];
    int clauses = random.between(fewest_clauses, fewest_clauses + 3);
    int other = random.below(2);
    shape.weight = {clauses, heavy == Kind::AtMost ? 10 : other, heavy == Kind::Xor ? 10 : other,
                    0};
    return randomProblem(random, shape);
}

Problem xorHeavyProblem(uint64_t seed, int max_vars) {
    return heavyProblem(seed, max_vars, Kind::Xor, 6, 1);
}

Problem xorHeavyClauses(uint64_t seed, int max_vars) {
    Cnf cnf = toCnf(xorHeavyProblem(seed, max_vars));
    Problem problem;
    for (std::vector<int>& clause : cnf.clauses)
        problem.lines.push_back(Line{Kind::Clause, clause});
    countVars(problem);
    return problem;
}

Problem atMostHeavyProblem(uint64_t seed, int max_vars) {
    // randomAtMost adds 2 to max_width, so 8 here gives lines of up to ten literals.
    return heavyProblem(seed, max_vars, Kind::AtMost, 8, 2);
}

// The clauses of the negations of every bound + 1 of the line's distinct literals, or false
// when they would be more than limit. A literal and its negation among them give tautologies and
// clauses that resolve to the line with one less bound, as the pair uses up one.
static bool pairwise(const Line& line, size_t limit, std::vector<std::vector<int>>& out) {
    int k = line.numbers[0];
    std::vector<int> lits(line.numbers.begin() + 1, line.numbers.end());
    std::sort(lits.begin(), lits.end());
    lits.erase(std::unique(lits.begin(), lits.end()), lits.end());
    int n = int(lits.size());
    if (k < 0 || k >= n) return k >= n;
    double count = 1;
    for (int i = 1; i <= k + 1; i++) count = count * (n - k - 1 + i) / i;
    if (count > double(limit)) return false;
    std::vector<int> pick(size_t(k + 1));
    std::iota(pick.begin(), pick.end(), 0);
    for (;;) {
        std::vector<int> clause;
        for (int p : pick) clause.push_back(-lits[size_t(p)]);
        out.push_back(clause);
        int i = k;
        while (i >= 0 && pick[size_t(i)] == n - k - 1 + i) i--;
        if (i < 0) return true;
        pick[size_t(i)]++;
        for (int j = i + 1; j <= k; j++) pick[size_t(j)] = pick[size_t(j - 1)] + 1;
    }
}

Problem atMostHeavyClauses(uint64_t seed, int max_vars) {
    Problem lines = atMostHeavyProblem(seed, max_vars), rest;
    rest.var_count = lines.var_count;
    std::vector<std::vector<int>> clauses;
    int atmosts = 0;
    for (const Line& line : lines.lines)
        if (line.kind != Kind::AtMost || atmosts++ % 2 == 1 || !pairwise(line, 300, clauses))
            rest.lines.push_back(line);
    Cnf cnf = toCnf(rest);
    clauses.insert(clauses.end(), cnf.clauses.begin(), cnf.clauses.end());
    Problem problem;
    for (std::vector<int>& clause : clauses) problem.lines.push_back(Line{Kind::Clause, clause});
    countVars(problem);
    return problem;
}

// False for an empty list, since no kind has been seen then.
bool usesEveryKind(const std::vector<Problem>& problems) {
    bool seen[kind_count] = {};
    for (const Problem& problem : problems)
        for (const Line& line : problem.lines) seen[int(line.kind)] = true;
    return std::all_of(std::begin(seen), std::end(seen), [](bool s) { return s; });
}

std::vector<Line> randomLines(uint64_t seed, int vars, int count) {
    Random random(seed);
    Shape shape{vars, 0, 3, 0, {12, 2, 2, 1}}; // no tightness: the count ends it
    std::vector<Line> lines;
    while (int(lines.size()) < count) lines.push_back(randomLine(random, shape));
    return lines;
}

// Runs the partition on the positions alone: a pivot that is the largest of its range ends at
// the range's last place (swapped there from its own), and the rest, one shorter, is sorted next.
std::vector<int> sortKillerOrder(int n) {
    // at[k] is the original index of the element now at position k, and order is filled through it
    // because the positions shift with every swap.
    std::vector<int> order(size_t(n), 0), at(size_t(n), 0);
    for (int k = 0; k < n; k++) at[size_t(k)] = k;
    double seed = initial_seed;
    // The index draws must follow the sort's own, from the same first seed and with the same range
    // sizes. The drawn element gets the largest value still free, then trades places with the last
    // one.
    for (int size = n; size > 15; size--) {
        int r = randomIndex(seed, size);
        order[size_t(at[size_t(r)])] = size;
        std::swap(at[size_t(r)], at[size_t(size - 1)]);
    }
    // The 15 or fewer elements left take the lowest values: for n = 17 the loop above hands out 17
    // and 16, and this one 1 to 15.
    for (int k = 0; k < n && k < 15; k++) order[size_t(at[size_t(k)])] = k + 1;
    return order;
}

} // namespace kindsat::test
