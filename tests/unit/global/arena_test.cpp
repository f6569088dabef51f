#include <gtest/gtest.h>

#include <cstdint>

#include "global/arena.h"

using namespace kindsat;

// Objects of many sizes, each asking for its bytes 8 to 24 in one cache line (a clause's
// visit): no span splits a line, and an object follows the one before it in its block with
// less than a line of padding.
TEST(Arena, SpanInOneLine) {
    Arena arena;
    uintptr_t previous_end = 0, padding = 0;
    for (int round = 0; round < 50; round++)
        for (size_t bytes = 24; bytes <= 132; bytes += 4) {
            uintptr_t at = reinterpret_cast<uintptr_t>(arena.allocate(bytes, 8, 24));
            ASSERT_EQ(at % Arena::alignment, 0u);
            ASSERT_EQ((at + 8) / 64, (at + 23) / 64) << bytes;
            if (at >= previous_end && at - previous_end < 4096) { // the same block
                ASSERT_LT(at - previous_end, 64u);
                padding += at - previous_end;
            }
            previous_end =
                at + (bytes + Arena::alignment - 1) / Arena::alignment * Arena::alignment;
        }
    EXPECT_GT(padding, 0u); // some did need moving
}
