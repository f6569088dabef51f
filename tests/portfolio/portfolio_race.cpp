// Four members of a portfolio that share clauses, interrupted from another thread mid-solve,
// then solving to the end, under assumptions and with a terminate callback, and eight on clauses
// alone, each diversification among them: a plain run checks
// the answers, and .ci/run runs it built with ThreadSanitizer, which fails it on any data race.
// No GoogleTest, so that the sanitizer build compiles only the library and this file.
#include <kindsat/portfolio.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace kindsat;

namespace {

int failures = 0;

void expect(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "portfolio_race: %s\n", what);
    failures++;
}

// Random 3-clauses over vars variables near the threshold, seeded; and beside them a few
// atmost and xor lines, so that every member runs its native kinds.
struct Problem {
    std::vector<std::vector<int>> clauses, atmosts, xors;
};

Problem randomProblem(uint64_t seed, int vars, int clauses) {
    Problem p;
    auto next = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return uint32_t(seed >> 33);
    };
    auto lit = [&] { return int(next() % uint32_t(vars) + 1) * (next() % 2 ? 1 : -1); };
    for (int c = 0; c < clauses; c++) p.clauses.push_back({lit(), lit(), lit()});
    for (int k = 0; k < 4; k++) p.atmosts.push_back({3, lit(), lit(), lit(), lit(), lit()});
    for (int k = 0; k < 4; k++) p.xors.push_back({lit(), lit(), lit()});
    return p;
}

bool holds(const Portfolio& portfolio, const Problem& p) {
    for (const std::vector<int>& clause : p.clauses) {
        bool any = false;
        for (int d : clause) any = any || portfolio.value(d) == Value::True;
        if (!any) return false;
    }
    return true;
}

} // namespace

int main() {
    Problem p = randomProblem(7, 200, 852);
    Portfolio portfolio(4);
    for (const auto& c : p.clauses) expect(!portfolio.addClause(c), "addClause refused");
    for (const auto& a : p.atmosts) expect(!portfolio.addAtMost(a), "addAtMost refused");
    for (const auto& x : p.xors) expect(!portfolio.addXor(x), "addXor refused");

    // Interrupted a little after it starts, while the members share.
    std::thread interrupter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        portfolio.interrupt();
    });
    Verdict first = portfolio.solve();
    interrupter.join();
    // An interrupt holds until cleared.
    expect(portfolio.solve() == Verdict::Unknown, "a solve after an interrupt answered");
    portfolio.clearInterrupt();

    Verdict verdict = portfolio.solve();
    expect(verdict != Verdict::Unknown, "no answer without a limit");
    expect(first == Verdict::Unknown || first == verdict, "two answers differ");
    expect(portfolio.winner() >= 0 && portfolio.winner() < 4, "no winner");
    if (verdict == Verdict::Satisfiable) expect(holds(portfolio, p), "the model breaks a clause");
    Portfolio::Sharing shared = portfolio.sharing();
    expect(shared.exported > 0 && shared.imported > 0, "no clause shared");

    // Under assumptions, and stopped by a terminate callback that the members ask in turn.
    int asked = 0;
    portfolio.setTerminate([&asked] { return ++asked > 200; });
    for (int x = 1; x <= 3; x++) expect(!portfolio.assume(x), "assume refused");
    Verdict assumed = portfolio.solve();
    if (assumed == Verdict::Satisfiable)
        for (int x = 1; x <= 3; x++)
            expect(portfolio.value(x) == Value::True, "an assumption broken");

    // Clauses only: the members eliminate variables (but one), one substitutes, and the models
    // come back through the elimination's extension.
    Problem plain = randomProblem(11, 150, 600);
    Portfolio clauses_only(8);
    for (const auto& c : plain.clauses) expect(!clauses_only.addClause(c), "addClause refused");
    Verdict plain_verdict = clauses_only.solve();
    expect(plain_verdict != Verdict::Unknown, "no answer on clauses only");
    if (plain_verdict == Verdict::Satisfiable)
        expect(holds(clauses_only, plain), "the model breaks a clause");

    std::printf("portfolio_race: first %d, then %d, under assumptions %d; %lld exported, %lld "
                "imported, %lld filtered\n",
                int(first), int(verdict), int(assumed), (long long)shared.exported,
                (long long)shared.imported, (long long)shared.filtered);
    return failures == 0 ? 0 : 1;
}
