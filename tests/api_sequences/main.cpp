// The API sequence tester: random sequences of calls, every answer checked; a failing sequence
// is saved as a trace and shrunk. Exit code 0 when every answer checked, 1 on a failure.
//
//   kindsat_api_sequences --seeds FIRST:COUNT [--jobs N] [--time SECONDS] [--traces DIR]
//                         [--portfolio MEMBERS]
//   kindsat_api_sequences --replay FILE
//   kindsat_api_sequences --shrink FILE [--traces DIR]
//
// Sequence k of a run has the seed FIRST + k; COUNT 0 runs until --time seconds have passed.
// A failing seed S is saved as DIR/api-seq-S.trace and, shrunk, as DIR/api-seq-S-small.trace;
// after ten seeds with the same failure, further ones are only counted. With --portfolio the
// sequences are drawn for a Portfolio of that many members.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "sequences.h"

using namespace kindsat::test;

namespace {

const long kept_per_failure = 10;

void print(const char* name, const Outcome& outcome, const Trace& trace) {
    if (outcome.failure.empty()) {
        std::printf("%s: %ld solves, every answer checked\n", name, outcome.solves);
        return;
    }
    std::printf("%s: %s%s%s at line %zu: %s\n", name, outcome.failure.c_str(),
                outcome.detail.empty() ? "" : ": ", outcome.detail.c_str(), outcome.line + 1,
                outcome.line < trace.size() ? trace[outcome.line].c_str() : "(the end)");
}

// Saves the failing trace and its shrunk copy, and prints the small one.
void save(const std::string& dir, const std::string& name, const Trace& trace, const Trace& small) {
    std::string path = dir + "/" + name;
    writeTrace(path + ".trace", trace);
    writeTrace(path + "-small.trace", small);
    std::printf("saved %s.trace (%zu calls), shrunk to %s-small.trace (%zu calls):\n", path.c_str(),
                trace.size(), path.c_str(), small.size());
    for (const std::string& line : small) std::printf("  %s\n", line.c_str());
}

int runSeeds(uint64_t first, long count, int jobs, double seconds, const std::string& dir,
             int members) {
    auto start = std::chrono::steady_clock::now();
    std::atomic<long> next{0}, sequences{0}, solves{0}, sat{0}, unsat{0}, unknown{0}, failures{0};
    std::mutex output;
    std::map<std::string, long> failure_counts;
    auto work = [&] {
        for (long k; (k = next++) < count || count == 0;) {
            std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
            if (seconds > 0 && spent.count() > seconds) break;
            uint64_t seed = first + uint64_t(k);
            Trace trace = drawTrace(seed, members);
            Outcome outcome = runTrace(trace);
            sequences++;
            solves += outcome.solves;
            sat += outcome.satisfiable;
            unsat += outcome.unsatisfiable;
            unknown += outcome.unknown;
            if (outcome.failure.empty()) continue;
            failures++;
            {
                // A fault that many seeds find is saved a few times, then only counted.
                std::lock_guard<std::mutex> lock(output);
                if (++failure_counts[outcome.failure] > kept_per_failure) continue;
            }
            Trace small = shrinkTrace(trace, outcome.failure);
            std::lock_guard<std::mutex> lock(output);
            std::string name = "api-seq-" + std::to_string(seed);
            print(name.c_str(), outcome, trace);
            if (outcome.invalid)
                std::printf("  (the drawing made a clause that does not follow)\n");
            save(dir, name, trace, small);
            std::fflush(stdout);
        }
    };
    std::vector<std::thread> threads;
    for (int j = 0; j < jobs; j++) threads.emplace_back(work);
    for (std::thread& t : threads) t.join();
    std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    std::printf("seeds from %llu: %ld sequences, %ld solves (%ld satisfiable, %ld unsatisfiable, "
                "%ld unknown), %ld failures, %.0f s\n",
                (unsigned long long)first, sequences.load(), solves.load(), sat.load(),
                unsat.load(), unknown.load(), failures.load(), spent.count());
    for (const auto& [failure, times] : failure_counts)
        std::printf("  %ld times: %s\n", times, failure.c_str());
    return failures == 0 ? 0 : 1;
}

int usage() {
    std::fprintf(stderr,
                 "usage: kindsat_api_sequences --seeds FIRST:COUNT [--jobs N] [--time "
                 "SECONDS] [--traces DIR] [--portfolio MEMBERS] | --replay FILE | --shrink FILE "
                 "[--traces DIR]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string seeds, replay, shrink, dir = ".";
    int jobs = 1, members = 1;
    double seconds = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string option = argv[i], value = argv[i + 1];
        if (option == "--seeds")
            seeds = value;
        else if (option == "--jobs")
            jobs = std::max(1, std::atoi(value.c_str()));
        else if (option == "--time")
            seconds = std::atof(value.c_str());
        else if (option == "--portfolio")
            members = std::max(1, std::atoi(value.c_str()));
        else if (option == "--traces")
            dir = value;
        else if (option == "--replay")
            replay = value;
        else if (option == "--shrink")
            shrink = value;
        else
            return usage();
    }
    if (argc % 2 == 0) return usage();
    if (!replay.empty() || !shrink.empty()) {
        std::string path = replay.empty() ? shrink : replay;
        Trace trace = readTrace(path);
        if (trace.empty()) {
            std::fprintf(stderr, "cannot read the trace %s\n", path.c_str());
            return 2;
        }
        Outcome outcome = runTrace(trace);
        print(path.c_str(), outcome, trace);
        if (!shrink.empty() && !outcome.failure.empty()) {
            std::string name = path.substr(path.find_last_of('/') + 1);
            if (name.ends_with(".trace")) name.resize(name.size() - 6);
            save(dir, name, trace, shrinkTrace(trace, outcome.failure));
        }
        return outcome.failure.empty() ? 0 : 1;
    }
    size_t colon = seeds.find(':');
    if (colon == std::string::npos) return usage();
    uint64_t first = std::strtoull(seeds.c_str(), nullptr, 10);
    long count = std::atol(seeds.c_str() + colon + 1);
    if (count == 0 && seconds <= 0) return usage();
    return runSeeds(first, count, jobs, seconds, dir, members);
}
