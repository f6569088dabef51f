// The smallest complete run: two clauses, one of them a unit.
#include <gtest/gtest.h>

#include "tools/run.h"

using namespace kindsat::test;

TEST(EndToEnd, WalkThroughRun) {
    TempFile problem("p cnf 2 2\n1 2 0\n-1 0\n");
    RunResult r = runKindsat({problem.path()});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "");
    // The unit makes 1 false, which forces 2 true in the other clause: two propagations, one
    // inspect, no conflict. The decision count is 1 even with nothing left to choose, as for an
    // empty problem. Rates and CPU time vary between runs, so they are masked.
    EXPECT_EQ(maskTimes(r.out), "starts                : 1\n"
                                "conflicts             : 0   (* /sec)\n"
                                "decisions             : 1   (* /sec)\n"
                                "propagations          : 2   (* /sec)\n"
                                "inspects              : 1   (* /sec)\n"
                                "CPU time              : * s\n"
                                "MODEL:\n"
                                "-1, 1, \n"
                                "SATISFIABLE\n"
                                "\n");
}
