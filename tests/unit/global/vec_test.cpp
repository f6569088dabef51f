#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "global/vec.h"

using namespace kindsat;

TEST(Vec, PushGrowsFrom4ByDoubling) {
    Vec<int> v;
    std::vector<int> seen; // each new capacity, with the push that reached it
    for (int i = 1; i <= 241; i++) {
        int before = v.cap;
        v.push(i);
        if (v.cap != before) seen.insert(seen.end(), {i, v.cap});
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 4, 5, 8, 9, 16, 17, 32, 33, 64, 65, 128, 129, 256}));
    for (int i = 0; i < v.size(); i++) ASSERT_EQ(v[i], i + 1);
}

// The lists whose total counts more than their reallocations: from 4, a quarter more each
// time (at least one), from a reserved block as from an empty one; fitCapacity then cuts the
// block to the elements.
TEST(Vec, PushGrowingByQuarterAndFitCapacity) {
    Vec<int> v;
    std::vector<int> seen;
    for (int i = 1; i <= 20; i++) {
        int before = v.cap;
        v.pushGrowingByQuarter(i);
        if (v.cap != before) seen.push_back(v.cap);
    }
    EXPECT_EQ(seen, (std::vector<int>{4, 5, 6, 7, 8, 10, 12, 15, 18, 22}));
    for (int i = 0; i < v.size(); i++) ASSERT_EQ(v[i], i + 1);
    v.fitCapacity();
    EXPECT_EQ(v.cap, 20);
    for (int i = 0; i < v.size(); i++) ASSERT_EQ(v[i], i + 1);
    Vec<int> reserved;
    reserved.reserve(100);
    for (int i = 0; i <= 100; i++) reserved.pushGrowingByQuarter(i);
    EXPECT_EQ(reserved.cap, 125);
    reserved.clear();
    reserved.fitCapacity();
    EXPECT_EQ(reserved.cap, 0);
    EXPECT_EQ(reserved.data, nullptr);
}

TEST(Vec, TrimCapacity) {
    struct Case {
        int pushed, kept, cap;
    } cases[] = {
        {1000, 200, 400},  // a quarter or less of a block above 64 used: room for twice
        {1000, 257, 1024}, // more than a quarter: kept
        {1000, 0, 16},     // never less than 16
        {65, 0, 16},       // 65 pushes have a block of 128: trimmed
        {64, 0, 64},       // a block of 64 or less stays
    };
    for (const Case& c : cases) {
        Vec<int> v;
        for (int i = 0; i < c.pushed; i++) v.push(i);
        v.shrink(c.pushed - c.kept);
        v.trimCapacity();
        EXPECT_EQ(v.cap, c.cap) << c.pushed << " " << c.kept;
        ASSERT_EQ(v.size(), c.kept);
        for (int i = 0; i < v.size(); i++) ASSERT_EQ(v[i], i);
    }
}

