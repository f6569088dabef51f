// The modern search's decision order: a binary max-heap of variables by activity, where each
// bump adds an amount that grows by 1/decay per conflict (exponential bumping, so recent
// conflicts weigh most), and each variable's saved phase. Ties go to the lower variable, so
// the order depends on nothing but the sequence of calls.
#pragma once

#include "global/lit.h"
#include "global/vec.h"

namespace kindsat {

class HeapOrder {
  public:
    Vec<double> activity;
    Vec<int> position; // in heap, -1 when not in it
    Vec<Var> heap;
    double bump_amount = 1.0;
    double decay = 0.95;

    void addVar(Var x);
    bool contains(Var x) const { return position[x] >= 0; }
    void insert(Var x);
    // The most active variable, taken out of the heap; var_Undef when the heap is empty.
    Var removeMax();
    void bump(Var x);
    void decayAll() { bump_amount /= decay; }
    // Activities drawn by the seed, each below one bump: they order the first decisions, and
    // the bumps of the first conflicts soon outweigh them.
    void shuffle(double& seed);
    // Whether x comes out of the heap before y.
    bool before(Var x, Var y) const {
        return activity[x] > activity[y] || (activity[x] == activity[y] && x < y);
    }

  private:
    void up(int i);
    void down(int i);
    void rescale();
};

} // namespace kindsat
