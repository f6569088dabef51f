// Rephasing: at growing intervals of conflicts the saved phases become, in turn, the original
// ones, their inverse, and then alternately the best ones and a walk's (flipped phases where
// kind lines keep the walk out).
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "modern_fixture.h"

namespace kindsat {
namespace {

using V = std::vector<int>;

// Variables 1 to 4 that no clause constrains, so that a solve's model is its phases, and an
// atmost line over two more, which leaves the walk's turn to flipping.
TEST(Rephase, TurnsSetTheSavedPhases) {
    Modern m("1 -1 0 2 -2 0 3 -3 0 4 -4 0 xatmost 1 5 6 0");
    const V original{1, -1, -1, 1}, inverted{-1, 1, 1, -1};
    for (int p : original) m.S.phase.push(static_cast<signed char>(p));
    ASSERT_TRUE(m.solve());
    m.S.phase.clear();
    struct Step {
        bool rephase;
        std::vector<int> assumptions;
        V model; // of variables 1 to 4
    } steps[] = {
        {false, {-1}, {-1, -1, -1, 1}}, // phases saved from an assumption's solve
        {true, {}, original},           // original
        {false, {-1}, {-1, -1, -1, 1}}, // the same
        {true, {}, inverted},           // inverted: the original's inverse, not the saved ones'
        {true, {}, inverted},           // best: none, as no conflict came
        {true, {}, original},           // walk: flipping
        {true, {}, original},           // best
        {true, {}, inverted},           // walk: flipping
    };
    for (const Step& step : steps) {
        if (step.rephase) m.search.rephase();
        ASSERT_TRUE(m.solve(step.assumptions));
        tools::Model model = m.model();
        EXPECT_EQ(V(model.begin(), model.begin() + 4), step.model);
    }
}

struct Turn {
    std::string kind;
    int64_t conflicts;
};

// The rephases of a solve, from its event lines.
std::vector<Turn> turns(Modern& m) {
    m.S.verbosity = 2;
    testing::internal::CaptureStdout();
    m.solve();
    std::istringstream out(testing::internal::GetCapturedStdout());
    std::vector<Turn> result;
    for (std::string line; std::getline(out, line);) {
        size_t at = line.find("Modern -- rephase ");
        if (at == std::string::npos) continue;
        std::istringstream words(line.substr(at + 18));
        Turn& t = result.emplace_back();
        words >> t.kind;
        t.conflicts = std::stoll(line.substr(line.find("conflicts=") + 10));
    }
    return result;
}

// The n-th rephase comes at the first restart after n intervals more than the one before.
TEST(Rephase, FollowsItsSchedule) {
    Settings settings;
    settings.rephase_interval = 10;
    tools::Problem holes = test::clauseProblem(test::pigeonHoleUncounted(7, 6));
    std::string line = "xatmost 1 " + std::to_string(holes.var_count + 1) + " " +
                       std::to_string(holes.var_count + 2) + " 0\n";
    for (bool kinds : {false, true}) {
        SCOPED_TRACE(kinds ? "with a kind line" : "clauses only");
        Modern m(tools::problemText(holes) + (kinds ? line : ""), settings);
        std::vector<Turn> seen = turns(m);
        ASSERT_GE(seen.size(), 6u);
        int64_t due = 10;
        for (size_t n = 0; n < seen.size(); n++) {
            const char* expected = n == 0       ? "original"
                                   : n == 1     ? "inverted"
                                   : n % 2 == 0 ? "best"
                                   : kinds      ? "flipping"
                                                : "walk";
            EXPECT_EQ(seen[n].kind, expected) << n;
            EXPECT_GE(seen[n].conflicts, due) << n;
            due = seen[n].conflicts + 10 * int64_t(n + 2);
        }
    }
}

} // namespace
} // namespace kindsat
