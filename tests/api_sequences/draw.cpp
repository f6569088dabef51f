/*
 * Turns a seed into a random trace, a list of text lines with one engine call each, for runTrace
 * to replay. drawTrace draws a whole problem first, then spreads its lines over one to eight
 * rounds, each followed by a few other calls and one or more solves. A second engine takes the
 * same lines along the way, so that impliedClauses derives clauses to import from just the lines
 * that were accepted. The draws share one Random, so adding, dropping or reordering a draw changes
 * the trace that a seed gives.
 */
#include <algorithm>
#include <cstdio>

#include "sequences.h"
#include "support/add_line.h"
#include "support/generate.h"

namespace kindsat::test {

using namespace tools;

namespace {

// The low and high bounds are the ones the replay expects the engine to enforce; the third number
// only caps what randomOption usually draws. restart-first accepts up to 1e9 but is usually drawn
// from 1 to 300. The caps of whole settings must fit an int, because they are cast to one.
const SettingRange setting_ranges[] = {
    {"seed", 1, 2147483646, 2147483646, true},
    {"random-decision-rate", 0, 1, 1, false},
    {"random-decisions", 0, 1e9, 50, true},
    {"var-decay", 0.01, 1, 1, false},
    {"clause-decay", 0.01, 1, 1, false},
    {"phase", 0, 1, 1, true},
    {"restart-first", 1, 1e9, 300, true},
    {"restart-growth", 1, 100, 3, false},
    {"learnt-growth", 1, 100, 2, false},
    {"import-interval", 1, 1e9, 300, true},
    {"mode-length", 10, 1e9, 300, true},
    {"stable", 0, 1, 1, true},
    {"rephase-interval", 10, 1e9, 300, true},
    {"xor-recovery", 0, 1, 1, true},
    {"eliminate", 0, 1, 1, true},
    {"counting", 0, 1, 1, true},
    {"gauss", 0, 1, 1, true},
};

// Seventeen significant digits bring a double back unchanged when the replay reads it, so both
// sides judge the same value against the bounds.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Mostly a value in range, now and then one the engine must refuse.
std::string randomOption(Random& random) {
    const SettingRange& s = setting_ranges[random.below(int(std::size(setting_ranges)))];
    // Settings that are not whole take one of 1001 evenly spaced values: var-decay with a draw of
    // 500 becomes 0.01 + 0.99 * 500 / 1000 = 0.505.
    double value = s.whole ? double(random.between(int(s.low), int(s.usual_high)))
                           : s.low + (s.usual_high - s.low) * random.below(1001) / 1000;
    if (random.chance(5)) {
        // One below the range, one above it, and one just off: for phase these are -1, 2 and 0.5,
        // the last refused because the setting is whole.
        double bad[] = {s.low - 1, s.high + 1, s.whole ? s.low + 0.5 : s.low - 0.001};
        value = bad[random.below(3)];
    }
    std::string name = random.chance(2) ? "no-such-setting" : s.name;
    return "option " + name + " " + number(value);
}

int randomLit(Random& random, int vars) {
    // The max keeps the variable at 1 or more when the problem has none yet, so the result is
    // never 0.
    int x = random.between(1, std::max(1, vars));
    return random.chance(50) ? x : -x;
}

// Clauses that follow from the problem: copies of its clauses (reordered, now and then
// widened), resolvents of two of them, short clauses that every model satisfies (found by
// trying every assignment), and clauses that another engine learns on it.
std::vector<std::vector<int>> impliedClauses(Random& random, const Problem& problem) {
    std::vector<std::vector<int>> clauses;
    for (const Line& line : problem.lines)
        if (line.kind == Kind::Clause && !line.numbers.empty()) clauses.push_back(line.numbers);
    std::vector<std::vector<int>> implied;
    int how = random.below(4);
    if (how == 0 && !clauses.empty()) {
        std::vector<int> copy = clauses[size_t(random.below(int(clauses.size())))];
        std::reverse(copy.begin(), copy.end());
        // An extra literal only weakens a clause, so the copy still follows even if the literal
        // repeats or contradicts one in it.
        if (random.chance(30)) copy.push_back(randomLit(random, problem.var_count));
        implied.push_back(copy);
    } else if (how == 1 && !clauses.empty()) {
        for (int tries = 0; tries < 20 && implied.empty(); tries++) {
            const std::vector<int>& a = clauses[size_t(random.below(int(clauses.size())))];
            const std::vector<int>& b = clauses[size_t(random.below(int(clauses.size())))];
            // Resolves on the first literal of a whose opposite is in b: {1, 2} and {-1, 3} give
            // {2, 3}. Repeated literals stay, and {1} with {-1} gives the empty clause.
            for (int lit : a)
                if (std::find(b.begin(), b.end(), -lit) != b.end()) {
                    std::vector<int> resolvent;
                    for (int d : a)
                        if (d != lit) resolvent.push_back(d);
                    for (int d : b)
                        if (d != -lit) resolvent.push_back(d);
                    implied.push_back(resolvent);
                    break;
                }
        }
    } else if (how == 2 && problem.var_count <= brute_force_vars) {
        for (int tries = 0; tries < 30 && implied.size() < 3; tries++) {
            std::vector<int> clause;
            for (int k = random.between(1, 3); k > 0; k--)
                clause.push_back(randomLit(random, problem.var_count));
            if (follows(problem, clause)) implied.push_back(clause);
        }
    } else if (how == 3) {
        Engine other;
        other.setSearch(random.chance(50) ? Search::Classic : Search::Modern);
        for (const Line& line : problem.lines) addLine(other, line);
        for (int k = random.below(3); k > 0; k--)
            other.assume(randomLit(random, problem.var_count));
        // Clauses longer than 8 are not asked for, and those after the sixth are dropped. The
        // assumptions above only steer the search: the replay expects what is learnt to follow
        // from the constraints alone.
        other.setLearn(8, [&](const std::vector<int>& clause) {
            if (implied.size() < 6) implied.push_back(clause);
        });
        other.solve();
    }
    return implied;
}

} // namespace

const SettingRange* settingRange(const std::string& name) {
    for (const SettingRange& s : setting_ranges)
        if (name == s.name) return &s;
    return nullptr;
}

// Run::call reads this back by matching the first word against the kind names, so the two must
// agree on the form.
std::string callText(const Line& line) {
    return std::string(kindName(line.kind)) + " " + litsText(line.numbers);
}

Trace drawTrace(uint64_t seed, int members) {
    Random random(seed);
    int max_vars = random.chance(50) ? brute_force_vars : random.chance(70) ? 40 : 100;
    Shape shape = randomShape(random, max_vars);
    std::vector<Line> pool = randomProblem(random, shape).lines;
    // The problem as the engine takes it: without the lines it refuses.
    Problem accepted;
    Engine judge;

    Trace trace{"# seed " + std::to_string(seed)};
    // A portfolio has no proof, search, phase, import, learn or move.
    bool portfolio = members > 1;
    // runTrace looks for this in the first line that is no comment, so it must precede the other
    // calls.
    if (portfolio) trace.push_back("portfolio " + std::to_string(members));
    // drat-trim only judges a proof that starts before any constraint, hence its place ahead of
    // the rounds.
    if (!portfolio && random.chance(4)) {
        const char* formats[] = {"text", "binary", "binary", "unwritable"};
        trace.push_back(std::string("proof ") + formats[random.below(4)]);
    }
    if (!portfolio && random.chance(50)) trace.push_back("search classic");
    bool import_set = false;
    int rounds = random.between(1, 8);
    size_t next_line = 0;
    for (int round = 0; round < rounds; round++) {
        // Ten lines over four rounds give 2 plus 0 to 2 lines per round; the last round takes
        // whatever is left.
        size_t lines = pool.size() / size_t(rounds) + size_t(random.below(3));
        if (round == rounds - 1) lines = pool.size();
        for (; lines > 0 && next_line < pool.size(); lines--, next_line++) {
            const Line& line = pool[next_line];
            trace.push_back(callText(line));
            if (!addLine(judge, line)) accepted.lines.push_back(line);
        }
        countVars(accepted);
        for (int k = random.below(5); k > 0; k--) {
            int call = random.below(12);
            if (portfolio &&
                (call == 0 || call == 3 || call == 4 || call == 5 || call == 6 || call == 9))
                continue;
            switch (call) {
            case 0:
                trace.push_back(random.chance(50) ? "search classic" : "search modern");
                break;
            case 1:
            case 2:
                trace.push_back(randomOption(random));
                break;
            case 3:
                trace.push_back("phase " + std::to_string(randomLit(random, shape.vars)));
                break;
            case 4:
            case 5:
                if (!import_set || random.chance(10)) {
                    const char* kinds[] = {"plain", "glued", "none"};
                    trace.push_back(std::string("import-kind ") + kinds[random.below(3)]);
                    import_set = true;
                }
                // The number before the literals is the glue, 0 to 3. Constraints are only ever
                // added, so a clause implied here stays implied in later rounds.
                for (const std::vector<int>& clause : impliedClauses(random, accepted))
                    trace.push_back("import " + std::to_string(random.below(4)) + " " +
                                    litsText(clause));
                break;
            case 6:
                trace.push_back("learn " + std::to_string(random.between(1, 10)) +
                                (random.chance(10)   ? " off"
                                 : random.chance(50) ? " plain"
                                                     : " glued"));
                break;
            case 7:
                trace.push_back(random.chance(30)
                                    ? "terminate off"
                                    : "terminate " + std::to_string(random.between(1, 50)));
                break;
            case 8:
                trace.push_back(random.chance(30)
                                    ? "interrupt now"
                                    : "interrupt " + std::to_string(random.below(
                                                         random.chance(50) ? 50 : 2000)));
                break;
            case 9:
                trace.push_back("move");
                break;
            case 10: {
                // A number the engine must refuse, which changes nothing.
                int bad = random.chance(50)   ? 0
                          : random.chance(50) ? (1 << 30) + 1
                                              : -(1 << 30) - 1;
                // phase stands last so that a portfolio, which lacks it, can leave it out by
                // drawing from the first three.
                const char* calls[] = {"assume", "clause", "xor", "phase"};
                std::string call = calls[random.below(portfolio ? 3 : 4)];
                std::vector<int> lits{bad};
                if (call == "clause" || call == "xor")
                    lits = {randomLit(random, shape.vars), bad, randomLit(random, shape.vars)};
                trace.push_back(call + " " + litsText(lits));
                break;
            }
            default:
                break;
            }
        }
        // Some solves of one problem under different assumptions.
        for (int solves = random.chance(70) ? 1 : random.between(2, 4); solves > 0; solves--) {
            for (int k = random.chance(30) ? 0 : random.between(1, 4); k > 0; k--)
                trace.push_back("assume " + std::to_string(randomLit(random, shape.vars)));
            trace.push_back("solve");
            // Without this line the replay keeps an earlier interrupt on record and accepts
            // Unknown from the solves that follow.
            if (random.chance(80)) trace.push_back("clear-interrupt");
        }
    }
    return trace;
}

} // namespace kindsat::test
