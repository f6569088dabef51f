/*
 * Pins the literal codes: n gives 2(|n| - 1), plus one when negative, so -5 gives 9, while 0 and
 * the negated undefined literal give -1.
 */
#include <gtest/gtest.h>

#include "global/lit.h"

using namespace kindsat;

TEST(Lit, ToLitCodes) {
    struct Case {
        int number, code;
    } cases[] = {{1, 0}, {-1, 1}, {5, 8}, {-5, 9}, {0, -1}};
    for (const Case& c : cases) EXPECT_EQ(toLit(c.number).code, c.code) << c.number;
    EXPECT_EQ(var(lit_Undef), var_Undef);
    EXPECT_EQ((~lit_Undef).code, -1);
    EXPECT_EQ(var(~lit_Undef), -1);
    EXPECT_FALSE(sign(lit_Undef));
}
