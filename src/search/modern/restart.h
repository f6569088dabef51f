// When the modern search restarts. In the focused mode: when the glue of recent learnt clauses
// (a fast moving average) rises clearly above its long-run level (a slow one), the search has
// wandered into a poor region. In the stable mode: after Luby-sequence intervals of conflicts,
// long enough for target phases to pay.
#pragma once

#include <cstdint>

namespace kindsat {

// A moving average that starts as the plain mean of its first samples, so it is not biased
// toward its start value.
struct MovingAverage {
    double alpha;
    double value = 0.0;
    int64_t samples = 0;

    explicit MovingAverage(double alpha) : alpha(alpha) {}
    void add(double x) {
        samples++;
        double a = 1.0 / double(samples);
        value += (a > alpha ? a : alpha) * (x - value);
    }
};

// The i-th element (from 0) of the Luby sequence 1 1 2 1 1 2 4 1 1 2 ...
inline int64_t luby(int64_t i) {
    int64_t size = 1;
    while (size < i + 1) size = 2 * size + 1;
    while (size - 1 != i) {
        size = (size - 1) / 2;
        if (i >= size) i -= size;
    }
    return (size + 1) / 2;
}

class Restarts {
  public:
    // The fast average follows the last few dozen conflicts, the slow one the run's level over
    // thousands: the usual spans of glue-based restarts, which a change of the margin tunes.
    MovingAverage fast{1.0 / 32};
    MovingAverage slow{1.0 / 10000};
    int64_t since_restart = 0;
    int64_t luby_index = 0;
    double margin = 1.1; // the setting restart-margin
    int64_t unit = 1024; // the setting restart-interval

    void conflict(int glue) {
        fast.add(glue);
        slow.add(glue);
        since_restart++;
    }
    bool due(bool stable) const {
        if (stable) return since_restart >= unit * luby(luby_index);
        return since_restart >= 2 && fast.value > margin * slow.value;
    }
    void done(bool stable) {
        since_restart = 0;
        if (stable) luby_index++;
    }
};

} // namespace kindsat
