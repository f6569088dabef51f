/*
 * Turns signals and a time limit into one stop flag, which installLimits hands to the search along
 * with the conflict limit. The signal's number is kept apart from the flag, so that exitCode can
 * end the process by that same signal once the output is flushed.
 */
#include "frontend/limits.h"

#include <signal.h>
#include <sys/time.h>

#include <cstdio>

namespace kindsat {

namespace {

std::atomic<bool> stop_flag{false};
volatile sig_atomic_t received_signal = 0;

// The first signal only asks for a stop; a second one restores the default action and ends the
// process.
void onStopSignal(int signum) {
    if (received_signal != 0) {
        signal(signum, SIG_DFL);
        raise(signum);
        return;
    }
    received_signal = signum;
    stop_flag.store(true, std::memory_order_relaxed);
}

void onTimer(int) { stop_flag.store(true, std::memory_order_relaxed); }

void handle(int signum, void (*handler)(int), bool restart = true) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = restart ? SA_RESTART : 0;
    sigaction(signum, &action, nullptr);
}

} // namespace

void installLimits(Solver& S) {
    static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set in a handler");
    S.stop_request = &stop_flag;
    S.conflict_limit = S.settings.conflicts;
    // Without SA_RESTART a read blocked on input fails with EINTR instead of resuming; readingDone
    // turns restarting on.
    handle(SIGINT, onStopSignal, false);
    handle(SIGTERM, onStopSignal, false);
    if (S.settings.time == no_time_limit) return;
    handle(SIGALRM, onTimer);
    struct itimerval timer {};
    double seconds = S.settings.time;
    // A year is as good as no limit, and fits every timer.
    if (seconds > 365.0 * 24 * 3600) seconds = 365.0 * 24 * 3600;
    timer.it_value.tv_sec = time_t(seconds);
    timer.it_value.tv_usec = suseconds_t((seconds - double(time_t(seconds))) * 1e6);
    // A zero timer would be disarmed rather than fire, so a limit below a microsecond stops at
    // once.
    if (timer.it_value.tv_sec == 0 && timer.it_value.tv_usec == 0)
        stop_flag.store(true, std::memory_order_relaxed);
    else
        setitimer(ITIMER_REAL, &timer, nullptr);
}

bool stopSignalled() { return received_signal != 0; }

void readingDone() {
    handle(SIGINT, onStopSignal);
    handle(SIGTERM, onStopSignal);
}

// A stop by the timer leaves received_signal 0, so code is returned unchanged.
int exitCode(int code) {
    int signum = received_signal;
    if (signum == 0) return code;
    std::fflush(stdout);
    signal(signum, SIG_DFL);
    raise(signum);
    return 128 + signum; // not reached: the default action of SIGINT and SIGTERM ends it
}

} // namespace kindsat
