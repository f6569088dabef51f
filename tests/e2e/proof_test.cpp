// Proofs end to end: the proof of --proof for an unsatisfiable answer is verified, a DRAT proof
// by drat-trim against the problem's kindsat-cnf translation and a pseudo-Boolean one by VeriPB
// against its kindsat-cnf --opb formula, with and without kind lines, in every format, while
// the report stays the one without --proof; the file is complete after a limit or a signal
// stop, and a proof that cannot be written is an error.
#include <gtest/gtest.h>

#include <unistd.h>

#include <bit>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "kindsat/solver.h"
#include "support/cnf.h"
#include "support/generate.h"
#include "support/run.h"
#include "tools/check.h"
#include "tools/translate.h"

using namespace kindsat::tools;
using namespace kindsat::test;

namespace {

const std::string drat_trim = KINDSAT_DRAT_TRIM;
const std::string veripb = KINDSAT_VERIPB;

const char* const drat_trim_needed = "needs drat-trim, on PATH or named by KINDSAT_DRAT_TRIM";
const char* const veripb_needed = "needs VeriPB (veripb), on PATH or named by KINDSAT_VERIPB";

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::string verified = "s VERIFIED";

// The checker's verdict on the proof at proof_path for the problem file: verified (drat-trim's
// verdict line, or VeriPB's success), or what the checker said.
std::string proofVerdict(const std::string& problem_path, const std::string& proof_path,
                         const std::string& format = "binary") {
    bool pseudo_boolean = format == "veripb";
    std::vector<std::string> translate = {KINDSAT_CNF_BINARY, problem_path};
    if (pseudo_boolean) translate.insert(translate.begin() + 1, "--opb");
    TempFile formula(runProgram(translate).out, pseudo_boolean ? ".opb" : ".cnf");
    RunResult check = pseudo_boolean
                          ? runProgram({veripb, "--requireUnsat", formula.path(), proof_path})
                          : runProgram({drat_trim, formula.path(), proof_path});
    std::string out = check.out + check.err, line;
    if (pseudo_boolean)
        return check.exit_code == 0 && out.find("Verification succeeded.") != std::string::npos
                   ? verified
                   : "not verified: " + out.substr(0, 2000);
    std::erase(out, '\r');
    std::istringstream lines(out);
    while (std::getline(lines, line))
        if (line.rfind("s ", 0) == 0) return line;
    return "no verdict: " + out.substr(0, 2000);
}

const char* const searches[] = {"classic", "modern"};

// Solves text with a proof in format and the options: the answer must be unsatisfiable, and the
// report the one without --proof and without what the proof turns off: linear learning, and under
// DRAT the counting and the recovery of atmost lines (but for the modern search on xor lines,
// which it keeps apart under a proof instead of eliminating over them). Gives the checker's
// verdict on the proof.
std::string checkedProof(const std::string& text, const std::string& search,
                         const std::string& format = "binary",
                         const std::vector<std::string>& options = {}) {
    TempFile problem(text), proof("", ".proof");
    std::vector<std::string> args = {problem.path(), "--search=" + search};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<std::string> plain = args;
    args.insert(args.end(), {"--proof=" + proof.path(), "--proof-format=" + format});
    plain.push_back("--linear-learning=0");
    if (format != "veripb") plain.insert(plain.end(), {"--counting=off", "--atmost-recovery=off"});
    RunResult with = runKindsat(args);
    RunResult without = runKindsat(plain);
    if (search == "classic" || text.find("xxor") == std::string::npos) {
        EXPECT_EQ(maskTimes(with.out), maskTimes(without.out));
    }
    EXPECT_EQ(with.exit_code, without.exit_code);
    EXPECT_EQ(readReport(with.out).verdict, Verdict::Unsatisfiable);
    EXPECT_EQ(readReport(without.out).verdict, Verdict::Unsatisfiable);
    return proofVerdict(problem.path(), proof.path(), format);
}

// The tests that check proofs, once per checker: DRAT (binary, and text where the test says)
// with drat-trim and pseudo-Boolean with VeriPB, each skipped without its checker.
class CheckedProof : public testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        if (pseudoBoolean() && veripb.empty()) GTEST_SKIP() << veripb_needed;
        if (!pseudoBoolean() && drat_trim.empty()) GTEST_SKIP() << drat_trim_needed;
    }
    bool pseudoBoolean() const { return GetParam() == "veripb"; }
    // The formats of the checker: both DRAT ones, or the pseudo-Boolean one.
    std::vector<std::string> formats() const {
        if (pseudoBoolean()) return {"veripb"};
        return {"binary", "text"};
    }
};

