// Linear analysis: the sums' arithmetic (cancellation, saturation, division, overflow), the
// slack counting of a learnt linear constraint with its undo, and solves that learn linearly
// from every conflict, against brute force and against clause learning.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "constraints/linear.h"
#include "modern_fixture.h"
#include "support/generate.h"

namespace kindsat {
namespace {

using V = std::vector<int>;

struct Linear_ {
    V coefs;
    V lits;
    int64_t degree;
};

Vec<Term>& termsOf(const Linear_& l, Vec<Term>& out) {
    out.clear();
    for (size_t i = 0; i < l.lits.size(); i++) out.push(Term{l.coefs[i], toLit(l.lits[i])});
    return out;
}

// The sum's terms as numbers, coefficient then literal, by literal.
V termNumbers(const LinearSum& sum) {
    Vec<Term> terms;
    sum.terms(terms);
    std::vector<std::pair<int, int>> pairs;
    for (int i = 0; i < terms.size(); i++)
        pairs.push_back({toNumber(terms[i].lit), int(terms[i].coef)});
    std::sort(pairs.begin(), pairs.end());
    V out;
    for (auto [lit, coef] : pairs) out.insert(out.end(), {int(coef), lit});
    return out;
}

TEST(CuttingPlanes, SumsCancelSaturateAndDivide) {
    struct Case {
        Linear_ first, second;
        int64_t factor;
        V terms;        // after the addition and saturation
        int64_t degree; // likewise
        int64_t divisor;
        V divided;
        int64_t divided_degree;
    } cases[] = {
        // x1 + x2 >= 1 plus 2 (~x1 + x3 >= 1): x1 cancels once, leaving ~x1.
        {{{1, 1}, {1, 2}, 1},
         {{1, 1}, {-1, 3}, 1},
         2,
         {1, -1, 1, 2, 2, 3},
         2,
         2,
         {1, -1, 1, 2, 1, 3},
         1},
        // 2 x1 and 2 ~x1 cancel to the constant 2; saturation then cuts 5 to the degree 1.
        {{{2, 5}, {1, 2}, 3}, {{1}, {-1}, 0}, 2, {1, 2}, 1, 2, {1, 2}, 1},
        // The atmost line ~1 + ~2 + ~3 >= 2 against 1 + 2 >= 1 twice.
        {{{1, 1, 1}, {-1, -2, -3}, 2},
         {{1, 1}, {1, 2}, 1},
         2,
         {1, -3, 1, 1, 1, 2},
         2,
         3,
         {1, -3, 1, 1, 1, 2},
         1},
    };
    for (const Case& c : cases) {
        LinearSum sum;
        Vec<Term> terms;
        termsOf(c.first, terms);
        ASSERT_TRUE(sum.add(terms.data, terms.size(), c.first.degree, 1));
        termsOf(c.second, terms);
        ASSERT_TRUE(sum.add(terms.data, terms.size(), c.second.degree, c.factor));
        sum.saturate();
        EXPECT_EQ(termNumbers(sum), c.terms);
        EXPECT_EQ(sum.degree, c.degree);
        sum.divide(c.divisor);
        EXPECT_EQ(termNumbers(sum), c.divided);
        EXPECT_EQ(sum.degree, c.divided_degree);
        sum.clear();
        EXPECT_EQ(termNumbers(sum), V{});
        EXPECT_EQ(sum.degree, 0);
    }
}

TEST(CuttingPlanes, NumbersAtTheLimitMakeTheSumUnusable) {
    LinearSum sum;
    Vec<Term> terms;
    terms.push(Term{int64_t(1) << 40, toLit(1)});
    EXPECT_TRUE(sum.add(terms.data, 1, 1, 1 << 20));
    EXPECT_FALSE(sum.add(terms.data, 1, 1, 1 << 22)); // the coefficient passes 2^62
    sum.clear();
    EXPECT_FALSE(sum.add(terms.data, 1, int64_t(1) << 62, 1)); // the degree does
    sum.clear();
    EXPECT_FALSE(sum.add(terms.data, 1, 1, int64_t(1) << 40)); // the product overflows 64 bits
}

// 3 x1 + 2 x2 + x3 + x4 >= 4 forces x1 once x3 is false (slack 2), and x4 once x2 is too;
// x1 + x2 + x3 + x4 >= 2 watches three terms (the degree and the largest coefficient), a false
// one leaves the watches while another can take its place, and once none can, the false one
// stays. Unassigning gives the kept terms' coefficients back to the slack.
TEST(CuttingPlanes, LearntConstraintsForceBySlackFromTheirWatches) {
    Modern m("1 2 3 4 0");
    Vec<Term> terms;
    Vec<int> watched;
    Linear* c = Linear::make(termsOf(Linear_{{3, 2, 1, 1}, {1, 2, 3, 4}, 4}, terms), 4);
    Linear* d = Linear::make(termsOf(Linear_{{1, 1, 1, 1}, {1, 2, 3, 4}, 2}, terms), 2);
    ASSERT_TRUE(d->attach(m.S, watched));
    EXPECT_EQ(watched.size(), 3);
    ASSERT_TRUE(m.S.assume(toLit(-3)));
    ASSERT_TRUE(c->attach(m.S, watched));
    EXPECT_EQ(m.S.value(toLit(1)), l_True);
    EXPECT_EQ(m.S.reason[0], c);
    EXPECT_EQ(d->wake(m.S, 2, watched), Linear::Woken::Drop);
    EXPECT_EQ(std::vector<char>(d->watched(), d->watched() + 4), (std::vector<char>{1, 1, 0, 1}));
    ASSERT_EQ(m.S.propagate(), nullptr);
    ASSERT_TRUE(m.S.assume(toLit(-2)));
    EXPECT_EQ(c->wake(m.S, 1, watched), Linear::Woken::Keep);
    EXPECT_EQ(m.S.value(toLit(4)), l_True);
    Vec<Lit> reason;
    c->explainBefore(m.S, toLit(4), reason);
    EXPECT_EQ(Loaded::numbers(reason.data, reason.size()), (V{-2, -3}));
    // d: x2 false too leaves x1 + x4 >= 2, which forces nothing new here; x3 false before x2
    // cannot take x2's place, so x2 stays watched.
    EXPECT_EQ(d->wake(m.S, 1, watched), Linear::Woken::Keep);
    EXPECT_EQ(std::vector<char>(d->watched(), d->watched() + 4), (std::vector<char>{1, 1, 0, 1}));
    EXPECT_EQ(d->slack, 0);
    ASSERT_EQ(m.S.propagate(), nullptr);
    m.S.backtrackTo(0);
    EXPECT_EQ(c->slack, 3);
    EXPECT_EQ(d->slack, 1);
    c->destroy();
    d->destroy();
}

// A random schedule: jobs each allowed in d of the slots, slots of capacity cap, and a few
// random binary clauses between the placements; with about as many places as jobs, either
// verdict is common, and refutations need many conflicts.
std::string scheduleText(uint64_t seed) {
    std::mt19937_64 random(seed);
    auto below = [&](int n) { return int(random() % uint64_t(n)); };
    int slots = 3 + below(3), cap = 1 + below(3), d = 2 + below(2);
    int jobs = slots * cap + below(3) - 1;
    std::vector<V> in_slot(static_cast<size_t>(slots), V());
    std::ostringstream text;
    int var = 0;
    for (int j = 0; j < jobs; j++) {
        for (int k = 0; k < d; k++) {
            in_slot[size_t(below(slots))].push_back(++var);
            text << var << " ";
        }
        text << "0\n";
    }
    for (const V& placed : in_slot) {
        text << "xatmost " << cap;
        for (int x : placed) text << " " << x;
        text << " 0\n";
    }
    for (int k = below(4); k > 0; k--) text << -1 - below(var) << " " << -1 - below(var) << " 0\n";
    return text.str();
}

// Linear learning from every conflict: every verdict as brute force finds it on small problems
// and as clause learning finds it on schedules, every model holding. Some runs must learn
// linear constraints beyond clauses, or the test says little.
TEST(CuttingPlanes, LearningFromEveryConflictKeepsEveryVerdict) {
    int64_t learnt = 0, steps = 0;
    for (uint64_t seed = 1; seed <= 600; seed++) {
        bool small = seed <= 300;
        tools::Problem problem = test::atMostHeavyProblem(seed, 12);
        std::string text = small ? tools::problemText(problem) : scheduleText(seed);
        SCOPED_TRACE(text);
        Settings settings;
        settings.counting = false;
        settings.linear_learning = 2;
        settings.linear_work = no_count_limit;
        Modern linear(text, settings);
        bool sat = linear.solve();
        if (sat) {
            EXPECT_TRUE(linear.modelHolds());
        }
        if (small) {
            EXPECT_EQ(tools::bruteForceModel(problem).has_value(), sat);
        } else {
            settings.linear_learning = 0;
            Modern clauses(text, settings);
            EXPECT_EQ(clauses.solve(), sat);
        }
        learnt += linear.S.stats.linear_learnts;
        steps += linear.S.stats.linear_steps;
    }
    EXPECT_GT(learnt, 400);
    EXPECT_GT(steps, 1000);
}

// Pigeon holes and a schedule with one job too many fall to a few linear derivations where
// clause learning needs thousands of conflicts.
TEST(CuttingPlanes, RefutesPigeonHolesInFewConflicts) {
    for (int n : {5, 7, 9}) {
        std::string text;
        auto p = [n](int i, int h) { return std::to_string(i * n + h + 1) + " "; };
        for (int i = 0; i <= n; i++) {
            for (int h = 0; h < n; h++) text += p(i, h);
            text += "0\n";
        }
        for (int h = 0; h < n; h++) {
            text += "xatmost 1 ";
            for (int i = 0; i <= n; i++) text += p(i, h);
            text += "0\n";
        }
        SCOPED_TRACE(text);
        Settings settings;
        settings.counting = false;
        settings.linear_learning = 1;
        Modern m(text, settings);
        EXPECT_FALSE(m.solve());
        EXPECT_LT(m.S.stats.conflicts, 10 * n);
        EXPECT_GT(m.S.stats.linear_steps, 0);
    }
}

} // namespace
} // namespace kindsat
