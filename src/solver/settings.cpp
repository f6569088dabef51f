// The table of the search's settings. A solver portfolio runs engines that differ in them: the
// random generator's start, the share of random decisions, the decays of the two activities,
// the default decision value, the restart and learnt-clause limits of the classic search, the
// modes of the modern one, and how often the classic search polls for shared clauses. Each
// row says which search it steers.
#include "solver/settings.h"

#include "global/sort.h"

namespace kindsat {

#define KS_FIELD(expr) [](Solver& S, double v) { S.expr = decltype(S.expr)(v); }

static const Setting settings_table[] = {
    // both searches
    {"seed", 1, double(max_seed), true, KS_FIELD(settings.seed)},
    {"random-decision-rate", 0, 1, false, KS_FIELD(settings.random_choice_rate)},
    {"var-decay", 0.01, 1, false, KS_FIELD(settings.var_decay)},
    {"clause-decay", 0.01, 1, false, KS_FIELD(settings.clause_decay)},
    {"phase", 0, 1, true, KS_FIELD(settings.decide_value)},
    // the classic search
    {"restart-first", 1, 1e9, true, KS_FIELD(settings.restart_first)},
    {"restart-growth", 1, 100, false, KS_FIELD(settings.restart_growth)},
    {"learnt-growth", 1, 100, false, KS_FIELD(settings.learnt_growth)},
    {"import-interval", 1, 1e9, true, KS_FIELD(settings.import_interval)},
    // the modern search, read at its first solve
    {"mode-length", 10, 1e9, true, KS_FIELD(settings.mode_length)},
    {"stable", 0, 1, true, KS_FIELD(settings.start_stable)},
    {"rephase-interval", 10, 1e9, true, KS_FIELD(settings.rephase_interval)},
    {"xor-recovery", 0, 1, true, KS_FIELD(xor_recovery)},
    {"eliminate", 0, 1, true, KS_FIELD(settings.eliminate)},
    {"counting", 0, 1, true, KS_FIELD(settings.counting)},
    // the modern search, read at every solve
    {"gauss", 0, 1, true, KS_FIELD(gauss_elimination)},
};

#undef KS_FIELD

const Setting* findSetting(std::string_view name) {
    for (const Setting& s : settings_table)
        if (name == s.name) return &s;
    return nullptr;
}

} // namespace kindsat
