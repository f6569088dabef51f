#include "frontend/report.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>

namespace kindsat {

const char* verdictName(Verdict verdict) {
    static const char* const names[] = {"UNKNOWN", "SATISFIABLE", "UNSATISFIABLE"};
    return names[int(verdict)];
}

Verdict verdictOf(const Solver& S, bool satisfiable) {
    if (satisfiable) return Verdict::Satisfiable;
    return S.stopped ? Verdict::Unknown : Verdict::Unsatisfiable;
}

static double cpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

// Report lines are "label: value", the labels left-aligned in a field of this width; prefix
// leads each line.
constexpr int label_width = 22;

static void reportCounter(const char* prefix, const char* label, int64_t count, bool per_second,
                          double time) {
    std::printf("%s%-*s: %" PRId64, prefix, label_width, label, count);
    if (per_second) std::printf("   (%.0f /sec)", double(count) / time);
    std::printf("\n");
}

static void reportCounters(const char* prefix, const Counters& counters, double time) {
#define KINDSAT_REPORT_COUNTER(member, label, per_second)                                          \
    reportCounter(prefix, label, counters.member, per_second, time);
    KINDSAT_COUNTERS(KINDSAT_REPORT_COUNTER)
#undef KINDSAT_REPORT_COUNTER
    std::printf("%s%-*s: %g s\n", prefix, label_width, "CPU time", time);
}

// v lines of at most 80 characters, the last ending in 0.
static void printValueLines(const Vec<TruthValue>& model) {
    int width = std::printf("v");
    for (int x = 0; x <= model.size(); x++) {
        char lit[16];
        int length = std::snprintf(lit, sizeof lit, " %d",
                                   x == model.size() ? 0 : asInt(model[x]) * (x + 1));
        if (width + length > 80) {
            std::printf("\n");
            width = std::printf("v");
        }
        width += std::printf("%s", lit);
    }
    std::printf("\n");
}

int Report::trivial() const {
    if (competition_) {
        std::printf("c Trivial problem\ns UNSATISFIABLE\n");
    } else
        std::printf("Trivial problem\nUNSATISFIABLE\n");
    return 20;
}

int Report::result(const Solver& S, Verdict verdict) const {
    const char* name = verdictName(verdict);
    reportCounters(prefix(), S.stats, cpuSeconds());
    if (competition_) {
        std::printf("s %s\n", name);
        if (verdict == Verdict::Satisfiable) printValueLines(S.model);
        return verdict == Verdict::Satisfiable ? 10 : verdict == Verdict::Unsatisfiable ? 20 : 0;
    }
    std::printf("MODEL:\n");
    if (verdict == Verdict::Satisfiable)
        for (int x = 0; x < S.model.size(); x++) std::printf("%i, ", asInt(S.model[x]));
    std::printf("\n%s\n\n", name);
    return 0;
}

} // namespace kindsat
