#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "global/sort.h"
#include "support/generate.h"

using namespace kindsat;

// The generator's state after n steps from state s, in exact integer arithmetic.
static double stepped(double s, int n) {
    int64_t x = int64_t(s);
    for (int k = 0; k < n; k++) x = x * 1389796 % 2147483647;
    return double(x);
}

TEST(Random, FirstFractions) {
    double seed = initial_seed;
    const double expected[] = {0.384336, 0.796633, 0.714767};
    for (double e : expected) EXPECT_NEAR(randomFraction(seed), e, 1e-6);
    EXPECT_EQ(seed, 1534951076.0);
}

TEST(Random, DoublesStayExactIntegers) {
    double seed = initial_seed;
    for (int k = 1; k <= 100000; k++) {
        double r = randomFraction(seed);
        ASSERT_GT(r, 0.0);
        ASSERT_LT(r, 1.0);
    }
    EXPECT_EQ(seed, stepped(initial_seed, 100000));
}

TEST(Random, IndexOfSizeOneIsZeroAndAdvances) {
    double seed = initial_seed;
    for (int k = 1; k <= 3; k++) {
        EXPECT_EQ(randomIndex(seed, 1), 0);
        EXPECT_EQ(seed, stepped(initial_seed, k));
    }
}

// An element with a key to sort by and an identity to tell equal keys apart.
struct Item {
    int key, id;
    bool operator==(const Item&) const = default;
};
struct KeyLess {
    bool operator()(Item x, Item y) const { return x.key < y.key; }
};

static std::vector<Item> items(const std::vector<int>& keys) {
    std::vector<Item> v;
    for (int k : keys) v.push_back(Item{k, int(v.size())});
    return v;
}

static std::vector<int> ids(const std::vector<Item>& v) {
    std::vector<int> out;
    for (const Item& x : v) out.push_back(x.id);
    return out;
}

// The plain recursion the sort must match draw for draw.
static void referenceSort(Item* a, int size, double& seed) {
    KeyLess lt;
    if (size <= 15) {
        for (int i = 0; i < size - 1; i++) {
            int best = i;
            for (int j = i + 1; j < size; j++)
                if (lt(a[j], a[best])) best = j;
            std::swap(a[i], a[best]);
        }
        return;
    }
    Item pivot = a[randomIndex(seed, size)];
    int i = -1, j = size;
    for (;;) {
        do i++;
        while (lt(a[i], pivot));
        do j--;
        while (lt(pivot, a[j]));
        if (i >= j) break;
        std::swap(a[i], a[j]);
    }
    referenceSort(a, i, seed);
    referenceSort(a + i, size - i, seed);
}

TEST(Sort, DrawsForSmallAndBoundarySizes) {
    struct Case {
        int size;
        double seed;
        int draws;
    } cases[] = {
        {0, initial_seed, 0},
        {1, initial_seed, 0},
        {15, initial_seed, 0}, // the selection sort
        {16, initial_seed, 1}, // one pivot (index 6, key 9), both parts then below 16
        // From state 1 the first pivot is index 0, the unique smallest key: the split is at 0
        // and the same 16 elements are partitioned again with the next draw.
        {16, 1.0, 2},
    };
    for (const Case& c : cases) {
        std::vector<int> keys;
        for (int k = c.size - 1; k >= 0; k--) keys.push_back(k);
        if (c.size == 16) keys.front() = -1; // the unique smallest key, first
        std::vector<Item> v = items(keys);
        double seed = c.seed;
        sort(v.data(), c.size, KeyLess(), seed);
        EXPECT_EQ(seed, stepped(c.seed, c.draws)) << c.size << " " << c.seed;
        EXPECT_TRUE(std::is_sorted(v.begin(), v.end(), KeyLess())) << c.size;
    }
}

TEST(Sort, SelectionSortTieRule) {
    // Not stable: the first smallest found is swapped into place.
    std::vector<Item> v = items({1, 0, 1, 0});
    sort(v.data(), 4, KeyLess());
    EXPECT_EQ(ids(v), (std::vector<int>{1, 3, 2, 0}));
}

