/*
 * Races several solvers on one problem and keeps the number of the one whose answer counts. The
 * constructor copies settings and limits and hooks each solver's callbacks to the shared exchange;
 * a solve then runs the members in parallel, and those without a search build their problem first.
 * Stopping goes through a shared flag or, in rounds, through the rounds object. The winner and the
 * summary are read between solves.
 */
#include "frontend/portfolio.h"

#include "frontend/reader.h"
#include "search/install.h"

namespace kindsat {

// The first solver must already hold the problem, since its variable count sizes the exchange, and
// must have its search installed before the first solve: it gets no prototypes, so it cannot go
// through build.
ProgramPortfolio::ProgramPortfolio(Solver& first, const LineRecord& lines, int members,
                                   int64_t share_every)
    : lines_(lines), members_(size_t(members)), exchange_(members, first.varCount()) {
    if (share_every > 0) rounds_ = std::make_unique<SharingRounds>(members, share_every, exchange_);
    for (int k = 0; k < members; k++) {
        Member& m = members_[size_t(k)];
        m.number = k;
        m.portfolio = this;
        m.solver = &first;
        if (k > 0) {
            m.solver = new Solver();
            Solver& S = *m.solver;
            S.settings = first.settings;
            // Applied over the copied settings, so a diversification wins over the command line
            // where both set the same one.
            for (const SettingValue& setting : diversification(k, first.settings.seed))
                mustHold(setSetting(S.settings, setting.name, setting.value) == SetResult::Set);
            S.line_prefix = first.line_prefix;
            S.stop_request = first.stop_request;
            S.conflict_limit = first.conflict_limit;
            S.created = first.created;
            for (int kind = 0; kind < kind_count; kind++)
                m.prototypes[kind].reset(newPrototype(Kind(kind)));
        }
        // The callbacks keep the member's address, so members_ must never grow or move after this.
        connect(m);
    }
}

ProgramPortfolio::~ProgramPortfolio() {
    for (size_t k = 1; k < members_.size(); k++) delete members_[k].solver;
}

// The race's end stops a member at its next conflict (in rounds: at its next meeting); its
// learnt clauses of low glue go to the exchange, whose clauses it takes at its restarts.
void ProgramPortfolio::connect(Member& m) {
    Solver& S = *m.solver;
    S.terminate = [](void* member) {
        Member& m = *static_cast<Member*>(member);
        if (m.portfolio->rounds_)
            return m.portfolio->rounds_->afterConflict(m.number, m.solver->stats.conflicts);
        // Relaxed order is enough because the flag guards no other data; seeing it late only
        // delays the stop.
        return m.portfolio->race_over_.load(std::memory_order_relaxed);
    };
    S.terminate_state = &m;
    S.learn = [](void* member, const Vec<Lit>& clause, int glue) {
        Member& m = *static_cast<Member*>(member);
        if (glue > ClauseExchange::max_glue || clause.size() > ClauseExchange::max_length) return;
        m.learnt.clear();
        for (int i = 0; i < clause.size(); i++) m.learnt.push(toNumber(clause[i]));
        m.portfolio->exchange_.offer(
            m.number, std::span<const int>(m.learnt.data, size_t(m.learnt.size())), glue);
    };
    S.learn_state = &m;
    S.import = [](void* member, Vec<int>& numbers) {
        Member& m = *static_cast<Member*>(member);
        std::span<const int> clause;
        int glue;
        if (!m.portfolio->exchange_.take(m.number, clause, glue)) return false;
        // The glue goes before the literals: glue 2 with the clause 5 -7 is handed over as 2 5 -7.
        // Each call takes one clause at most.
        numbers.push(glue);
        for (int d : clause) numbers.push(d);
        return true;
    };
    S.import_state = &m;
}

// Runs on the member's own thread and only reads the shared lines. The lines all go in before the
// watches are set, as unwatched is gathered over them; installing the search comes last and marks
// the member as built, so later cubes skip this.
void ProgramPortfolio::build(Member& m) {
    Solver& S = *m.solver;
    Vec<int> ints;
    int unwatched = 0;
    lines_.forEach([&](Kind kind, std::span<const int> numbers) {
        ints.clear(false);
        for (int d : numbers) ints.push(d);
        addLine(S, *m.prototypes[int(kind)], ints, unwatched);
    });
    S.watchClauses(unwatched);
    S.simplifyAtRoot();
    installSearch(S, Search::Modern);
}

Verdict ProgramPortfolio::solve(std::span<const int> cube) {
    std::vector<Verdict> verdicts(members_.size(), Verdict::Unknown);
    // The previous cube's race may have left the flag set, which would stop every member early.
    race_over_.store(false);
    if (rounds_) rounds_->start();
    winner_ = race(
        int(members_.size()),
        [&](int k) {
            Member& m = members_[size_t(k)];
            Solver& S = *m.solver;
            if (S.search == nullptr) build(m);
            m.assumptions.clear();
            readLits(S, cube.data(), int(cube.size()), m.assumptions);
            if (rounds_) rounds_->begin(k, S.stats.conflicts);
            // Each thread writes only its own slot of verdicts, so no lock is needed.
            verdicts[size_t(k)] = verdictOf(S, S.solve(m.assumptions));
            bool answered = verdicts[size_t(k)] != Verdict::Unknown;
            if (rounds_) rounds_->end(k, answered);
            return answered;
        },
        [&](int) {
            if (!rounds_) race_over_.store(true);
        },
        [&](int k) {
            if (rounds_) rounds_->end(k, false);
        });
    // Which thread finishes first depends on timing; the rounds' own choice replaces it to keep
    // the run repeatable.
    if (rounds_) winner_ = rounds_->winner();
    if (winner_ < 0) return Verdict::Unknown;
    Verdict verdict = verdicts[size_t(winner_)];
    KS_CHECK("portfolio", verdict != Verdict::Satisfiable || lines_.heldBy(winner().model));
    return verdict;
}

// The reference lasts no longer than the portfolio, except for member 0, which the caller owns.
const Solver& ProgramPortfolio::winner() const {
    return *members_[size_t(winner_ < 0 ? 0 : winner_)].solver;
}

PortfolioSummary ProgramPortfolio::summary() const {
    PortfolioSummary summary;
    summary.winner = winner_;
    summary.members = int(members_.size());
    for (const Member& m : members_) {
// Expands to one addition per counter in the list, so a counter added there is summed here too:
// members with 100 and 250 conflicts give 350.
#define KINDSAT_SUM_COUNTER(member, ...) summary.sums.member += m.solver->stats.member;
        KINDSAT_COUNTERS(KINDSAT_SUM_COUNTER)
#undef KINDSAT_SUM_COUNTER
    }
    summary.sharing = exchange_.counts();
    return summary;
}

} // namespace kindsat
