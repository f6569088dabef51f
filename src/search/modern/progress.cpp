// The modern search's progress: the status lines of -v 1 and of the library's progress callback
// (a header, then one line on a growing schedule and at every mode switch) and the event lines
// of -v 2.
#include "search/modern/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "search/modern/search.h"

namespace kindsat {

double ProgressSchedule::printed(double seconds, int64_t propagations) {
    double rate =
        seconds > last_at ? double(propagations - last_propagations) / (seconds - last_at) : 0;
    last_at = seconds;
    last_propagations = propagations;
    interval = std::min(interval * 1.1, 30.0);
    next_at = seconds + interval;
    return rate;
}

// The resident memory of the process in MB (Linux), or 0 where it cannot be read.
static double residentMegabytes() {
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    long pages = 0, resident = 0;
    int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
    std::fclose(statm);
    return read == 2 ? double(resident) * double(sysconf(_SC_PAGESIZE)) / (1 << 20) : 0;
}

bool ModernSearch::statusWanted() const { return S.verbosity >= 1 || S.status != nullptr; }

// To standard output with -v 1 and to the progress callback.
void ModernSearch::tellStatus(const char* line) {
    if (S.verbosity >= 1) {
        std::printf("%s%s\n", S.line_prefix, line);
        std::fflush(stdout); // a log file keeps the progress of a run that is killed
    }
    if (S.status != nullptr) S.status(S.status_state, line);
}

void ModernSearch::statusLine() {
    if (!statusWanted()) return;
    if (S.status_header_due) {
        S.status_header_due = false;
        tellStatus("Modern --  seconds      MB   conflicts  Mprops/s  restarts   learnts    clauses"
                   "  variables  eliminated  mode");
    }
    int eliminated_count = 0;
    for (int x = 0; x < eliminated.size(); x++) eliminated_count += eliminated[x];
    int fixed = S.decisionLevel() == 0 ? S.assignedCount() : S.level_marks[0];
    int left = S.varCount() - fixed - eliminated_count;
    double seconds = S.wallSeconds();
    double rate = progress.printed(seconds, S.stats.propagations);
    char line[160];
    std::snprintf(line, sizeof line,
                  "Modern -- %8.2f %7.0f %11" PRId64 " %9.2f %9" PRId64
                  " %9d %10d %10d %10.1f%%  %s",
                  seconds, residentMegabytes(), S.stats.conflicts, rate / 1e6, S.stats.restarts,
                  learnts.size(), S.constraintCount(), left,
                  S.varCount() == 0 ? 0.0 : 100.0 * eliminated_count / S.varCount(),
                  stable ? "stable" : "focused");
    tellStatus(line);
}

void ModernSearch::eventLine(const char* event) {
    if (S.verbosity < 2) return;
    std::printf("%sModern -- %s (%s)   conflicts=%" PRId64 "   learnts=%d   fixed=%d\n",
                S.line_prefix, event, stable ? "stable" : "focused", S.stats.conflicts,
                learnts.size(), S.decisionLevel() == 0 ? S.assignedCount() : S.level_marks[0]);
    std::fflush(stdout);
}

} // namespace kindsat
