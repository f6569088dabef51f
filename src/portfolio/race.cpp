// The members of a portfolio solve at once, one thread each, until the first answers; that one
// stops the others at once, so the race ends about when its winner does.
#include <sched.h>

#include <atomic>
#include <system_error>
#include <thread>

#include "portfolio/portfolio.h"

namespace kindsat {

int memberCount(int64_t threads) {
    if (threads > 0) return int(threads);
    cpu_set_t cpus;
    if (sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) > 0)
        return CPU_COUNT(&cpus);
    unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? int(cores) : 1;
}

int race(int members, const std::function<bool(int)>& solve,
         const std::function<void(int)>& stop_others, const std::function<void(int)>& absent) {
    std::atomic<int> winner{-1};
    auto run = [&](int member) {
        if (!solve(member)) return;
        int none = -1;
        if (winner.compare_exchange_strong(none, member)) stop_others(member);
    };
    std::vector<std::thread> threads;
    // A system that refuses another thread leaves the members without one out of this race.
    try {
        for (int member = 1; member < members; member++) threads.emplace_back(run, member);
    } catch (const std::system_error&) {
        if (absent)
            for (int member = int(threads.size()) + 1; member < members; member++) absent(member);
    }
    run(0);
    for (std::thread& thread : threads) thread.join();
    return winner.load();
}

} // namespace kindsat
