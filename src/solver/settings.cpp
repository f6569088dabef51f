// The table of the search's settings. A solver portfolio runs engines that differ in them: the
// random generator's start, the share of random decisions, the decays of the two activities,
// the restart and learnt-clause limits, the default decision value, and how often shared
// clauses are polled.
#include "solver/settings.h"

namespace kindsat {

#define KS_FIELD(expr) [](Solver& S, double v) { S.expr = decltype(S.expr)(v); }

static const Setting settings_table[] = {
    // The generator's state must stay a whole number in 1..2^31 - 2.
    {"seed", 1, 2147483646, true, KS_FIELD(var_order.seed)},
    {"random-decision-rate", 0, 1, false, KS_FIELD(settings.random_choice_rate)},
    {"var-decay", 0.01, 1, false, KS_FIELD(settings.var_decay)},
    {"clause-decay", 0.01, 1, false, KS_FIELD(settings.clause_decay)},
    {"restart-first", 1, 1e9, true, KS_FIELD(settings.restart_first)},
    {"restart-growth", 1, 100, false, KS_FIELD(settings.restart_growth)},
    {"learnt-growth", 1, 100, false, KS_FIELD(settings.learnt_growth)},
    {"phase", 0, 1, true, KS_FIELD(settings.decide_true)},
    {"import-interval", 1, 1e9, true, KS_FIELD(settings.import_interval)},
};

#undef KS_FIELD

const Setting* findSetting(std::string_view name) {
    for (const Setting& s : settings_table)
        if (name == s.name) return &s;
    return nullptr;
}

} // namespace kindsat
