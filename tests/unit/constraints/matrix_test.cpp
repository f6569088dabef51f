#include "support/kind_fixture.h"

namespace kindsat {
namespace {

using V = std::vector<int>;

TEST(Matrix, CreateReadsRowsAndForcesWhatEveryFittingRowAgreesOn) {
    struct Case {
        const char* text;
        ParseStatus status;
        V assigned; // after reading
        V rows;     // of the object, row after row: -1 false, 0 any, 1 true
    } cases[] = {
        {"xmatrix 2 1 2 3 1 1 3 0", ParseStatus::Ok, {}, {1, -1, -1, 1}},
        {"xmatrix 1 1 3 0", ParseStatus::Ok, {1}, {1}},
        {"xmatrix 1 -1 3 0", ParseStatus::Ok, {-1}, {1}},
        {"xmatrix 2 1 2 2 2 0", ParseStatus::Ok, {}, {0, 0}},
        // Numbers that do not fill a last row are ignored, unchecked.
        {"xmatrix 2 1 2 3 1 3 0", ParseStatus::Ok, {-2, 1}, {1, -1}},
        {"xmatrix 2 1 2 3 1 9 0", ParseStatus::Ok, {-2, 1}, {1, -1}},
        // A column fixed at level 0 stays a column; the row that contradicts it does not fit.
        {"1 0 xmatrix 2 1 2 1 3 3 1 0", ParseStatus::Ok, {-2, 1}, {-1, 1, 1, -1}},
        // No row fits: a conflict, with the object kept.
        {"xmatrix 2 1 2 0", ParseStatus::Unsatisfiable, {}, {}},
        {"xmatrix 2 1 2 3 0", ParseStatus::Unsatisfiable, {}, {}},
        {"1 0 xmatrix 1 1 1 0", ParseStatus::Unsatisfiable, {1}, {-1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Loaded p(c.text);
        EXPECT_EQ(p.status, c.status);
        EXPECT_EQ(p.assigned(), c.assigned);
        Matrix* m = p.only<Matrix>();
        ASSERT_NE(m, nullptr);
        V rows;
        for (int k = 0; k < m->nrows * m->ncols; k++) rows.push_back(asInt(m->rows[k]));
        EXPECT_EQ(rows, c.rows);
    }
}

TEST(Matrix, MalformedLinesAreParseErrors) {
    for (const char* text : {"xmatrix 0", "xmatrix 0 1 3 0", "xmatrix -1 1 3 0", "xmatrix 2 1 0",
                             "xmatrix 2 1 2 3 4 0", "xmatrix 1 1 -3 0"}) {
        SCOPED_TRACE(text);
        Loaded p(text);
        EXPECT_EQ(p.status, ParseStatus::SyntaxError);
        EXPECT_STREQ(p.reader.error, "Malformed matrix constraint");
        EXPECT_EQ(p.S.constraints.size(), 0);
        EXPECT_EQ(p.S.varCount(), 0);
    }
}

TEST(Matrix, ForcesAColumnWithTheOtherAssignedColumnsAsReason) {
    Loaded root("xmatrix 1 1 3 0");
    EXPECT_EQ(root.reasonOf(1), root.only<Matrix>());
    EXPECT_EQ(root.explain(root.only<Matrix>(), 1), V());

    Loaded p("xmatrix 2 1 2 3 1 1 3 0");
    Matrix* m = p.only<Matrix>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(p.decide(1), nullptr);
    EXPECT_EQ(p.value(-2), l_True);
    EXPECT_EQ(p.reasonOf(-2), m);
    EXPECT_EQ(p.explain(m, -2), V({1}));
}

TEST(Matrix, NoFittingRowIsAConflict) {
    // Both columns are assigned before the object sees either, so it forces nothing first.
    Loaded p("xmatrix 2 1 2 3 3 1 1 0");
    Matrix* m = p.only<Matrix>();
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(p.S.assume(toLit(1)));
    ASSERT_TRUE(p.S.bind(toLit(-2)));
    EXPECT_EQ(p.S.propagate(), m);
    EXPECT_EQ(p.explain(m, 0), V({1, -2}));
}

TEST(Matrix, EveryAgreedColumnIsBoundAfterAFailedBind) {
    // x1 stands in two columns that the one row wants true: the second bind fails, the third
    // column is still bound.
    Loaded p("xmatrix 3 1 -1 2 3 3 3 0");
    EXPECT_EQ(p.status, ParseStatus::Unsatisfiable);
    EXPECT_EQ(p.value(2), l_True);
    EXPECT_EQ(p.reasonOf(2), p.only<Matrix>());
}

} // namespace
} // namespace kindsat
