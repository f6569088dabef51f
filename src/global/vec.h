// The one container: a growable array whose storage the caller controls (clear with or
// without freeing, hand the block over with release). Growth is 2c from a first block of 4
// (reserve sets an exact capacity instead, pushGrowingByQuarter grows by c/4): a watch list
// of a few entries costs a few words, not dozens. Elements are relocated bytewise by
// realloc, which every element type here allows.
#pragma once

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "global/check.h"

namespace kindsat {

// Set while the program reads a problem: memory running out then ends the run with an error
// message instead of the allocation check.
inline void (*out_of_memory)() = nullptr;

template <class T> T* safeMalloc(size_t size) {
    T* tmp = static_cast<T*>(std::malloc(size * sizeof(T)));
    if (tmp == NULL && size != 0 && out_of_memory != nullptr) out_of_memory();
    KS_CHECK("global", size == 0 || tmp != NULL);
    return tmp;
}

template <class T> T* safeRealloc(T* ptr, size_t size) {
    // Through void*: the bytewise relocation is intended, also for Vecs of Vecs.
    T* tmp = static_cast<T*>(std::realloc(static_cast<void*>(ptr), size * sizeof(T)));
    if (tmp == NULL && size != 0 && out_of_memory != nullptr) out_of_memory();
    KS_CHECK("global", size == 0 || tmp != NULL);
    return tmp;
}

template <class T> void safeFree(T* ptr) {
    if (ptr != nullptr) std::free(static_cast<void*>(ptr));
}

// Gives the pages of freed blocks back to the system. Many small blocks freed at once (a
// table of lists) leave holes that a large block cannot take, and those pages would count
// toward the process's peak beside the new ones the large block takes.
// Under a sanitizer malloc is the sanitizer's own, and glibc's trim would walk arenas glibc
// never made for the thread that calls it.
inline void releaseFreePages() {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    malloc_trim(0);
#endif
}

// The allocation failure for a request that does not even fit the element count, or that
// would pass the memory limit.
[[noreturn]] inline void allocationTooLarge() {
    if (out_of_memory != nullptr) out_of_memory();
    void* tmp = NULL;
    size_t size = 1;
    KS_CHECK("global", size == 0 || tmp != NULL);
    std::abort();
}

template <class T> class Vec {
  public:
    T* data = nullptr;
    int sz = 0;
    int cap = 0;

    Vec() = default;
    Vec(T* array, int n) : data(array), sz(n), cap(n) {}
    ~Vec() { clear(true); }
    Vec(const Vec&) = delete;
    Vec& operator=(const Vec&) = delete;

    int size() const { return sz; }
    operator T*() { return data; }
    operator const T*() const { return data; }
    T& operator[](int i) { return data[i]; }
    const T& operator[](int i) const { return data[i]; }
    T& last() { return data[sz - 1]; }
    const T& last() const { return data[sz - 1]; }

    void push(const T& x) {
        if (sz == cap) grow(int64_t(sz) + 1);
        new (&data[sz]) T(x);
        sz++;
    }
    void push() {
        if (sz == cap) grow(int64_t(sz) + 1);
        new (&data[sz]) T();
        sz++;
    }
    // push, growing a full block by a quarter instead of doubling: for the many short lists
    // (watches, occurrences) whose blocks together matter more than a few more reallocations.
    void pushGrowingByQuarter(const T& x) {
        if (sz == cap) {
            if (sz == INT_MAX) allocationTooLarge();
            int64_t c = int64_t(cap) + cap / 4;
            reserve(c < 4 ? 4 : c > INT_MAX ? INT_MAX : int(c));
        }
        new (&data[sz]) T(x);
        sz++;
    }
    void pop() { data[--sz].~T(); }
    void shrink(int nelems) {
        KS_CHECK("global", nelems <= sz);
        for (int i = 0; i < nelems; i++) data[--sz].~T();
    }
    void growTo(int n) {
        if (sz >= n) return;
        grow(n);
        for (int i = sz; i < n; i++) new (&data[i]) T();
        sz = n;
    }
    void growTo(int n, const T& pad) {
        if (sz >= n) return;
        grow(n);
        for (int i = sz; i < n; i++) new (&data[i]) T(pad);
        sz = n;
    }
    void clear(bool dealloc = false) {
        if (data == nullptr) return;
        for (int i = 0; i < sz; i++) data[i].~T();
        sz = 0;
        if (dealloc) {
            safeFree(data);
            data = nullptr;
            cap = 0;
        }
    }
    // Gives storage back once at most a quarter of a larger block is used, keeping room for
    // twice the elements: a list that swelled for a while then costs what it holds, and one
    // that swings between sizes reallocates only after many removals.
    void trimCapacity() {
        if (cap <= 64 || sz > cap / 4) return;
        int c = sz * 2 < 16 ? 16 : sz * 2;
        // A new block rather than a shrink in place: the whole old block is freed, so a list
        // growing to the old size can reuse it.
        T* block = safeMalloc<T>(size_t(c));
        std::memcpy(static_cast<void*>(block), static_cast<void*>(data), size_t(sz) * sizeof(T));
        safeFree(data);
        data = block;
        cap = c;
    }
    // Shrinks the block to the elements there are: for a large table done growing.
    void fitCapacity() {
        if (sz == cap) return;
        if (sz == 0) return clear(true);
        data = safeRealloc(data, size_t(sz));
        cap = sz;
    }
    T* release() {
        T* block = data;
        data = nullptr;
        sz = cap = 0;
        return block;
    }
    // Room for n elements in a block of exactly n, when that is more than there is.
    void reserve(int n) {
        if (n <= cap) return;
        data = safeRealloc(data, size_t(n));
        cap = n;
    }
    // In 64 bits, so that the doubling can neither overflow nor loop forever; a request
    // beyond INT_MAX elements is an allocation failure.
    void grow(int64_t n) {
        if (n <= cap) return;
        if (n > INT_MAX) allocationTooLarge();
        int64_t c = cap == 0 ? (n < 4 ? 4 : n) : cap;
        while (c < n) c = c * 2;
        if (c > INT_MAX) c = INT_MAX;
        data = safeRealloc(data, size_t(c));
        cap = int(c);
    }
};

} // namespace kindsat