INSTANTIATE_TEST_SUITE_P(Checker, CheckedProof, testing::Values("drat", "veripb"),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

std::string pigeonsText(int pigeons, int holes) {
    return problemText(clauseProblem(pigeonHole(pigeons, holes)));
}

// The clauses that put each pigeon into a hole, pigeon i into hole h as variable i * holes + h + 1.
std::string pigeonRows(int pigeons, int holes) {
    std::ostringstream text;
    for (int i = 0; i < pigeons; i++) {
        for (int h = 0; h < holes; h++) text << i * holes + h + 1 << " ";
        text << "0\n";
    }
    return text.str();
}

// The same pigeons with one atmost line per hole.
std::string pigeonsAtMostText(int pigeons, int holes) {
    std::ostringstream text;
    text << pigeonRows(pigeons, holes);
    for (int h = 0; h < holes; h++) {
        text << "xatmost 1";
        for (int i = 0; i < pigeons; i++) text << " " << i * holes + h + 1;
        text << " 0\n";
    }
    return text.str();
}

TEST_P(CheckedProof, UnsatisfiableProblemsAreVerified) {
    const std::string exactly_one = "xmatrix 3 1 2 3 3 1 1 1 3 1 1 1 3 0\n";
    const std::string cases[] = {
        pigeonsText(4, 3),
        pigeonsText(7, 6), // long enough for reductions: deletion lines
        // Folded at creation: a pair in an xor or atmost, columns that every row fixes.
        "xxor 1 2 -2 0\n-1 0\n",
        "xatmost 2 1 -1 2 -2 3 0\n3 0\n",
        "xmatrix 2 1 2 3 1 3 3 0\nxmatrix 2 1 2 1 1 1 3 0\n",
        "xxor 1 1 -1 0\n",
        "xatmost -1 1 2 0\n",
        // Found by the search: kind reasons in the analysis, kind units at the root.
        pigeonsAtMostText(6, 5),
        pigeonsAtMostText(8, 7), // vivification with atmost reasons in its analysis
        "xxor 1 2 0\nxxor 2 3 0\nxxor 3 4 0\nxxor 4 -1 0\n",
        "xxor 1 2 3 0\nxxor 3 4 5 0\nxxor 1 2 4 5 -6 0\n-6 7 0\n-6 -7 0\n",
        exactly_one + "1 2 0\n1 3 0\n2 3 0\n",
        exactly_one + "xmatrix 2 4 5 3 3 1 1 0\nxxor 1 4 0\nxxor 2 5 0\n-3 -4 0\n-3 4 0\n",
    };
    // A pseudo-Boolean proof is checked with the counting and without it, which leaves the
    // pigeons to the search.
    std::vector<std::vector<std::string>> settings = {{}};
    if (pseudoBoolean()) settings.push_back({"--counting=off", "--atmost-recovery=off"});
    for (const std::string& text : cases)
        for (const char* search : searches)
            for (const std::vector<std::string>& options : settings) {
                if (!options.empty() && search == std::string("classic")) continue;
                SCOPED_TRACE(search);
                SCOPED_TRACE(text.substr(0, 200));
                SCOPED_TRACE(options.size());
                for (const std::string& format : formats())
                    EXPECT_EQ(checkedProof(text, search, format, options), verified) << format;
            }
}

// The clauses of the xor of lits (an even number of them true): one per assignment of odd parity.
std::string xorClauses(const std::vector<int>& lits) {
    std::ostringstream text;
    for (unsigned true_lits = 0; true_lits < 1u << lits.size(); true_lits++) {
        if (std::popcount(true_lits) % 2 == 0) continue;
        for (size_t k = 0; k < lits.size(); k++)
            text << ((true_lits >> k) & 1 ? -lits[k] : lits[k]) << " ";
        text << "0\n";
    }
    return text.str();
}

// The parity refutation in a pseudo-Boolean proof: Tseitin's formula on K4 with one odd vertex
// (every edge in two xors: they sum to 0 = 1) as xor lines and as clauses, and two lines that
// contradict, each xor's linear form derived from its chain's or its own clauses. A line with
// a variable fixed at the root stays out of the sum; the search then refutes what is left,
// also verified.
TEST(PseudoBooleanProof, ParityRefutationsAreVerified) {
    if (veripb.empty()) GTEST_SKIP() << veripb_needed;
    const std::string k4 = "xxor -1 2 3 0\nxxor 1 4 5 0\nxxor 2 4 6 0\nxxor 3 5 6 0\n";
    const std::string k4_clauses = xorClauses({-1, 2, 3}) + xorClauses({1, 4, 5}) +
                                   xorClauses({2, 4, 6}) + xorClauses({3, 5, 6});
    struct Case {
        std::string text;
        bool by_parity;
    } cases[] = {{k4, true},
                 {k4_clauses, true},
                 {"xxor 7 7 8 0\n" + k4, true},
                 {"xxor 1 2 0\nxxor -2 1 0\n", true},
                 {k4 + "1 0\n", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TempFile problem(c.text), proof("", ".proof");
        RunResult r = runKindsat({problem.path(), "--search=modern", "-v", "1",
                                  "--proof=" + proof.path(), "--proof-format=veripb"});
        EXPECT_EQ(readReport(r.out).verdict, Verdict::Unsatisfiable);
        EXPECT_EQ(r.out.find("xors sum to 0 = 1") != std::string::npos, c.by_parity) << r.out;
        EXPECT_EQ(proofVerdict(problem.path(), proof.path(), "veripb"), verified);
    }
}

// Pigeons into holes of capacity, each hole's line written as clauses: bound + 1 of its pigeons
// never share it (pairwise for one), or for capacity one a ladder of auxiliary variables after
// the pigeons' (x_i -> s_i -> s_i+1, s_i -> -x_i+1).
std::string pigeonClausesText(int pigeons, int holes, int capacity, bool ladder = false) {
    std::ostringstream text;
    text << pigeonRows(pigeons, holes);
    auto x = [&](int i, int h) { return i * holes + h + 1; };
    int aux = pigeons * holes;
    for (int h = 0; h < holes; h++) {
        if (ladder) {
            auto s = [&](int i) { return aux + h * (pigeons - 1) + i + 1; };
            for (int i = 0; i + 1 < pigeons; i++) {
                text << -x(i, h) << " " << s(i) << " 0\n" << -s(i) << " " << -x(i + 1, h) << " 0\n";
                if (i + 2 < pigeons) text << -s(i) << " " << s(i + 1) << " 0\n";
            }
            continue;
        }
        std::vector<int> pick(size_t(capacity + 1));
        for (int k = 0; k <= capacity; k++) pick[size_t(k)] = k;
        for (;;) {
            for (int i : pick) text << -x(i, h) << " ";
            text << "0\n";
            int k = capacity;
            while (k >= 0 && pick[size_t(k)] == pigeons - 1 - capacity + k) k--;
            if (k < 0) break;
            pick[size_t(k)]++;
            for (int j = k + 1; j <= capacity; j++) pick[size_t(j)] = pick[size_t(j - 1)] + 1;
        }
    }
    return text.str();
}

// Five pigeons into four holes whose atmost lines the solver holds folded: a literal true at the
// root when the line is made (its bound one less), one false there, a complementary pair and a
// repeated literal.
const std::string folded_pigeons = pigeonRows(5, 4) + "30 0\nxatmost 2 1 5 9 13 17 30 0\n"
                                                      "xatmost 2 2 6 10 14 18 31 -31 0\n"
                                                      "-32 0\nxatmost 1 3 7 11 15 19 32 0\n"
                                                      "xatmost 1 4 8 12 16 20 4 0\n";

// The counting refutation in a pseudo-Boolean proof: one sum of the taken clauses and the lines'
// forms, for atmost lines of the problem (held folded too, or read the other way) and for lines
// recovered from clauses (pairwise, a ladder's, at most two as clauses of three).
TEST(PseudoBooleanProof, CountingRefutationsAreVerified) {
    if (veripb.empty()) GTEST_SKIP() << veripb_needed;
    for (const std::string& text :
         {pigeonsAtMostText(9, 8), folded_pigeons,
          std::string("xatmost 1 -1 -2 -3 0\nxatmost 1 1 2 3 0\n"), pigeonsText(9, 8),
          pigeonClausesText(7, 6, 1, true), pigeonClausesText(7, 3, 2)}) {
        SCOPED_TRACE(text.substr(0, 300));
        TempFile problem(text), proof("", ".proof");
        RunResult r = runKindsat({problem.path(), "--search=modern", "-v", "1",
                                  "--proof=" + proof.path(), "--proof-format=veripb"});
        EXPECT_NE(r.out.find("counting refutations  : 1"), std::string::npos) << r.out;
        EXPECT_EQ(proofVerdict(problem.path(), proof.path(), "veripb"), verified);
    }
}

// The atmost counters in a pseudo-Boolean proof: their variables defined by redundance, their
// clauses derived, for lines of bound one and more, folded, and recovered from clauses.
TEST(PseudoBooleanProof, AtMostCountersAreVerified) {
    if (veripb.empty()) GTEST_SKIP() << veripb_needed;
    // Six elements, nine sets of two of them, at most two sets: three are needed.
    const std::string cover = "1 6 7 0\n1 4 8 0\n2 4 9 0\n2 5 7 0\n3 5 8 0\n3 6 9 0\n"
                              "xatmost 2 1 2 3 4 5 6 7 8 9 0\n";
    for (const std::string& text : {pigeonsAtMostText(7, 6), cover, folded_pigeons,
                                    pigeonsText(7, 6), pigeonClausesText(7, 3, 2)}) {
        SCOPED_TRACE(text.substr(0, 300));
        TempFile problem(text), proof("", ".proof");
        RunResult r =
            runKindsat({problem.path(), "--search=modern", "-v", "1", "--counting=off",
                        "--atmost-counters=0", "--proof=" + proof.path(), "--proof-format=veripb"});
        EXPECT_EQ(readReport(r.out).verdict, Verdict::Unsatisfiable);
        EXPECT_EQ(r.out.find("atmost counters       : 0"), std::string::npos) << r.out;
        EXPECT_EQ(proofVerdict(problem.path(), proof.path(), "veripb"), verified);
    }
}

// An atmost line too large for a sequential counter is translated into a cardinality network;
// the reasons of the line must follow from it by unit propagation too. Here y either way forces
// one literal more than the bound allows.
TEST_P(CheckedProof, LargeAtMostLinesAreVerifiedOnTheirNetwork) {
    const int n = 5000, k = 2500, y = n + 1;
    ASSERT_GT(int64_t(n) * k, max_counter_size);
    std::ostringstream line, forced;
    line << "xatmost " << k;
    for (int x = 1; x <= n; x++) line << " " << x;
    line << " 0\n";
    for (int x = 1; x <= k + 1; x++) forced << x << " " << y << " 0\n" << x << " -" << y << " 0\n";
    for (const std::string& text : {line.str() + forced.str(), forced.str() + line.str()})
        for (const char* search : searches) {
            SCOPED_TRACE(search);
            EXPECT_EQ(checkedProof(text, search, formats()[0]), verified);
        }
}

// Miters of circuits give the modern search's elimination gates of every shape, and with
// substitution congruent gates in pairs, whose XOR and ITE equivalences the proof derives by
// cases; probing adds failed literals and hyper-binary resolvents, sweeping the learnt clauses
// of its small solver. Under a proof it recovers no xors from their clauses, so its counts may
// differ from a run without one.
TEST_P(CheckedProof, EliminationOverGatesIsVerified) {
    for (auto [seed, inputs, gates] : {std::tuple{3u, 6, 40}, {8u, 8, 120}})
        for (std::vector<std::string> techniques : {std::vector<std::string>{"--substitute=off"},
                                                    {"--substitute=on"},
                                                    {"--probe=on", "--substitute=on"},
                                                    {"--sweep=on", "--substitute=on"}}) {
            SCOPED_TRACE(techniques[0]);
            TempFile problem(problemText(clauseProblem(circuitMiter(seed, inputs, gates)))),
                proof("", ".proof");
            std::vector<std::string> args{problem.path(), "--search=modern",
                                          "--proof=" + proof.path(),
                                          "--proof-format=" + formats()[0]};
            args.insert(args.end(), techniques.begin(), techniques.end());
            RunResult r = runKindsat(args);
            EXPECT_EQ(readReport(r.out).verdict, Verdict::Unsatisfiable);
            EXPECT_EQ(proofVerdict(problem.path(), proof.path(), formats()[0]), verified);
        }
}

// Bounded variable addition turns each hole's pairwise at-most-one into clauses over fresh
// variables, each a RAT step of the DRAT proof (counting, which refutes pigeon holes at once,
// off); a pseudo-Boolean proof does not state those steps yet, so under one nothing is factored.
TEST_P(CheckedProof, FactoringIsVerified) {
    TempFile problem(pigeonsText(7, 6)), proof("", ".proof");
    RunResult r =
        runKindsat({problem.path(), "--search=modern", "--factor=on", "--counting=off",
                    "--proof=" + proof.path(), "--proof-format=" + formats()[0], "-v", "1"});
    EXPECT_EQ(readReport(r.out).verdict, Verdict::Unsatisfiable);
    EXPECT_NE(r.out.find(", factored "), std::string::npos);
    EXPECT_EQ(r.out.find(", factored 0") == std::string::npos, !pseudoBoolean());
    EXPECT_EQ(proofVerdict(problem.path(), proof.path(), formats()[0]), verified);
}

TEST_P(CheckedProof, CorpusProblemsAreVerified) {
    if (!haveCorpus()) GTEST_SKIP() << corpus_needed;
    auto check = [&](const char* name, std::vector<std::string> args) {
        SCOPED_TRACE(std::string(name) + " " + args[0]);
        std::string path = std::string(KINDSAT_CORPUS_DIR) + "/" + name;
        TempFile proof("", ".proof");
        args.insert(args.begin(), path);
        args.push_back("--proof=" + proof.path());
        args.push_back("--proof-format=" + formats()[0]);
        RunResult r = runKindsat(args);
        EXPECT_EQ(readReport(r.out).verdict, Verdict::Unsatisfiable);
        EXPECT_EQ(proofVerdict(path, proof.path(), formats()[0]), verified);
    };
    // add128 and prime65537 vivify learnt and problem clauses.
    for (const char* name :
         {"aim/aim-100-1_6-no-1.cnf", "crafted-cadical/add128.cnf",
          "crafted-cadical/prime65537.cnf", "crafted-kissat/xor5.cnf", "dubois/dubois20.cnf"})
        for (const char* search : searches) check(name, {std::string("--search=") + search});
    // Sweeping before elimination fixes dozens of units on barrel6 (in DRAT: the pseudo-Boolean
    // checker takes seconds more on it).
    if (!pseudoBoolean())
        check("g2sat/cmu-bmc-barrel6.cnf", {"--search=modern", "--sweep=on", "--substitute=on"});
}

// A short differential run: random problems of every kind, with repeated literals, literals
// with their negation and lines fixed at the root; every unsatisfiable answer is verified.
TEST_P(CheckedProof, RandomUnsatisfiableAnswersAreVerified) {
    for (const char* search : searches) {
        std::vector<Problem> refuted;
        for (uint64_t seed = 1; seed <= 300; seed++) {
            Problem problem = randomProblem(seed, 30);
            std::string text = problemText(problem);
            TempFile file(text), proof("", ".proof");
            RunResult r = runKindsat({file.path(), std::string("--search=") + search,
                                      "--proof=" + proof.path(), "--proof-format=" + formats()[0]});
            if (readReport(r.out).verdict != Verdict::Unsatisfiable) continue;
            SCOPED_TRACE(search);
            SCOPED_TRACE(text);
            EXPECT_EQ(proofVerdict(file.path(), proof.path(), formats()[0]), verified);
            refuted.push_back(problem);
        }
        EXPECT_GE(refuted.size(), 50u);
        EXPECT_TRUE(usesEveryKind(refuted));
    }
}

bool endsWithWholeLine(const std::string& text) { return text.size() >= 2 && text.back() == '\n'; }

// A search stopped by a limit or a signal leaves its proof whole: every line ends.
TEST(Proof, StoppedRunsLeaveTheProofComplete) {
    TempFile hard(pigeonsText(12, 11));
    struct Case {
        std::string limit;
        int signal;
        int exit_code;
    } cases[] = {{"--conflicts=3000", 0, 0}, {"--time=0.5", 0, 0}, {"--time=60", SIGTERM, 143}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        TempFile proof("", ".drat");
        RunResult r =
            runKindsat({hard.path(), c.limit, "--proof=" + proof.path(), "--proof-format=text"},
                       RunInput{"", c.signal, 400});
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_EQ(readReport(r.out).verdict, Verdict::Unknown);
        EXPECT_TRUE(endsWithWholeLine(fileText(proof.path())));
    }
}

TEST(Proof, ProofFileErrors) {
    TempFile pigeons(pigeonsText(3, 2));
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--proof=/dev/full"}, "ERROR! Could not write proof\n"},
        {{"--proof=/nonexistent/p.drat"},
         "ERROR! Could not open proof file: /nonexistent/p.drat\n"},
        {{"--proof="}, "ERROR! Bad value for option --proof: \n"},
        {{"--proof=p", "--proof-format=lrat"},
         "ERROR! Bad value for option --proof-format: lrat\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), pigeons.path());
        RunResult r = runKindsat(args);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.exit_code, 1);
    }
}

// The proof file is truncated only once the input has been read whole, and never when it is the
// input itself, however it is named.
TEST(Proof, InputIsNeverLostToTheProof) {
    const std::string text = pigeonsText(3, 2);
    TempFile problem(text);
    const std::string symlink = problem.path() + ".symlink", hardlink = problem.path() + ".link";
    ASSERT_EQ(::symlink(problem.path().c_str(), symlink.c_str()), 0);
    ASSERT_EQ(::link(problem.path().c_str(), hardlink.c_str()), 0);
    const std::string refused = "ERROR! The proof file is the input file: ";
    struct Case {
        std::string input, proof, err;
    } cases[] = {
        {problem.path(), problem.path(), refused + problem.path() + "\n"},
        {problem.path(), symlink, refused + symlink + "\n"},
        {symlink, problem.path(), refused + problem.path() + "\n"},
        {problem.path(), hardlink, refused + hardlink + "\n"},
    };
    for (const Case& c : cases) {
        RunResult r = runKindsat({c.input, "--proof=" + c.proof});
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(fileText(problem.path()), text);
    }
    ::unlink(symlink.c_str());
    ::unlink(hardlink.c_str());

    // An input that cannot be read or parsed leaves an earlier proof as it was.
    const std::string earlier = "an earlier proof";
    TempFile proof(earlier, ".drat"), bad("p cnf 2 1\n1 x 0\n");
    for (const std::string& input : {bad.path(), std::string("/nonexistent/p.cnf")}) {
        RunResult r = runKindsat({input, "--proof=" + proof.path()});
        EXPECT_EQ(r.exit_code, 1) << input;
        EXPECT_EQ(fileText(proof.path()), earlier) << input;
    }
    // A conflict found as the clauses read are watched, before the file is opened, still ends
    // the proof with the empty clause after the units.
    TempFile conflict("1 2 0\n-1 0\n-2 0\n");
    RunResult r = runKindsat({conflict.path(), "--proof=" + proof.path(), "--proof-format=text"});
    EXPECT_EQ(r.exit_code, 20);
    EXPECT_EQ(fileText(proof.path()), "-1 0\n-2 0\n0\n");
}

// The library writes the same proof as the program for the same lines, with either search.
TEST_P(CheckedProof, EngineWritesAProof) {
    const std::string text = "xmatrix 3 1 2 3 3 1 1 1 3 1 1 1 3 0\n1 2 0\n1 3 0\n2 3 0\n";
    const std::string format = formats()[0];
    TempFile problem(text);
    for (kindsat::Search search : {kindsat::Search::Classic, kindsat::Search::Modern}) {
        bool modern = search == kindsat::Search::Modern;
        SCOPED_TRACE(modern ? "modern" : "classic");
        TempFile proof("", ".proof"), program_proof("", ".proof");
        {
            kindsat::Engine engine;
            engine.setSearch(search);
            EXPECT_FALSE(engine.writeProof(proof.path(), pseudoBoolean()
                                                             ? kindsat::ProofFormat::VeriPB
                                                             : kindsat::ProofFormat::Binary));
            engine.addMatrix({3, 1, 2, 3, 3, 1, 1, 1, 3, 1, 1, 1, 3});
            engine.addClause({1, 2});
            engine.addClause({1, 3});
            engine.addClause({2, 3});
            EXPECT_EQ(engine.solve(), kindsat::Verdict::Unsatisfiable);
            EXPECT_FALSE(engine.closeProof());
        }
        runKindsat({problem.path(), "--proof=" + program_proof.path(), "--proof-format=" + format,
                    modern ? "--search=modern" : "--search=classic"});
        EXPECT_EQ(fileText(proof.path()), fileText(program_proof.path()));
        EXPECT_EQ(proofVerdict(problem.path(), proof.path(), format), verified);
    }
    kindsat::Engine engine;
    EXPECT_EQ(engine.writeProof("/nonexistent/p.drat").code, kindsat::ErrorCode::ProofFile);
}

} // namespace
