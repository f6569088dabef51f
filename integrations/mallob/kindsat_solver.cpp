// The adapter between Mallob's solver interface and kindsat's C++ API (see kindsat_solver.hpp).
#include "app/sat/solvers/kindsat_solver.hpp"

#include <algorithm>
#include <cstdlib>

#include "app/sat/data/clause_metadata.hpp"
#include "util/logger.hpp"

KindsatSolver::KindsatSolver(const SolverSetup& setup) : PortfolioSolverInterface(setup) {
    vars = setup.numVars;
    problem_file = std::getenv("KINDSAT_PROBLEM");
    if (problem_file != nullptr && *problem_file == '\0') problem_file = nullptr;
}

// On the solver's own thread, before its first literal, phase or solve: every solver of a
// process reads the file at once beside the others.
void KindsatSolver::readProblemFile() {
    if (problem_file == nullptr || problem_read) return;
    problem_read = true;
    if (kindsat::Error e = engine.readProblem(problem_file)) {
        LOGGER(_logger, V0_CRIT, "[ERROR] kindsat cannot read %s: %s\n", problem_file, e.message);
        abort();
    }
    vars = std::max(vars, engine.maxVariable());
    LOGGER(_logger, V3_VERB, "kindsat read %s: %i variables, %lld constraints\n", problem_file,
           engine.maxVariable(), (long long)engine.constraintCount());
}

void KindsatSolver::addLiteral(int lit) {
    if (problem_file != nullptr) {
        readProblemFile();
        return;
    }
    if (lit != 0) {
        clause.push_back(lit);
        vars = std::max(vars, std::abs(lit));
        return;
    }
    if (kindsat::Error e = engine.addClause(clause))
        LOGGER(_logger, V0_CRIT, "[ERROR] kindsat refused a clause: %s\n", e.message);
    clause.clear();
}

// Every solver runs the modern search with its own seed; the diversification index picks one
// of four setting families (decision value, starting mode, mode length, decay), so that the
// solvers of one process differ in how they search. Past the first four, random decisions make
// the seeds tell the solvers apart.
void KindsatSolver::diversify(int seed) {
    engine.setSearch(kindsat::Search::Modern);
    engine.setOption("seed", double(1 + (unsigned(seed) % 2147483646u)));
    switch (getDiversificationIndex() % getNumOriginalDiversifications()) {
    case 1:
        engine.setOption("phase", 0);
        break;
    case 2:
        engine.setOption("stable", 1);
        break;
    case 3:
        engine.setOption("phase", 0);
        engine.setOption("mode-length", 300);
        engine.setOption("var-decay", 0.9);
        break;
    default: // the program's modern search
        break;
    }
    if (getDiversificationIndex() >= getNumOriginalDiversifications())
        engine.setOption("random-decision-rate", 0.01);
    setClauseSharing(getNumOriginalDiversifications());
    LOGGER(_logger, V3_VERB, "kindsat diversification %i, seed %i\n", getDiversificationIndex(),
           seed);
}

// Settings from Mallob's solver configuration, by kindsat's setting names.
void KindsatSolver::addConfigurationSetting(Setting setting) {
    double value = 0;
    if (auto* v = std::get_if<long long>(&setting.val)) value = double(*v);
    if (auto* v = std::get_if<double>(&setting.val)) value = *v;
    if (setting.type != Setting::SET || engine.setOption(setting.key, value))
        LOGGER(_logger, V1_WARN, "[WARN] kindsat ignores the setting %s\n", setting.key.c_str());
}

// Mallob's variables past the problem's are the translation's own: no constraint of the file
// names them.
void KindsatSolver::setPhase(const int var, const bool phase) {
    readProblemFile();
    if (var <= engine.maxVariable()) engine.setPhase(phase ? var : -var);
}

SatResult KindsatSolver::solve(size_t numAssumptions, const int* assumptions) {
    readProblemFile();
    assumed.assign(assumptions, assumptions + numAssumptions);
    for (int a : assumed) engine.assume(a);
    switch (engine.solve()) {
    case kindsat::Verdict::Satisfiable:
        return SAT;
    case kindsat::Verdict::Unsatisfiable:
        return UNSAT;
    case kindsat::Verdict::Unknown:
        break;
    }
    return UNKNOWN;
}

// Any thread; the engine stops at its next conflict or decision until the interrupt is unset.
void KindsatSolver::setSolverInterrupt() { engine.interrupt(); }
void KindsatSolver::unsetSolverInterrupt() { engine.clearInterrupt(); }

// Mallob's form: index 0 unused, then v or -v for every variable v (false when no constraint
// names it).
std::vector<int> KindsatSolver::getSolution() {
    std::vector<int> model = {0};
    for (int v = 1; v <= vars; v++)
        model.push_back(engine.value(v) == kindsat::Value::True ? v : -v);
    return model;
}

std::set<int> KindsatSolver::getFailedAssumptions() {
    std::set<int> failed;
    for (int a : assumed)
        if (engine.failed(a)) failed.insert(a);
    return failed;
}

void KindsatSolver::setLearnedClauseCallback(const LearnedClauseCallback& callback) {
    learned = callback;
    // Clause ids for proofs are not produced, so nothing is shared when Mallob needs them.
    if (ClauseMetadata::enabled()) return;
    engine.setLearn(int(_setup.strictMaxLitsPerClause),
                    [this](const std::vector<int>& lits, int glue) { exportClause(lits, glue); });
    engine.setImport(
        [this](std::vector<int>& lits, int& glue) { return importClause(lits, glue); });
}

// Clauses over variables the engine made itself (counters, factoring) mean nothing to the others.
void KindsatSolver::exportClause(const std::vector<int>& lits, int glue) {
    for (int lit : lits)
        if (std::abs(lit) > engine.maxVariable()) return;
    int size = int(lits.size());
    // Mallob reserves glue 1 for units.
    int lbd = size == 1 ? 1 : std::max(glue, 2);
    if (!_clause_export_enabled || lbd > int(_setup.strictLbdLimit)) return;
    exported = lits;
    learned(Mallob::Clause(exported.data(), size, lbd), _setup.localId);
}

// One poll of the engine takes the shared units first, then the other clauses with their glue.
bool KindsatSolver::importClause(std::vector<int>& lits, int& glue) {
    if (!polling) {
        units = fetchLearnedUnitClauses();
        next_unit = 0;
        polling = true;
    }
    Mallob::Clause c;
    if (next_unit < units.size())
        lits.push_back(units[next_unit++]);
    else if (fetchLearnedClause(c, GenericClauseStore::NONUNITS)) {
        lits.assign(c.begin, c.begin + c.size);
        glue = c.lbd;
    } else {
        polling = false;
        return false;
    }
    imported_count.fetch_add(1, std::memory_order_relaxed);
    return true;
}

void KindsatSolver::writeStatistics(SolverStatistics& stats) {
    kindsat::Statistics s = engine.statistics();
    stats.conflicts = s.conflicts;
    stats.decisions = s.decisions;
    stats.propagations = s.propagations;
    stats.restarts = s.starts;
    stats.imported = imported_count.load(std::memory_order_relaxed);
}
