// The differential driver: random problems of all four kinds, one per seed, each solved by
// kindsat, its model checked and its verdict compared with cadical's on the CNF translation.
// A disagreement is saved and shrunk. Exit code 0 when all agree, 1 on a disagreement, 77 when
// cadical is missing.
//
//   kindsat_diff [--seed FIRST] [--count N] [--max-vars V] [--out DIR]
//                [--search classic|modern|both] [--mix all|xor|xor-cnf|atmost|atmost-cnf]
//                [--kindsat PROGRAM] [--option ARG]
//
// Problem k of a run uses the seed FIRST + k, so --seed S --count 1 repeats one problem. Each
// problem is solved by the searches chosen (both by default), by the kindsat program built with
// the driver unless --kindsat names another, with the extra argument of each --option. --mix
// xor draws xor-heavy problems instead of the mix of every kind, --mix xor-cnf the same as the
// clauses of their CNF translation, --mix atmost atmost-heavy ones, --mix atmost-cnf those as
// clauses (pairwise and sequential counters).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "support/differential.h"
#include "support/generate.h"
#include "support/run.h"

using namespace kindsat::tools;
using namespace kindsat::test;

static void save(const std::string& path, const Problem& problem) {
    std::ofstream(path) << problemText(problem);
}

int main(int argc, char** argv) {
    uint64_t first = 1;
    long count = 100;
    int max_vars = 40;
    std::string out_dir = ".";
    std::string search = "both";
    std::string kindsat = KINDSAT_BINARY;
    std::string mix = "all";
    std::vector<std::string> options;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seed") == 0)
            first = std::strtoull(argv[i + 1], nullptr, 10);
        else if (std::strcmp(argv[i], "--count") == 0)
            count = std::atol(argv[i + 1]);
        else if (std::strcmp(argv[i], "--max-vars") == 0)
            max_vars = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--out") == 0)
            out_dir = argv[i + 1];
        else if (std::strcmp(argv[i], "--search") == 0)
            search = argv[i + 1];
        else if (std::strcmp(argv[i], "--mix") == 0)
            mix = argv[i + 1];
        else if (std::strcmp(argv[i], "--kindsat") == 0)
            kindsat = argv[i + 1];
        else if (std::strcmp(argv[i], "--option") == 0)
            options.push_back(argv[i + 1]);
        else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    std::vector<std::string> searches;
    if (search == "both")
        searches = {"classic", "modern"};
    else if (search == "classic" || search == "modern")
        searches = {search};
    else {
        std::fprintf(stderr, "unknown search %s\n", search.c_str());
        return 2;
    }
    if (mix != "all" && mix != "xor" && mix != "xor-cnf" && mix != "atmost" &&
        mix != "atmost-cnf") {
        std::fprintf(stderr, "unknown mix %s\n", mix.c_str());
        return 2;
    }
    std::string cadical = findProgram("cadical");
    if (cadical.empty()) {
        std::printf("cadical is not installed: nothing compared\n");
        return 77;
    }

    long sat = 0, unsat = 0, disagreements = 0;
    for (long k = 0; k < count; k++) {
        uint64_t seed = first + uint64_t(k);
        Problem problem = mix == "xor"          ? xorHeavyProblem(seed, max_vars)
                          : mix == "xor-cnf"    ? xorHeavyClauses(seed, max_vars)
                          : mix == "atmost"     ? atMostHeavyProblem(seed, max_vars)
                          : mix == "atmost-cnf" ? atMostHeavyClauses(seed, max_vars)
                                                : randomProblem(seed, max_vars);
        for (const std::string& s : searches) {
            Solvers solvers{kindsat, cadical, {"--search=" + s}};
            solvers.options.insert(solvers.options.end(), options.begin(), options.end());
            Judgement j = judge(problem, solvers);
            if (j.finding == Finding::None) {
                (j.verdict == Verdict::Satisfiable ? sat : unsat)++;
                continue;
            }
            disagreements++;
            std::string name = out_dir + "/kinds-diff-" + s + "-" + std::to_string(seed);
            save(name + ".cnf", problem);
            Problem small = shrink(
                problem, [&](const Problem& p) { return judge(p, solvers).finding == j.finding; });
            save(name + "-small.cnf", small);
            std::printf("seed %llu, %s search: %s: %s\nsaved %s.cnf, shrunk to %s-small.cnf:\n%s",
                        (unsigned long long)seed, s.c_str(), findingName(j.finding),
                        j.detail.c_str(), name.c_str(), name.c_str(), problemText(small).c_str());
            std::fflush(stdout);
        }
    }
    std::printf("seeds %llu..%llu: %ld problems, %ld satisfiable, %ld unsatisfiable solves, %ld "
                "disagreements\n",
                (unsigned long long)first, (unsigned long long)(first + uint64_t(count) - 1), count,
                sat, unsat, disagreements);
    return disagreements == 0 ? 0 : 1;
}
