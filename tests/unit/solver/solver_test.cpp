// Ownership of the constraints: the destructor frees each once, learnt clauses first.
#include <gtest/gtest.h>

#include "constraints/clause.h"
#include "support/fake_constraint.h"
#include "support/searches.h"

using namespace kindsat;
using namespace kindsat::test;

static std::vector<std::string>* freed = nullptr;

// A learnt clause that reports its release; it adds no field, so it keeps the clause's layout.
class RecordingClause : public Clause {
  public:
    void remove(Solver& S, bool freeOnly) override {
        freed->push_back("learnt x" + std::to_string(var(data[0])) + (freeOnly ? " free" : ""));
        Clause::remove(S, freeOnly);
    }
};

static Clause* recordingLearnt(Lit a, Lit b) {
    Clause* c = allocateWithTail<RecordingClause>(2 * sizeof(Lit) + sizeof(float));
    c->header = 2 << 1 | 1;
    c->data[0] = a;
    c->data[1] = b;
    c->activity() = 0.0f;
    return c;
}

TEST(Solver, DestructorFreesLearntsFirst) {
    std::vector<std::string> log;
    freed = &log;
    FakeConstraint p1(log, "problem 1"), p2(log, "problem 2");
    {
        Solver S;
        ClassicSearch& C = classicOf(S);
        for (int i = 0; i < 3; i++) S.addVar();
        S.constraints.push(&p1);
        S.constraints.push(&p2);
        C.learnts.push(recordingLearnt(Lit(1, false), Lit(0, true)));
        C.learnts.push(recordingLearnt(Lit(2, true), Lit(1, true)));
    }
    EXPECT_EQ(log, (std::vector<std::string>{"learnt x1 free", "learnt x2 free", "problem 1 free",
                                             "problem 2 free"}));
    freed = nullptr;
}
