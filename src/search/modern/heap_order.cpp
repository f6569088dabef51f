#include "search/modern/heap_order.h"

#include "global/sort.h"

namespace kindsat {

void HeapOrder::addVar(Var x) {
    while (activity.size() <= x) {
        activity.push(0.0);
        position.push(-1);
    }
    insert(x);
}

void HeapOrder::insert(Var x) {
    if (contains(x)) return;
    position[x] = heap.size();
    heap.push(x);
    up(heap.size() - 1);
}

Var HeapOrder::removeMax() {
    if (heap.size() == 0) return var_Undef;
    Var top = heap[0];
    Var last = heap.last();
    heap.pop();
    position[top] = -1;
    if (heap.size() > 0) {
        heap[0] = last;
        position[last] = 0;
        down(0);
    }
    return top;
}

void HeapOrder::bump(Var x) {
    activity[x] += bump_amount;
    if (activity[x] > 1e150) rescale();
    if (contains(x)) up(position[x]);
}

void HeapOrder::up(int i) {
    Var x = heap[i];
    while (i > 0) {
        int parent = (i - 1) / 2;
        if (!before(x, heap[parent])) break;
        heap[i] = heap[parent];
        position[heap[i]] = i;
        i = parent;
    }
    heap[i] = x;
    position[x] = i;
}

void HeapOrder::down(int i) {
    Var x = heap[i];
    int n = heap.size();
    for (;;) {
        int child = 2 * i + 1;
        if (child >= n) break;
        if (child + 1 < n && before(heap[child + 1], heap[child])) child++;
        if (!before(heap[child], x)) break;
        heap[i] = heap[child];
        position[heap[i]] = i;
        i = child;
    }
    heap[i] = x;
    position[x] = i;
}

void HeapOrder::shuffle(double& seed) {
    for (int x = 0; x < activity.size(); x++) activity[x] += randomFraction(seed) * bump_amount;
    for (int i = heap.size() / 2 - 1; i >= 0; i--) down(i);
}

// Scaling every activity by the same factor keeps the heap's order.
void HeapOrder::rescale() {
    for (int x = 0; x < activity.size(); x++) activity[x] *= 1e-150;
    bump_amount *= 1e-150;
}

} // namespace kindsat
