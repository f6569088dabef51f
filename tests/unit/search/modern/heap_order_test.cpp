// The modern search's decision order: the most active variable first, ties to the lower
// variable, taken-out variables back by insert, and order kept through the rescale.
#include <gtest/gtest.h>

#include <vector>

#include "global/sort.h"
#include "search/modern/heap_order.h"

using namespace kindsat;

static std::vector<Var> drain(HeapOrder& order) {
    std::vector<Var> out;
    for (Var x = order.removeMax(); x != var_Undef; x = order.removeMax()) out.push_back(x);
    return out;
}

TEST(HeapOrder, MostActiveFirstTiesToTheLowerVariable) {
    HeapOrder order;
    for (Var x = 0; x < 6; x++) order.addVar(x);
    EXPECT_EQ(drain(order), (std::vector<Var>{0, 1, 2, 3, 4, 5}));
    for (Var x = 0; x < 6; x++) order.insert(x);
    order.bump(4);
    order.decayAll();
    order.bump(2); // later bumps weigh more
    order.bump(5);
    order.bump(5); // inserting twice changes nothing
    order.insert(5);
    EXPECT_EQ(drain(order), (std::vector<Var>{5, 2, 4, 0, 1, 3}));
}

TEST(HeapOrder, RescaleKeepsTheOrder) {
    HeapOrder order;
    for (Var x = 0; x < 4; x++) order.addVar(x);
    order.bump(1);
    for (int i = 0; i < 4000; i++) {
        order.decayAll();
        order.bump(i % 2 == 0 ? 3 : 2);
    }
    EXPECT_LT(order.activity[3], 1e150);
    EXPECT_EQ(drain(order), (std::vector<Var>{2, 3, 1, 0}));
}

// Bumps, decays, removals and inserts drawn at random, against a plain scan for the most active
// variable: each removal is the best of the variables in the heap, whatever its shape.
TEST(HeapOrder, RemovesTheMostActiveAfterRandomUpdates) {
    HeapOrder order;
    const int n = 300;
    for (Var x = 0; x < n; x++) order.addVar(x);
    double seed = 12345;
    order.shuffle(seed);
    std::vector<bool> in(n, true);
    for (int step = 0; step < 20000; step++) {
        Var x = Var(randomIndex(seed, n));
        double r = randomFraction(seed);
        if (r < 0.4) {
            order.bump(x);
            if (r < 0.05) order.decayAll();
        } else if (r < 0.7) {
            order.insert(x);
            in[x] = true;
        } else {
            Var best = var_Undef;
            for (Var y = 0; y < n; y++)
                if (in[y] && (best == var_Undef || order.before(y, best))) best = y;
            ASSERT_EQ(order.removeMax(), best);
            if (best != var_Undef) in[best] = false;
        }
    }
}
