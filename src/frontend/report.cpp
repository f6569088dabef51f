/*
 * Prints what a run found: counters first, then verdict and model, in one of two layouts fixed
 * when the Report is built. verdictOf turns a solver's yes or no into a verdict, and
 * Report::result prints it and returns the process exit code; Report::trivial does the same for a
 * problem refuted during reading. Counter rows come from the KINDSAT_COUNTERS table, which is
 * expanded several times with a different row macro, so a counter added there shows up without
 * edits here. Everything goes to stdout in call order, so the order of the prints is the format.
 */
#include "frontend/report.h"

#include <sys/resource.h>

#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <string_view>

namespace kindsat {

// The verdict's integer value indexes the table, so the names must stay in the order of the
// enumerators.
const char* verdictName(Verdict verdict) {
    static const char* const names[] = {"UNKNOWN", "SATISFIABLE", "UNSATISFIABLE"};
    return names[int(verdict)];
}

// A false result alone is ambiguous: it proves unsatisfiability only if the search was not stopped
// early.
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
    // The * takes the field width from label_width; a longer label is not cut, it only pushes its
    // colon right.
    std::printf("%s%-*s: %" PRId64, prefix, label_width, label, count);
    // With a count of 500 and a time of 0.25 this shows 2000 /sec.
    if (per_second) std::printf("   (%.0f /sec)", double(count) / time);
    std::printf("\n");
}

static void reportCounters(const char* prefix, const Counters& counters, double time) {
// #search turns the table's last column into text, so each row is compiled but only those marked
// "both" print.
#define KINDSAT_REPORT_COUNTER(member, label, per_second, search)                                  \
    if (std::string_view(#search) == "both")                                                       \
        reportCounter(prefix, label, counters.member, per_second, time);
    KINDSAT_COUNTERS(KINDSAT_REPORT_COUNTER)
#undef KINDSAT_REPORT_COUNTER
    std::printf("%s%-*s: %g s\n", prefix, label_width, "CPU time", time);
}

// The peak resident memory of the process in MB.
static double peakMegabytes() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024; // Linux counts it in KB
}

// After the report: the wall and CPU time, the peak memory and the rows of the modern search
// when it ran.
static void printStatistics(const char* prefix, const Solver& S, double time) {
    std::printf("%sSTATISTICS:\n", prefix);
    std::printf("%s%-*s: %.2f s\n", prefix, label_width, "wall time", S.wallSeconds());
    std::printf("%s%-*s: %g s\n", prefix, label_width, "CPU time", time);
    std::printf("%s%-*s: %.1f MB\n", prefix, label_width, "peak memory", peakMegabytes());
    if (S.search_kind != Search::Modern) return;
#define KINDSAT_STATISTICS_ROW(member, label, per_second, search)                                  \
    if (std::string_view(#search) == "modern")                                                     \
        reportCounter(prefix, label, S.stats.member, per_second, time);
    KINDSAT_COUNTERS(KINDSAT_STATISTICS_ROW)
#undef KINDSAT_STATISTICS_ROW
}

// v lines of at most 80 characters, the last ending in 0.
static void printValueLines(const Vec<TruthValue>& model) {
    // printf returns the characters written, so width starts at 1 for the "v".
    int width = std::printf("v");
    // Runs one step past the last variable to emit the closing 0; an empty model gives "v 0".
    for (int x = 0; x <= model.size(); x++) {
        char lit[16];
        int length = std::snprintf(lit, sizeof lit, " %d",
                                   x == model.size() ? 0 : asInt(model[x]) * (x + 1));
        // Tested before printing, so a literal is never split: at width 77, " -12" would reach 81
        // and opens a new line.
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
    // 20 in both formats, unlike result, whose classic format returns 0.
    return 20;
}

// "portfolio: member 2 of 4 answered; in all: 9 starts, ...; clauses exported 10, ...".
static void printPortfolioLine(const char* prefix, const PortfolioSummary& portfolio) {
    std::printf("%s%-*s: ", prefix, label_width, "portfolio");
    if (portfolio.winner >= 0)
        std::printf("member %d of %d answered", portfolio.winner, portfolio.members);
    else
        std::printf("none of %d members answered", portfolio.members);
    // Only the first sum gets this lead-in; the macro then switches to a comma.
    const char* separator = "; in all: ";
#define KINDSAT_PORTFOLIO_SUM(member, label, per_second, search)                                   \
    if (std::string_view(#search) == "both") {                                                     \
        std::printf("%s%" PRId64 " %s", separator, portfolio.sums.member, label);                  \
        separator = ", ";                                                                          \
    }
    KINDSAT_COUNTERS(KINDSAT_PORTFOLIO_SUM)
#undef KINDSAT_PORTFOLIO_SUM
    const ClauseExchange::Counts& shared = portfolio.sharing;
    std::printf("; clauses exported %" PRId64 ", imported %" PRId64 ", filtered %" PRId64
                "; sharing %.2f s\n",
                shared.exported, shared.imported, shared.filtered, shared.seconds);
}

int Report::result(const Solver& S, Verdict verdict, const PortfolioSummary* portfolio) const {
    const char* name = verdictName(verdict);
    // Read once, so all rates and both CPU time rows of a report agree.
    double time = cpuSeconds();
    reportCounters(prefix(), S.stats, time);
    if (portfolio != nullptr) printPortfolioLine(prefix(), *portfolio);
    if (competition_) {
        printStatistics(prefix(), S, time);
        std::printf("s %s\n", name);
        if (verdict == Verdict::Satisfiable) printValueLines(S.model);
        return verdict == Verdict::Satisfiable ? 10 : verdict == Verdict::Unsatisfiable ? 20 : 0;
    }
    std::printf("MODEL:\n");
    if (verdict == Verdict::Satisfiable)
        for (int x = 0; x < S.model.size(); x++) std::printf("%i, ", asInt(S.model[x]));
    std::printf("\n%s\n\n", name);
    // A classic run shows the classic program's report alone.
    if (S.verbosity >= 1 && S.search_kind == Search::Modern) printStatistics("", S, time);
    // The classic exit code does not depend on the verdict; callers must read the printed text.
    return 0;
}

} // namespace kindsat
