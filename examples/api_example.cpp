// Four lamps and some rules about them, solved with the kindsat C++ API: first as they are,
// then under assumptions, then with one more rule. Exits 1 if an answer is not the expected.
#include <kindsat/solver.h>

#include <cstdio>

using kindsat::Engine;
using kindsat::Value;
using kindsat::Verdict;

static void printLamps(const Engine& engine) {
    for (int lamp = 1; lamp <= 4; lamp++)
        std::printf(" %d:%s", lamp, engine.value(lamp) == Value::True ? "on" : "off");
    std::printf("\n");
}

static int unexpected(const char* what) {
    std::printf("unexpected: %s\n", what);
    return 1;
}

int main() {
    Engine engine;
    // Each list is a problem file line without its final 0.
    engine.addAtMost({2, 1, 2, 3, 4});       // xatmost 2 1 2 3 4 0: at most two lamps on
    engine.addXor({1, 2});                   // xxor 1 2 0: an even number on, so 1 and 2 agree
    engine.addClause({3, 4});                // 3 4 0: lamp 3 or lamp 4 on
    engine.addMatrix({2, 1, 3, 3, 1, 1, 2}); // columns 1, 3; rows (on, off), (off, any)
    if (kindsat::Error e = engine.addAtMost({})) std::printf("refused: %s\n", e.message);

    if (engine.solve() != Verdict::Satisfiable) return unexpected("no lamps");
    std::printf("lamps:");
    printLamps(engine);

    // Lamp 1 on forces 2 on, 3 off and so 4 on: three lamps. Lamp 5 plays no part.
    engine.assume(1);
    engine.assume(-5);
    if (engine.solve() != Verdict::Unsatisfiable) return unexpected("lamp 1 on");
    if (!engine.failed(1) || engine.failed(-5)) return unexpected("failed assumptions");
    std::printf("lamp 1 cannot be on (failed assumption 1 only)\n");

    // Assumptions held for that solve only; a new rule holds from now on.
    engine.addClause({-4});
    if (engine.solve() != Verdict::Satisfiable || engine.value(3) != Value::True)
        return unexpected("lamp 4 off");
    std::printf("with lamp 4 off:");
    printLamps(engine);
    kindsat::Statistics stats = engine.statistics();
    std::printf("%lld decisions, %lld conflicts\n", (long long)stats.decisions,
                (long long)stats.conflicts);
    return 0;
}