TEST(Vec, GrowTo) {
    struct Case {
        int pushed, n, sz, cap;
    } cases[] = {
        {0, 100, 100, 100}, // no storage yet: exactly n
        {0, 3, 3, 4},       // but never less than 4
        {16, 20, 20, 32},   // full: 2c
        {20, 10, 20, 32},   // n <= sz: nothing, not even cap
        {20, 20, 20, 32},   {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Vec<int> v;
        for (int i = 0; i < c.pushed; i++) v.push(i);
        v.growTo(c.n, -1);
        EXPECT_EQ(v.size(), c.sz) << c.pushed << " " << c.n;
        EXPECT_EQ(v.cap, c.cap) << c.pushed << " " << c.n;
        for (int i = 0; i < v.size(); i++) EXPECT_EQ(v[i], i < c.pushed ? i : -1);
    }
    Vec<double> zeros;
    zeros.growTo(3);
    EXPECT_EQ(zeros[2], 0.0);
}

TEST(Vec, ClearKeepsOrFreesTheBlock) {
    Vec<int> v;
    v.clear(); // without storage: nothing happens
    v.clear(true);
    EXPECT_EQ(v.data, nullptr);
    for (int i = 0; i < 20; i++) v.push(i);
    int* block = v.data;
    v.clear(false);
    EXPECT_EQ(v.size(), 0);
    EXPECT_EQ(v.cap, 32);
    EXPECT_EQ(v.data, block);
    v.push(7);
    EXPECT_EQ(v.data, block);
    v.clear(true);
    EXPECT_EQ(v.size(), 0);
    EXPECT_EQ(v.cap, 0);
    EXPECT_EQ(v.data, nullptr);
}

TEST(Vec, ReleaseAndAdopt) {
    Vec<int> v;
    for (int i = 0; i < 10; i++) v.push(i);
    int* block = v.release();
    EXPECT_EQ(v.data, nullptr);
    EXPECT_EQ(v.size(), 0);
    EXPECT_EQ(v.cap, 0);
    v.push(42); // reusable after release
    EXPECT_EQ(v.cap, 4);

    Vec<int> adopted(block, 4); // the block holds 16, but only 4 are recorded
    EXPECT_EQ(adopted.data, block);
    EXPECT_EQ(adopted.size(), 4);
    EXPECT_EQ(adopted.cap, 4);
    EXPECT_EQ(adopted[3], 3);
    adopted.push(4); // full at 4: grows to 2 * 4
    EXPECT_EQ(adopted.cap, 8);
    EXPECT_EQ(adopted[0], 0);
}

TEST(Vec, ShrinkAndPop) {
    Vec<int> v;
    for (int i = 0; i < 5; i++) v.push(i);
    v.pop();
    EXPECT_EQ(v.last(), 3);
    v.shrink(2);
    EXPECT_EQ(v.size(), 2);
    EXPECT_EQ(v.last(), 1);
    v.shrink(v.size());
    EXPECT_EQ(v.size(), 0);
    EXPECT_EQ(v.cap, 8);
}

TEST(VecDeathTest, ShrinkPastSize) {
    Vec<int> v;
    for (int i = 0; i < 3; i++) v.push(i);
    EXPECT_DEATH(v.shrink(4), "^kindsat: global:[0-9]+: check failed: nelems <= sz\n");
}

TEST(VecDeathTest, MoreThanIntMaxElements) {
    Vec<char> v;
    EXPECT_DEATH(v.grow(int64_t(INT_MAX) + 1),
                 "^kindsat: global:[0-9]+: check failed: size == 0 \\|\\| tmp != NULL\n");
}

// Records the order in which elements are destroyed.
static std::vector<int> destroyed;

struct Tracked {
    int id = -1;
    Tracked() = default;
    explicit Tracked(int i) : id(i) {}
    Tracked(const Tracked&) = default;
    ~Tracked() { destroyed.push_back(id); }
};

TEST(Vec, VecOfVecsDestroysEveryInnerVec) {
    destroyed.clear();
    std::vector<int> expected;
    {
        Vec<Vec<Tracked>> outer;
        // 20 inner Vecs: the outer block moves (bytewise) at the 17th push, inner blocks stay.
        for (int i = 0; i < 20; i++) {
            outer.push();
            for (int j = 0; j < 3; j++) {
                Tracked t(10 * i + j);
                outer.last().push(t);
            }
            expected.insert(expected.end(), {10 * i, 10 * i + 1, 10 * i + 2});
        }
        EXPECT_EQ(outer[0][2].id, 2);
        destroyed.clear(); // the temporaries above
    }
    EXPECT_EQ(destroyed, expected); // in ascending order, each inner Vec in turn
}

TEST(Vec, ZeroSizedAllocations) {
    int* p = safeMalloc<int>(0); // may be null: must not stop the program
    safeFree(p);
    int* q = safeMalloc<int>(4);
    q = safeRealloc(q, 0);
    safeFree(q);
    safeFree<int>(nullptr);
}
