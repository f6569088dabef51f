// Reading speed of parseBuffer on a plain CNF text made in memory: bytes turned into a clause
// database per second, next to the scanning of the text alone (a kind that keeps nothing).
// With --write-cnf FILE it writes the same text to FILE instead, for compare.sh.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "constraints/kinds.h"
#include "frontend/reader.h"

using namespace kindsat;

namespace {

// Random clauses of three literals, then the units 1 and -1, so that a solver reads the whole
// text and stops right after it: timing a run of a program then times its reading.
std::string randomCnf() {
    const int clauses = 1000000, vars = 250000;
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> var(1, vars), negative(0, 1);
    std::string text = "p cnf " + std::to_string(vars) + " " + std::to_string(clauses + 2) + "\n";
    for (int i = 0; i < clauses; i++) {
        for (int k = 0; k < 3; k++) {
            if (negative(rng)) text += '-';
            text += std::to_string(var(rng));
            text += ' ';
        }
        text += "0\n";
    }
    text += "1 0\n-1 0\n";
    return text;
}

std::string& text() {
    static std::string t = randomCnf();
    return t;
}

// A clause kind that takes the numbers and builds nothing.
class Discard : public Constraint {
  public:
    bool create(Solver&, Vec<int>&, Constraint** out) override {
        *out = nullptr;
        return true;
    }
    void remove(Solver&, bool) override {}
    bool propagate(Solver&, Lit, bool&) override { return true; }
    void explain(Solver&, Lit, Vec<Lit>&) override {}
    void explainBefore(Solver&, Lit, Vec<Lit>&) override {}
    const char* name() override { return kindName(Kind::Clause); }
};

void run(benchmark::State& state, bool build) {
    std::string& t = text();
    for (auto _ : state) {
        Solver* S = new Solver();
        ProblemReader* reader = new ProblemReader();
        if (build)
            registerStandardKinds(*reader);
        else
            reader->registerKind(new Discard());
        ParseStatus status = reader->parseBuffer(t.data(), t.size(), *S);
        state.PauseTiming();
        if (status != (build ? ParseStatus::Unsatisfiable : ParseStatus::Ok))
            state.SkipWithError("unexpected parse result");
        delete reader;
        delete S;
        state.ResumeTiming();
    }
    state.counters["MB"] =
        benchmark::Counter(double(t.size()) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ParseBuffer(benchmark::State& state) { run(state, true); }
void BM_ScanOnly(benchmark::State& state) { run(state, false); }

BENCHMARK(BM_ParseBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write-cnf") == 0) {
        std::ofstream(argv[2], std::ios::binary) << text();
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
