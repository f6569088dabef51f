// The seeded generator and the in-place sorts. Every top-level sort starts from the same seed,
// so a sort's result depends only on its input, ties included (the order of learnt clauses of
// equal activity shows in the search).
#pragma once

#include <algorithm>
#include <cstdint>

#include "global/lit.h"
#include "global/vec.h"

namespace kindsat {

constexpr double initial_seed = 91648253.0;
// The generator's state stays a whole number in 1..2^31 - 2.
constexpr int64_t max_seed = 2147483646;

// seed' = seed * 1389796 mod (2^31 - 1), carried exactly in doubles.
inline double randomFraction(double& seed) {
    seed *= 1389796;
    int q = int(seed / 2147483647);
    seed -= double(q) * 2147483647;
    return seed / 2147483647;
}

inline int randomIndex(double& seed, int size) { return int(randomFraction(seed) * size); }

struct LitLess {
    bool operator()(Lit x, Lit y) const { return x.code < y.code; }
};

template <class T, class LessThan> void selectionSort(T* array, int size, LessThan lt) {
    for (int i = 0; i < size - 1; i++) {
        int best = i;
        for (int j = i + 1; j < size; j++)
            if (lt(array[j], array[best])) best = j;
        T tmp = array[i];
        array[i] = array[best];
        array[best] = tmp;
    }
}

// Quicksort with random pivots drawn from the shared seed. The ranges are sorted in the order
// of the plain recursion (left part fully before the right part), so the pivot draws are the
// same, but pending right parts wait on an explicit stack: a crafted input cannot make the
// nesting deep. Ranges of 15 or fewer elements draw nothing, so they are sorted at once.
template <class T, class LessThan> void sort(T* array, int size, LessThan lt, double& seed) {
    struct Range {
        T* first;
        int size;
    };
    Vec<Range> pending;
    for (;;) {
        if (size <= 15) {
            selectionSort(array, size, lt);
            if (pending.size() == 0) return;
            array = pending.last().first;
            size = pending.last().size;
            pending.pop();
            continue;
        }
        T pivot = array[randomIndex(seed, size)];
        int i = -1, j = size;
        for (;;) {
            do i++;
            while (lt(array[i], pivot));
            do j--;
            while (lt(pivot, array[j]));
            if (i >= j) break;
            T tmp = array[i];
            array[i] = array[j];
            array[j] = tmp;
        }
        int right = size - i;
        if (right > 15)
            pending.push(Range{array + i, right});
        else
            selectionSort(array + i, right, lt);
        size = i;
    }
}

template <class T, class LessThan> void sort(T* array, int size, LessThan lt) {
    double seed = initial_seed;
    sort(array, size, lt, seed);
}

template <class T, class LessThan> void sort(Vec<T>& v, LessThan lt) { sort(v.data, v.size(), lt); }

// Sorts and keeps one element of each run of equal ones. The elements sorted here are
// literals, where equal means identical, so any correct sort gives the same result; std::sort
// is O(n log n) at worst, where the seeded quicksort's fixed pivot sequence lets a crafted
// order of a line's literals make it quadratic.
template <class T, class LessThan> void sortAndDedup(T* array, int& size, LessThan lt) {
    if (size == 0) return;
    std::sort(array, array + size, lt);
    int kept = 1;
    T last = array[0];
    for (int j = 1; j < size; j++)
        if (lt(last, array[j])) {
            array[kept] = array[j];
            last = array[kept];
            kept++;
        }
    size = kept;
}

// The Vec keeps its block; only its recorded capacity falls to the number of survivors.
template <class T, class LessThan> void sortAndDedup(Vec<T>& v, LessThan lt) {
    int n = v.size();
    T* storage = v.release();
    sortAndDedup(storage, n, lt);
    v.~Vec<T>();
    new (&v) Vec<T>(storage, n);
}

} // namespace kindsat
