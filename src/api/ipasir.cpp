// The standard incremental C interface, over Engine.
#include "kindsat/ipasir.h"

#include <vector>

#include "kindsat/solver.h"

namespace {

// The void pointer every call of the interface takes is one of these, made by ipasir_init and
// deleted by ipasir_release.
struct IpasirSolver {
    kindsat::Engine engine;
    std::vector<int> clause; // the literals added since the last 0
    // A refused clause leaves the engine with another problem than the one given, so no
    // later answer would be about the given one.
    bool clause_refused = false;
    std::vector<int> learnt; // the 0-terminated clause handed to learn
};

IpasirSolver* from(void* solver) { return static_cast<IpasirSolver*>(solver); }

} // namespace

extern "C" {

const char* ipasir_signature(void) { return "kindsat-" KINDSAT_VERSION; }

void* ipasir_init(void) { return new IpasirSolver(); }

void ipasir_release(void* solver) { delete from(solver); }

// Literals gather until a 0 closes the clause: 1, -2, 0 makes one addClause call with {1, -2}, and
// a 0 with nothing gathered hands over an empty clause. The engine checks numbers only at that
// point.
void ipasir_add(void* solver, int lit_or_zero) {
    IpasirSolver* s = from(solver);
    if (lit_or_zero != 0) {
        s->clause.push_back(lit_or_zero);
        return;
    }
    if (s->engine.addClause(s->clause)) s->clause_refused = true;
    s->clause.clear();
}

// The interface has no way to return the error, but the engine remembers a refused assumption and
// its next solve answers Unknown, which ipasir_solve gives as 0.
void ipasir_assume(void* solver, int lit) { (void)from(solver)->engine.assume(lit); }

int ipasir_solve(void* solver) {
    IpasirSolver* s = from(solver);
    if (s->clause_refused) return 0;
    switch (s->engine.solve()) {
    case kindsat::Verdict::Satisfiable:
        return 10;
    case kindsat::Verdict::Unsatisfiable:
        return 20;
    case kindsat::Verdict::Unknown:
        break;
    }
    return 0;
}

// Gives back whichever of lit and -lit is true: with variable 3 false, both 3 and -3 yield -3.
int ipasir_val(void* solver, int lit) {
    switch (from(solver)->engine.value(lit)) {
    case kindsat::Value::True:
        return lit;
    case kindsat::Value::False:
        return -lit;
    case kindsat::Value::Unknown:
        break;
    }
    return 0;
}

int ipasir_failed(void* solver, int lit) { return from(solver)->engine.failed(lit) ? 1 : 0; }

void ipasir_set_terminate(void* solver, void* data, int (*terminate)(void* data)) {
    std::function<bool()> stop;
    if (terminate != nullptr) stop = [terminate, data] { return terminate(data) != 0; };
    from(solver)->engine.setTerminate(std::move(stop));
}

// The engine applies max_length before it calls tell. The clause {4, -7} arrives as 4, -7, 0 in a
// buffer that the next learnt clause overwrites, so learn must copy what it keeps.
void ipasir_set_learn(void* solver, void* data, int max_length,
                      void (*learn)(void* data, int* clause)) {
    IpasirSolver* s = from(solver);
    std::function<void(const std::vector<int>&)> tell;
    if (learn != nullptr)
        tell = [s, data, learn](const std::vector<int>& clause) {
            s->learnt.assign(clause.begin(), clause.end());
            s->learnt.push_back(0);
            learn(data, s->learnt.data());
        };
    s->engine.setLearn(max_length, std::move(tell));
}

} // extern "C"
