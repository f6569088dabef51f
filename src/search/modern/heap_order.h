// The modern search's decision order: a max-heap of variables by activity, where each bump adds
// an amount that grows by 1/decay per conflict (exponential bumping, so recent conflicts weigh
// most). Ties go to the lower variable, so the order depends on nothing but the sequence of
// calls, not on the heap's shape. Each entry holds its variable's activity beside it and a node
// has four children: a step down reads one or two cache lines, where a binary heap of variables
// read the activity of each child elsewhere (on long trails of few propagations a decision,
// taking variables out and putting them back was a third of the run).
#pragma once

#include "global/lit.h"
#include "global/vec.h"

namespace kindsat {

class HeapOrder {
  public:
    struct Entry {
        double activity;
        Var var;
    };
    Vec<double> activity;
    Vec<int> position; // in heap, -1 when not in it
    Vec<Entry> heap;
    double bump_amount = 1.0;
    double decay = 0.95;

    void addVar(Var x);
    bool contains(Var x) const { return position[x] >= 0; }
    void insert(Var x);
    int size() const { return heap.size(); }
    Var at(int i) const { return heap[i].var; }
    // The most active variable, taken out of the heap; var_Undef when the heap is empty.
    Var removeMax();
    void bump(Var x);
    void decayAll() { bump_amount /= decay; }
    // Activities drawn by the seed, each below one bump: they order the first decisions, and
    // the bumps of the first conflicts soon outweigh them.
    void shuffle(double& seed);
    // Whether x comes out of the heap before y.
    bool before(Var x, Var y) const { return before(Entry{activity[x], x}, Entry{activity[y], y}); }

  private:
    static constexpr int arity = 4;
    static bool before(const Entry& a, const Entry& b) {
        return a.activity > b.activity || (a.activity == b.activity && a.var < b.var);
    }
    void place(int i, const Entry& e) {
        heap[i] = e;
        position[e.var] = i;
    }
    void up(int i);
    void down(int i);
    void rescale();
};

} // namespace kindsat
