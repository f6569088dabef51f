// Best phases and rephasing (after Biere and Fleury, "Chasing target phases", 2020). The best
// phases are the assignment of the largest conflict-free trail since the last rephase. At
// growing intervals of conflicts the saved phases are reset, to leave a region where phase
// saving keeps the search: first to the original phases, then to their inverse, then in turn
// to the best phases and to the result of a walk (a local search from the saved phases). The
// walk needs a clause-only problem; elsewhere its turn flips every saved phase.
#include "search/modern/search.h"

namespace kindsat {

namespace {

enum class Rephase { Original, Inverted, Best, Walk };

// Returning to the original or the inverted phases later on made structured satisfiable
// problems several times slower and gained nothing elsewhere.
Rephase rephaseKind(int64_t count) {
    if (count == 0) return Rephase::Original;
    if (count == 1) return Rephase::Inverted;
    return count % 2 == 0 ? Rephase::Best : Rephase::Walk;
}

} // namespace

bool ModernSearch::rephaseDue() const { return S.stats.conflicts >= rephase_at; }

void ModernSearch::rephase() {
    Rephase kind = rephaseKind(rephase_count++);
    rephase_at = S.stats.conflicts + int64_t(S.settings.rephase_interval) * (rephase_count + 1);
    const char* event = "rephase original";
    switch (kind) {
    case Rephase::Original:
        for (Var x = 0; x < saved_phase.size(); x++) saved_phase[x] = original_phase[x];
        break;
    case Rephase::Inverted:
        event = "rephase inverted";
        for (Var x = 0; x < saved_phase.size(); x++) saved_phase[x] = -original_phase[x];
        break;
    case Rephase::Best:
        event = "rephase best";
        for (Var x = 0; x < saved_phase.size(); x++)
            if (best_phase[x] != 0) saved_phase[x] = best_phase[x];
        break;
    case Rephase::Walk:
        event = "rephase walk";
        if (!walk()) {
            event = "rephase flipping";
            for (Var x = 0; x < saved_phase.size(); x++) saved_phase[x] = -saved_phase[x];
        }
        break;
    }
    for (Var x = 0; x < target_phase.size(); x++) target_phase[x] = 0;
    target_size = 0;
    best_size = 0;
    S.stats.rephases++;
    eventLine(event);
}

} // namespace kindsat
