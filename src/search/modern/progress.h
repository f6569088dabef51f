// When the modern search's status line (-v 1) is due: a few a second at first, then at
// intervals that grow by a tenth per line up to half a minute, so that a run of a minute
// prints some forty lines and a run of hours a few hundred.
#pragma once

#include <cstdint>

#include "solver/solver.h"

namespace kindsat {

class ProgressSchedule {
  public:
    // A conflict takes a microsecond or more: a clock read per 32 of them is not seen.
    bool due(const Solver& S) const {
        return (S.stats.conflicts & 31) == 0 && S.wallSeconds() >= next_at;
    }
    // A line was printed at seconds and propagations: the next is due an interval later.
    // Returns the propagations per second since the line before.
    double printed(double seconds, int64_t propagations);

  private:
    double interval = 0.25;
    double next_at = 0.25;
    double last_at = 0;
    int64_t last_propagations = 0;
};

} // namespace kindsat
