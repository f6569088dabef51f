// kindsat as a solver of Mallob's portfolio (letter x): Mallob hands it the problem's clauses,
// diversifies its modern search by seed, settings and phases, and shares learnt clauses with the
// other solvers through the engine's learn and import callbacks. With the environment variable
// KINDSAT_PROBLEM naming a problem file (solve.sh sets it), each solver reads that file itself,
// kind lines and all, and ignores the clauses Mallob hands it (their CNF translation): atmost,
// xor and matrix lines keep their own propagation, Gauss-Jordan elimination and counting.
// build.sh copies this file and kindsat_solver.cpp into Mallob's src/app/sat/solvers/.
#pragma once

#include <kindsat/solver.h>

#include <atomic>
#include <set>
#include <vector>

#include "app/sat/data/clause.hpp"
#include "app/sat/solvers/portfolio_solver_interface.hpp"

class KindsatSolver : public PortfolioSolverInterface {
  public:
    explicit KindsatSolver(const SolverSetup& setup);

    void addLiteral(int lit) override;
    void diversify(int seed) override;
    void addConfigurationSetting(Setting setting) override;
    void setPhase(const int var, const bool phase) override;
    SatResult solve(size_t numAssumptions, const int* assumptions) override;
    void setSolverInterrupt() override;
    void unsetSolverInterrupt() override;
    std::vector<int> getSolution() override;
    std::set<int> getFailedAssumptions() override;
    void setLearnedClauseCallback(const LearnedClauseCallback& callback) override;
    int getVariablesCount() override { return vars; }
    int getNumOriginalDiversifications() override { return 4; }
    int getSplittingVariable() override { return 0; }
    void writeStatistics(SolverStatistics& stats) override;
    bool supportsIncrementalSat() override { return true; }
    bool exportsConditionalClauses() override { return false; }
    void cleanUp() override {}

  private:
    kindsat::Engine engine;
    std::vector<int> clause; // the clause being added
    int vars = 0;
    const char* problem_file; // KINDSAT_PROBLEM, or null: Mallob's clauses are the problem
    bool problem_read = false;
    std::vector<int> assumed; // of the last solve
    LearnedClauseCallback learned;
    std::vector<int> exported; // the clause handed to learned, after Mallob's metadata
    std::vector<int> units;    // the shared units of the current poll
    size_t next_unit = 0;
    bool polling = false;
    std::atomic<unsigned long> imported_count{0};

    void readProblemFile();
    void exportClause(const std::vector<int>& lits, int glue);
    bool importClause(std::vector<int>& lits, int& glue);
};
