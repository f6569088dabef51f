// The focused mode's move-to-front queue: the last variable first, a conflict's variables moved
// to the end in their old order, and the search pointer moved back by unassigning a later one.
#include <gtest/gtest.h>

#include <vector>

#include "search/modern/queue_order.h"

using namespace kindsat;

// The queue from its end to its start.
static std::vector<Var> fromLast(const QueueOrder& q) {
    std::vector<Var> out;
    for (Var x = q.last; x != var_Undef; x = q.prev[x]) out.push_back(x);
    return out;
}

TEST(QueueOrder, BumpedVariablesMoveToTheEndInTheirOldOrder) {
    QueueOrder q;
    for (Var x = 0; x < 6; x++) q.addVar(x);
    EXPECT_EQ(fromLast(q), (std::vector<Var>{5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(q.search, 5);
    Vec<Var> bumped;
    for (Var x : {3, 1, 5}) bumped.push(x);
    q.bump(bumped);
    EXPECT_EQ(fromLast(q), (std::vector<Var>{5, 3, 1, 4, 2, 0}));
    for (Var x = 0; x < 6; x++) EXPECT_EQ(q.first == x, q.prev[x] == var_Undef);
}

TEST(QueueOrder, UnassigningALaterVariableMovesTheSearchPointer) {
    QueueOrder q;
    for (Var x = 0; x < 4; x++) q.addVar(x);
    q.search = 1; // as after deciding 3 and 2
    q.unassigned(0);
    EXPECT_EQ(q.search, 1);
    q.unassigned(2);
    EXPECT_EQ(q.search, 2);
    q.reset();
    EXPECT_EQ(q.search, 3);
}
