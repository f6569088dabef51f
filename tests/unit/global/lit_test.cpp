/*
 * Checks the integer codes behind literals and truth values, including the undefined ones, and the
 * printed form of a literal.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "global/lit.h"

using namespace kindsat;

// The code is twice the zero-based variable, plus one if negative: -5 gives 2 * 4 + 1 = 9. Number
// 0 gives -1, the code of ~lit_Undef, not of lit_Undef itself.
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

TEST(Lit, TruthValues) {
    EXPECT_EQ(~l_Undef, l_Undef);
    EXPECT_EQ(~l_True, l_False);
    EXPECT_EQ(~l_False, l_True);
    EXPECT_EQ(TruthValue(true), l_True);
    EXPECT_EQ(TruthValue(false), l_False);
    EXPECT_EQ(TruthValue(), l_Undef);
    EXPECT_EQ(asInt(~TruthValue::fromInt(-2)), 2); // the matrix kind's extra value passes through
}

// Printed variables count from zero, so code 7 is ~x3 although its number is -4.
TEST(Lit, WrittenForm) {
    struct Case {
        int code;
        const char* text;
    } cases[] = {{7, "~x3"}, {0, "x0"}, {6, "x3"}, {1, "~x0"}};
    for (const Case& c : cases) {
        Lit p = Lit::fromCode(c.code);
        char text[32];
        std::snprintf(text, sizeof text, "%sx%d", signText(p), var(p));
        EXPECT_STREQ(text, c.text) << c.code;
    }
}
