// The checked cast: an object of each kind, and the Gauss-Jordan rows that are of none, cast
// only to its own class; any other is refused.
#include "search/modern/gauss/gauss.h"
#include "support/kind_fixture.h"

namespace kindsat {
namespace {

template <class K> void expectCastOnlyTo(Reason& r, Kind kind) {
    SCOPED_TRACE(kindName(K::tag));
    if (kind == K::tag)
        EXPECT_EQ(&as<K>(r), &r);
    else
        EXPECT_DEATH(as<K>(r),
                     "^kindsat: constraints:[0-9]+: check failed: r.kind\\(\\) == K::tag\n");
}

void expectCastsOnlyTo(Reason& r, Kind kind) {
    EXPECT_EQ(r.kind(), kind);
    expectCastOnlyTo<Clause>(r, kind);
    expectCastOnlyTo<AtMost>(r, kind);
    expectCastOnlyTo<Xor>(r, kind);
    expectCastOnlyTo<Matrix>(r, kind);
}

TEST(ConstraintDeathTest, CastChecksTheTag) {
    const struct Case {
        const char* text;
        Kind kind;
    } cases[] = {
        {"1 2 3 0", Kind::Clause},
        {"xatmost 1 1 2 3 0", Kind::AtMost},
        {"xxor 1 2 3 0", Kind::Xor},
        {"xmatrix 2 1 2 3 3 1 1 0", Kind::Matrix},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Loaded p(c.text);
        ASSERT_EQ(p.S.constraints.size(), 1);
        expectCastsOnlyTo(*p.S.constraints[0], c.kind);
    }
    Gauss rows;
    expectCastsOnlyTo(rows, other_kind);
}

} // namespace
} // namespace kindsat
