/*
 * Keeps a queued variable's activity in step with the copy in its heap entry, which position
 * locates. Insertions and bumps sift up, removal sifts down, and a shuffle reorders the whole
 * heap.
 */
#include "search/modern/heap_order.h"

#include "global/sort.h"

namespace kindsat {

void HeapOrder::addVar(Var x) {
    // Variables skipped on the way to x get zero activity but stay out of the heap.
    while (activity.size() <= x) {
        activity.push(0.0);
        position.push(-1);
    }
    insert(x);
}

void HeapOrder::insert(Var x) {
    if (contains(x)) return;
    position[x] = heap.size();
    heap.push(Entry{activity[x], x});
    up(heap.size() - 1);
}

Var HeapOrder::removeMax() {
    if (heap.size() == 0) return var_Undef;
    Var top = heap[0].var;
    Entry last = heap.last();
    heap.pop();
    position[top] = -1;
    // With one entry, last is top itself and must not be placed again.
    if (heap.size() > 0) {
        place(0, last);
        down(0);
    }
    return top;
}

void HeapOrder::bump(Var x) {
    activity[x] += bump_amount;
    // Rescaling first lets the entry below copy the scaled value.
    if (activity[x] > 1e150) rescale();
    if (contains(x)) {
        heap[position[x]].activity = activity[x];
        up(position[x]);
    }
}

void HeapOrder::up(int i) {
    Entry e = heap[i];
    while (i > 0) {
        int parent = (i - 1) / arity;
        if (!before(e, heap[parent])) break;
        place(i, heap[parent]);
        i = parent;
    }
    place(i, e);
}

void HeapOrder::down(int i) {
    Entry e = heap[i];
    int n = heap.size();
    for (;;) {
        int first = arity * i + 1;
        if (first >= n) break;
        int best = first;
        int last = first + arity < n ? first + arity : n;
        for (int c = first + 1; c < last; c++)
            if (before(heap[c], heap[best])) best = c;
        if (!before(heap[best], e)) break;
        place(i, heap[best]);
        i = best;
    }
    place(i, e);
}

void HeapOrder::shuffle(double& seed) {
    for (int x = 0; x < activity.size(); x++) activity[x] += randomFraction(seed) * bump_amount;
    for (int i = 0; i < heap.size(); i++) heap[i].activity = activity[heap[i].var];
    // With 10 entries the last parent is (10 - 2) / 4 = 2, whose child is 9; an empty heap also
    // gives 0, hence the size test.
    for (int i = (heap.size() - 2) / arity; i >= 0 && heap.size() > 1; i--) down(i);
}

// Scaling every activity by the same factor keeps the heap's order.
void HeapOrder::rescale() {
    for (int x = 0; x < activity.size(); x++) activity[x] *= 1e-150;
    for (int i = 0; i < heap.size(); i++) heap[i].activity *= 1e-150;
    // Unscaled, the next bump would dwarf the activities.
    bump_amount *= 1e-150;
}

} // namespace kindsat