TEST(Sort, MatchesThePlainRecursionWithEqualKeys) {
    double gen = initial_seed;
    for (int size = 0; size <= 400; size += 7) {
        std::vector<int> keys;
        for (int k = 0; k < size; k++) keys.push_back(randomIndex(gen, 5));
        std::vector<Item> v = items(keys), expected = v, again = v;
        double seed = initial_seed, expected_seed = initial_seed;
        sort(v.data(), size, KeyLess(), seed);
        referenceSort(expected.data(), size, expected_seed);
        ASSERT_EQ(v, expected) << size;
        EXPECT_EQ(seed, expected_seed) << size;
        sort(again.data(), size, KeyLess()); // a fresh seed per top-level call: the same result
        EXPECT_EQ(again, v) << size;
    }
}

TEST(Sort, LargeInputsMatchStdSort) {
    const int n = 100000;
    std::vector<std::vector<int>> inputs(5);
    double gen = initial_seed;
    for (int k = 0; k < n; k++) {
        inputs[0].push_back(k);                      // sorted
        inputs[1].push_back(n - k);                  // reversed
        inputs[2].push_back(3);                      // all equal
        inputs[3].push_back(k < n / 2 ? k : n - k);  // organ pipe
        inputs[4].push_back(randomIndex(gen, 1000)); // many duplicates
    }
    for (std::vector<int>& in : inputs) {
        std::vector<int> expected = in;
        std::sort(expected.begin(), expected.end());
        sort(in.data(), n, [](int x, int y) { return x < y; });
        EXPECT_EQ(in, expected);
    }
}

TEST(Sort, LitLessOrdersByCode) {
    Vec<Lit> v;
    for (int code : {9, 2, 3, 8, -2}) v.push(Lit::fromCode(code));
    sort(v, LitLess());
    std::vector<int> codes;
    for (int i = 0; i < v.size(); i++) codes.push_back(v[i].code);
    EXPECT_EQ(codes, (std::vector<int>{-2, 2, 3, 8, 9})); // signed: lit_Undef first
}

TEST(Sort, SortAndDedup) {
    Vec<Lit> v;
    for (int code : {6, 2, 6, 3, 2}) v.push(Lit::fromCode(code));
    Lit* block = v.data;
    sortAndDedup(v, LitLess());
    ASSERT_EQ(v.size(), 3);
    EXPECT_EQ(v.cap, 3);
    EXPECT_EQ(v.data, block); // the same block, not reallocated
    EXPECT_EQ(v[0].code, 2);
    EXPECT_EQ(v[1].code, 3); // a literal and its negation both stay
    EXPECT_EQ(v[2].code, 6);

    Vec<Lit> empty;
    sortAndDedup(empty, LitLess());
    EXPECT_EQ(empty.size(), 0);

    Item array[] = {{2, 0}, {1, 1}, {2, 2}, {1, 3}};
    int size = 4;
    sortAndDedup(array, size, KeyLess());
    EXPECT_EQ(size, 2);
    EXPECT_EQ(array[0].key, 1);
    EXPECT_EQ(array[1].key, 2);
}

// Counts comparisons: the work of a sort, whatever the speed of the machine.
struct CountingLitLess {
    int64_t* count;
    bool operator()(Lit x, Lit y) const {
        ++*count;
        return x.code < y.code;
    }
};

TEST(Sort, CraftedOrderLeavesTheLiteralSortFast) {
    const int n = 20000;
    std::vector<int> order = kindsat::test::sortKillerOrder(n);
    Vec<Lit> quick, lits;
    for (int d : order) {
        quick.push(toLit(d));
        lits.push(toLit(d));
        lits.push(toLit(d)); // duplicates, which the dedup drops
    }
    int64_t quick_work = 0, work = 0;
    sort(quick, CountingLitLess{&quick_work});
    EXPECT_GT(quick_work, int64_t(n) * n / 4); // the order defeats the seeded pivots
    sortAndDedup(lits, CountingLitLess{&work});
    EXPECT_LT(work, int64_t(2 * n) * 15 * 4); // a few times (2n) log2(2n)
    ASSERT_EQ(lits.size(), n);
    for (int k = 0; k < n; k++) ASSERT_EQ(lits[k], toLit(k + 1));
}
